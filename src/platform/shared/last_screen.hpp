#pragma once
// Where the cursor goes when a run ends and the last screen stays: the first column of the row
// below the last row that holds anything, so that the shell's prompt starts on a line of its own.
#include "console/display.hpp"

namespace vortanex::platform {

// The last row (1 to 25) of the grid that holds a glyph, or 0 when every cell is blank.
int last_row_in_use(const Grid& grid);

}  // namespace vortanex::platform
