#pragma once
// The grid as console cells. The console's attribute bits are the PC's own (blue 1, green 2,
// red 4, intensity 8, the background in the high nibble), so every attribute goes across as it
// is. Pure, for tests without a console.
#include <windows.h>

#include <array>
#include <optional>

#include "console/display.hpp"

namespace vortanex::platform {

using ConsoleCells = std::array<CHAR_INFO, screen_rows * screen_columns>;

ConsoleCells console_cells_of(const Grid& grid);

// The rows (0-based, first and last) that differ between two grids; none when they are equal.
struct RowSpan {
  int first;
  int last;
};
std::optional<RowSpan> changed_rows(const Grid& shown, const Grid& wanted);

// The console cursor for a mark: its size in percent of the cell and whether it shows. The
// underline is the PC's two scan lines of sixteen, the half block its lower half.
CONSOLE_CURSOR_INFO cursor_info_of(CursorMark mark);

}  // namespace vortanex::platform
