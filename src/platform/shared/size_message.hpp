#pragma once
#include <string>

namespace vortanex::platform {

// The one-line message shown while the terminal is smaller than the grid.
std::string size_message(int rows, int columns);

}  // namespace vortanex::platform
