#pragma once
// Where the cursor goes when a run ends and the last screen stays: the first column of the row
// below the last row that holds anything, so that the shell's prompt starts on a line of its own.
#include <optional>

#include "console/display.hpp"

namespace vortanex::platform {

// The last row (1 to 25) of the grid that holds a glyph, or 0 when every cell is blank.
int last_row_in_use(const Grid& grid);

// The last row that holds anything of ours when the run ends: while the screen is too small,
// row 1 where the size message shows (0 before it does); otherwise the last grid's last row in
// use. None when nothing of ours has been shown.
std::optional<int> last_row_left(const std::optional<Grid>& last_grid, bool too_small, bool size_message_shown);

}  // namespace vortanex::platform
