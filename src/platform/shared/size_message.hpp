#pragma once
#include <string>

#include "console/key_source.hpp"

namespace vortanex::platform {

// The one-line message shown while the terminal is smaller than the grid: what to do (enlarge
// it, or Q to quit) and the size it is, cut to fit a narrow terminal.
std::string size_message(int rows, int columns);

// The keys that end the run while the size message shows: Q, q and Ctrl-C.
inline bool is_quit_key(const KeyPress& key) { return key.character == 'Q' || key.character == 'q' || key.character == 3; }

}  // namespace vortanex::platform
