#pragma once
// The grid as console cells. The console's attribute bits are the PC's own (blue 1, green 2,
// red 4, intensity 8, the background in the high nibble), so every attribute goes across as it
// is. Pure, for tests without a console.
#include <windows.h>

#include <array>
#include <vector>

#include "console/display.hpp"

namespace vortanex::platform {

using ConsoleCells = std::array<CHAR_INFO, screen_rows * screen_columns>;

ConsoleCells console_cells_of(const Grid& grid);

// A block of cells, 0-based and inclusive, as the console's regions are. The cells from the
// column `blank_from` on are written as blanks of the plain colour (a later block writes what
// stands there again).
struct CellBlock {
  int top;
  int left;
  int bottom;
  int right;
  int blank_from = screen_columns;
  bool operator==(const CellBlock&) const = default;
};

// The blocks to write so that a console showing `shown` shows `wanted`, in row order: in each row
// the runs of changed cells, a run of unchanged cells between two of them written again where
// that is shorter than a move of the console's cursor, and rows with the same run one above
// the other taken together; a run that ends in blanks taken to the end of the row, where the
// console erases it, and what stands after it written again, where that is shorter. Blanks on
// the same background count as unchanged whatever their colour: they look the same. Every cell the console writes is sent to its terminal again, so
// only the cells that change are written; none when the grids are equal.
std::vector<CellBlock> changed_blocks(const Grid& shown, const Grid& wanted);

// What to ask of a console whose window is smaller than the screen: a buffer and a window of at
// least the screen's size, the window no larger than `largest` (the most the display can show)
// and kept where it stood as far as the buffer allows. A larger size is kept.
struct ConsoleSize {
  COORD buffer;
  SMALL_RECT window;
};
ConsoleSize size_for_screen(const ConsoleSize& now, COORD largest);

// The console cursor for a mark: its size in percent of the cell and whether it shows. The
// underline is the PC's two scan lines of sixteen, the half block its lower half.
CONSOLE_CURSOR_INFO cursor_info_of(CursorMark mark);

}  // namespace vortanex::platform
