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
    std::optional<CellBlock> run;
    int unchanged_since = 0;  // unchanged cells after the run's last change
    const auto close_run = [&] {
      if (!run) return;
      // A run just like the one on the row above joins its block.
      if (!blocks.empty() && blocks.back().bottom == row - 1 && blocks.back().left == run->left &&
          blocks.back().right == run->right) {
        blocks.back().bottom = row;
      } else {
        blocks.push_back(*run);
      }
      run.reset();
    };
    for (int column = 0; column < screen_columns; ++column) {
      if (looks_alike(before[static_cast<std::size_t>(column)], after[static_cast<std::size_t>(column)])) {
        ++unchanged_since;
        continue;
      }
      if (run && unchanged_since > longest_gap_rewritten) close_run();
      if (run) {
        run->right = column;
      } else {
        run = CellBlock{row, column, row, column};
      }
      unchanged_since = 0;
    }
    close_run();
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
