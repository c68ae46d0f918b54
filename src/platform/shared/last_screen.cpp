#include "platform/shared/last_screen.hpp"

#include <algorithm>

namespace vortanex::platform {
namespace {
// A blank, a NUL and code 255 all show as an empty cell.
bool holds_anything(const Cell& cell) { return cell.code != ' ' && cell.code != 0 && cell.code != 255; }
}  // namespace

int last_row_in_use(const Grid& grid) {
  for (int row = screen_rows; row >= 1; --row) {
    const auto& cells = grid[static_cast<std::size_t>(row - 1)];
    if (std::any_of(cells.begin(), cells.end(), holds_anything)) return row;
  }
  return 0;
}

std::optional<int> last_row_left(const std::optional<Grid>& last_grid, bool too_small, bool size_message_shown) {
  if (too_small) return size_message_shown ? 1 : 0;
  if (last_grid) return last_row_in_use(*last_grid);
  return std::nullopt;
}

}  // namespace vortanex::platform
