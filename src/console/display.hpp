#pragma once
// What the screen model hands to whatever shows it: the whole grid, the cursor and its mark.
#include <array>
#include <cstdint>

namespace vortanex {

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr int scrolling_rows = 24;  // rows 1 to 24 scroll; row 25 never does

struct Cell {
  std::uint8_t code = 32;
  std::uint8_t attribute = 7;  // bits 0-3 foreground, 4-6 background, 7 blink
  friend bool operator==(const Cell&, const Cell&) = default;
};

// grid[row - 1][column - 1]
using Grid = std::array<std::array<Cell, screen_columns>, screen_rows>;

struct ScreenPosition {
  int row = 1;
  int column = 1;  // 81 means just past the last column
  friend bool operator==(const ScreenPosition&, const ScreenPosition&) = default;
};

enum class CursorMark { hidden, underline, half_block };

class Display {
 public:
  virtual ~Display() = default;
  // Bring what the user sees up to date with the grid. The display works out what changed.
  virtual void show(const Grid& grid, ScreenPosition cursor, CursorMark mark) = 0;
  // The console's audible signal; never a glyph in the grid.
  virtual void bell() = 0;
};

}  // namespace vortanex
