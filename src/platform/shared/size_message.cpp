#include "platform/shared/size_message.hpp"

#include "console/display.hpp"

namespace vortanex::platform {

std::string size_message(int rows, int columns) {
  const std::string enlarge =
      "Please enlarge the terminal to " + std::to_string(screen_columns) + " x " + std::to_string(screen_rows);
  const std::string quit = " or press Q to quit";
  std::string message = enlarge + " (it is " + std::to_string(columns) + " x " + std::to_string(rows) + ")" + quit;
  // One line, even on a narrow terminal: what to do comes first, the size it is last.
  const auto width = static_cast<std::size_t>(columns);
  if (columns > 0 && message.size() > width) {
    message = enlarge + quit;
    if (message.size() > width) message.resize(width);
  }
  return message;
}

}  // namespace vortanex::platform
