/*
 * Keeps the character grid, cursor and colour in memory and passes them to the display only when
 * presented. Text flows from write_text through put_character into single cells, and line_end
 * moves down or scrolls. The cursor may rest at column 81 after a full row; the wrap waits until
 * the next character, so filling the last cell scrolls nothing by itself. Changes set a dirty
 * flag, which present clears once the display has the grid.
 */
#include "console/text_screen.hpp"

#include <cmath>

#include "console/fatal_error.hpp"

namespace vortanex {

namespace {

constexpr std::uint8_t blank = 32;

namespace glyph {
constexpr std::uint8_t top_left = 201;
constexpr std::uint8_t top_right = 187;
constexpr std::uint8_t bottom_left = 200;
constexpr std::uint8_t bottom_right = 188;
constexpr std::uint8_t vertical = 186;
constexpr std::uint8_t horizontal = 205;
}  // namespace glyph

void require(bool argument_in_range) {
  if (!argument_in_range) report_fatal_error(fatal_error::illegal_function_call);
}

}  // namespace

TextScreen::TextScreen(Display& display) : display_(display) {}

// Rows count from 1 and the grid from 0. The blanks take the current attribute, so a colour must
// be set before clearing to show in the cleared cells.
void TextScreen::blank_rows(int first, int last) {
  for (int row = first; row <= last; ++row) grid_[row - 1].fill(Cell{blank, attribute_});
  changed();
}

void TextScreen::clear_all() {
  blank_rows(1, screen_rows);
  cursor_ = {1, 1};
}

void TextScreen::clear_view() {
  blank_rows(1, scrolling_rows);
  blank_rows(screen_rows, screen_rows);
  cursor_ = {1, 1};
}

void TextScreen::clear_text_rows() {
  blank_rows(1, scrolling_rows);
  cursor_ = {1, 1};
}

void TextScreen::set_colour(int foreground) {
  require(foreground >= 0 && foreground <= 31);
  // 16 to 31 are the blinking forms of 0 to 15.
  const std::uint8_t blink = foreground >= 16 ? 0x80 : 0;
  // The background bits 0x70 survive. With attribute 7, colour 20 gives 0x80 | 4 = 0x84.
  attribute_ = static_cast<std::uint8_t>((attribute_ & 0x70) | blink | (foreground & 0x0F));
}

void TextScreen::locate(int row, int column) {
  require(row >= 1 && row <= screen_rows && column >= 1 && column <= screen_columns);
  cursor_ = {row, column};
  changed();
}

void TextScreen::scroll_up() {
  for (int row = 1; row < scrolling_rows; ++row) grid_[row - 1] = grid_[row];
  blank_rows(scrolling_rows, scrolling_rows);
}

// From row 24 or 25 the rows above 25 scroll and the cursor lands on row 24, so row 25 is never
// moved.
void TextScreen::line_end() {
  cursor_.column = 1;
  if (cursor_.row <= scrolling_rows - 1) {
    ++cursor_.row;
  } else {
    scroll_up();
    cursor_.row = scrolling_rows;
  }
  changed();
}

void TextScreen::put_character(std::uint8_t code) {
  if (cursor_.column > screen_columns) line_end();
  grid_[cursor_.row - 1][cursor_.column - 1] = Cell{code, attribute_};
  ++cursor_.column;
  changed();
}

void TextScreen::write_text(const Text& text) {
  const auto length = static_cast<int>(text.size());
  if (length == 0) return;
  // A text that does not fit moves whole to a new row: at column 78 three codes fit, four do not.
  // From column 1 a longer text is broken by put_character instead.
  if (cursor_.column > 1 && length > screen_columns + 1 - cursor_.column) line_end();
  for (std::size_t i = 0; i < text.size(); ++i) put_character(code_at(text, i));
}

void TextScreen::write_line(const Text& text) {
  write_text(text);
  line_end();
}

void TextScreen::set_cursor_mark(CursorMark mark) {
  if (mark_ != mark) changed();
  mark_ = mark;
}

void TextScreen::step_cursor_back() {
  if (cursor_.column > 1) {
    --cursor_.column;
  } else if (cursor_.row > 1) {
    --cursor_.row;
    cursor_.column = screen_columns;
  }
  changed();
}

void TextScreen::step_cursor_forward() {
  // Column 81 stands for the first cell of the next row.
  if (cursor_.column > screen_columns) {
    line_end();
    cursor_.column = 2;
  } else {
    ++cursor_.column;
  }
  changed();
}

void TextScreen::draw_frame(int top, int bottom, int left, int right) {
  // Keeps the run length right - left - 1 from going negative, which as a size would be enormous.
  require(right > left);
  locate(top, left);
  write_text(text_of_codes({glyph::top_left}));
  locate(top, right);
  write_text(text_of_codes({glyph::top_right}));
  locate(bottom, left);
  write_text(text_of_codes({glyph::bottom_left}));
  locate(bottom, right);
  write_text(text_of_codes({glyph::bottom_right}));
  const Text side = text_of_codes({glyph::vertical});
  for (int row = top + 1; row <= bottom - 1; ++row) {
    locate(row, left);
    write_text(side);
    locate(row, right);
    write_text(side);
  }
  const Text run(static_cast<std::size_t>(right - left - 1), static_cast<char>(glyph::horizontal));
  locate(top, left + 1);
  write_text(run);
  locate(bottom, left + 1);
  write_text(run);
}

void TextScreen::print_centred(int row, const Text& text) {
  // Single precision and ties to even, as the column of a centred text has always been worked out.
  const float centre = 41.0f - static_cast<float>(text.size()) / 2.0f;
  const auto column = static_cast<int>(std::nearbyint(centre));
  locate(row, column);
  write_text(text);
}

void TextScreen::present() {
  if (!dirty_) return;
  display_.show(grid_, cursor_, mark_);
  dirty_ = false;
}

void TextScreen::bell() {
  present();
  display_.bell();
}

}  // namespace vortanex
