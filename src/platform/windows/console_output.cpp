#include "platform/windows/console_output.hpp"

#include <algorithm>
#include <optional>

#include "platform/shared/cp437.hpp"

namespace vortanex::platform {

ConsoleCells console_cells_of(const Grid& grid) {
  ConsoleCells cells{};
  std::size_t index = 0;
  for (const auto& row : grid) {
    for (const Cell& cell : row) {
      cells[index].Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.code));
      cells[index].Attributes = cell.attribute;
      ++index;
    }
  }
  return cells;
}

namespace {

// Unchanged cells between two changes cost about a byte each to write again; a move of the
// terminal's cursor costs about as much as this many.
constexpr int longest_gap_rewritten = 6;
// What the console's terminal is sent: a move of its cursor with a colour, an erase to the end of
// the row with the colour reset, and a cell (a frame glyph is three bytes of UTF-8).
constexpr int cost_of_a_move = 12;
constexpr int cost_of_an_erase = 6;
constexpr int bytes_a_cell = 3;

bool is_blank(const Cell& cell) { return cell.code == ' ' || cell.code == 0 || cell.code == 255; }

// Two blanks on the same background look the same whatever their foreground colour.
bool looks_alike(const Cell& a, const Cell& b) {
  return a == b || (is_blank(a) && is_blank(b) && (a.attribute & 0xF0) == (b.attribute & 0xF0));
}

}  // namespace

std::vector<CellBlock> changed_blocks(const Grid& shown, const Grid& wanted) {
  std::vector<CellBlock> blocks;
  for (int row = 0; row < screen_rows; ++row) {
    const auto& before = shown[static_cast<std::size_t>(row)];
    const auto& after = wanted[static_cast<std::size_t>(row)];
    if (std::equal(before.begin(), before.end(), after.begin(), looks_alike)) continue;
    std::vector<CellBlock> runs;
    int unchanged_since = 0;  // unchanged cells after the last run's last change
    for (int column = 0; column < screen_columns; ++column) {
      if (looks_alike(before[static_cast<std::size_t>(column)], after[static_cast<std::size_t>(column)])) {
        ++unchanged_since;
        continue;
      }
      if (!runs.empty() && unchanged_since <= longest_gap_rewritten) {
        runs.back().right = column;
      } else {
        runs.push_back(CellBlock{row, column, row, column});
      }
      unchanged_since = 0;
    }
    // The last run's last stretch of blanks: the console erases to the end of the row in a few
    // bytes where blanks of the plain colour reach it, so the stretch and every cell after it
    // are written as such, and what stands after the stretch written again, where that is
    // shorter.
    CellBlock& last = runs.back();
    int stretch_end = last.right;
    while (stretch_end >= last.left && !is_blank(after[static_cast<std::size_t>(stretch_end)])) --stretch_end;
    int stretch_start = stretch_end + 1;
    while (stretch_start > last.left && is_blank(after[static_cast<std::size_t>(stretch_start - 1)])) --stretch_start;
    const int blanks = stretch_end - stretch_start + 1;
    int first_kept = -1;
    int last_kept = -1;
    for (int column = stretch_end + 1; column < screen_columns; ++column) {
      if (is_blank(after[static_cast<std::size_t>(column)])) continue;
      if (first_kept < 0) first_kept = column;
      last_kept = column;
    }
    const int written_again = first_kept < 0 ? 0 : cost_of_a_move + bytes_a_cell * (last_kept - first_kept + 1);
    if (blanks > 0 && cost_of_an_erase + written_again < blanks) {
      last.blank_from = stretch_start;
      last.right = screen_columns - 1;
      if (first_kept >= 0) runs.push_back(CellBlock{row, first_kept, row, last_kept});
    }
    // A run just like one on the row above joins its block, as long as the row's blocks stay
    // in the order of its runs: a cell written again after an erase must come after it.
    const std::size_t this_row_start = blocks.size();
    std::size_t searched_from = 0;
    for (const CellBlock& run : runs) {
      const auto end = blocks.begin() + static_cast<std::ptrdiff_t>(this_row_start);
      const auto above = blocks.size() > this_row_start
                             ? end
                             : std::find_if(blocks.begin() + static_cast<std::ptrdiff_t>(searched_from), end,
                                            [&](const CellBlock& block) {
                                              return block.bottom == row - 1 && block.left == run.left &&
                                                     block.right == run.right && block.blank_from == run.blank_from;
                                            });
      if (above != end) {
        above->bottom = row;
        searched_from = static_cast<std::size_t>(above - blocks.begin()) + 1;
      } else {
        blocks.push_back(run);
      }
    }
  }
  return blocks;
}

ConsoleSize size_for_screen(const ConsoleSize& now, COORD largest) {
  const auto at_least = [](int size, int wanted) { return static_cast<SHORT>(std::max(size, wanted)); };
  const COORD buffer{at_least(now.buffer.X, screen_columns), at_least(now.buffer.Y, screen_rows)};
  const auto width = static_cast<SHORT>(std::min<int>({std::max(now.window.Right - now.window.Left + 1, screen_columns),
                                                       largest.X, buffer.X}));
  const auto height = static_cast<SHORT>(std::min<int>({std::max(now.window.Bottom - now.window.Top + 1, screen_rows),
                                                        largest.Y, buffer.Y}));
  const auto left = static_cast<SHORT>(std::min<int>(now.window.Left, buffer.X - width));
  const auto top = static_cast<SHORT>(std::min<int>(now.window.Top, buffer.Y - height));
  return {buffer, SMALL_RECT{left, top, static_cast<SHORT>(left + width - 1), static_cast<SHORT>(top + height - 1)}};
}

CONSOLE_CURSOR_INFO cursor_info_of(CursorMark mark) {
  switch (mark) {
    case CursorMark::hidden: return {12, FALSE};
    case CursorMark::underline: return {12, TRUE};
    case CursorMark::half_block: return {50, TRUE};
  }
  return {12, TRUE};
}

}  // namespace vortanex::platform
