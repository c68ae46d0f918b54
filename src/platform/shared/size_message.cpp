#include "platform/shared/size_message.hpp"

#include "console/display.hpp"

namespace vortanex::platform {

std::string size_message(int rows, int columns) {
  std::string message = "Please enlarge the terminal to " + std::to_string(screen_columns) + " x " +
                        std::to_string(screen_rows) + " (it is " + std::to_string(columns) + " x " +
                        std::to_string(rows) + ")";
  // One line, even on a very narrow terminal: what to do comes first.
  if (columns > 0 && message.size() > static_cast<std::size_t>(columns)) message.resize(static_cast<std::size_t>(columns));
  return message;
}

}  // namespace vortanex::platform
