#include "platform/windows/console_output.hpp"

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

std::optional<RowSpan> changed_rows(const Grid& shown, const Grid& wanted) {
  std::optional<RowSpan> span;
  for (int row = 0; row < screen_rows; ++row) {
    if (shown[static_cast<std::size_t>(row)] == wanted[static_cast<std::size_t>(row)]) continue;
    if (!span) span = RowSpan{row, row};
    span->last = row;
  }
  return span;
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
