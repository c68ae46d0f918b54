#pragma once
// The 80 x 25 character screen: grid, cursor, current colour, and the rules for where text goes,
// when a row wraps and when rows 1 to 24 scroll. Pure: it tells a Display when asked to present.
#include <cstdint>

#include "console/display.hpp"
#include "console/text.hpp"

namespace vortanex {

class TextScreen {
 public:
  explicit TextScreen(Display& display);

  void clear_all();
  void clear_view();
  void clear_text_rows();
  void set_colour(int foreground);
  void locate(int row, int column);
  void write_text(const Text& text);
  void write_line(const Text& text);
  void set_cursor_mark(CursorMark mark);
  ScreenPosition cursor_position() const { return cursor_; }
  void draw_frame(int top, int bottom, int left, int right);
  void print_centred(int row, const Text& text);

  // The character rule and the line end on their own, for the line editor's echo.
  void put_character(std::uint8_t code);
  void line_end();
  // Moves the cursor one cell back (from column 1 to column 80 of the row above) or forward,
  // without changing any cell: the line editor follows its text cell by cell.
  void step_cursor_back();
  void step_cursor_forward();

  // Hands the grid to the display if anything changed since the last time.
  void present();
  // The console's bell, in order with what the screen has shown so far.
  void bell();

  const Grid& grid() const { return grid_; }
  const Cell& cell(int row, int column) const { return grid_[row - 1][column - 1]; }
  std::uint8_t attribute() const { return attribute_; }
  CursorMark cursor_mark() const { return mark_; }

 private:
  void blank_rows(int first, int last);
  void scroll_up();
  void changed() { dirty_ = true; }

  Display& display_;
  Grid grid_{};
  ScreenPosition cursor_{};
  std::uint8_t attribute_ = 7;  // background 0, foreground 7
  CursorMark mark_ = CursorMark::hidden;
  bool dirty_ = true;
};

}  // namespace vortanex
