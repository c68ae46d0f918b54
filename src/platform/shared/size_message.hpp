#pragma once
#include <string>

namespace vortanex::platform {

// The one-line message shown while the terminal is smaller than the grid: what to do (enlarge
// it, or Q to quit) and the size it is, cut to fit a narrow terminal.
std::string size_message(int rows, int columns);

}  // namespace vortanex::platform
