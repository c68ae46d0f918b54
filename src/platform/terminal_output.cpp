#include "platform/terminal_output.hpp"

#include <algorithm>
#include <utility>

#include "platform/cp437.hpp"

namespace vortanex::platform {
namespace {

bool is_blank(std::uint8_t code) { return code == 32 || code == 0; }

int foreground_of(const Cell& cell) { return cell.attribute & 0x0F; }

// Two cells look alike when they show the same glyph in the same colour; a blank has no colour.
bool looks_alike(const Cell& a, const Cell& b) {
  if (is_blank(a.code) && is_blank(b.code)) return true;
  return a.code == b.code && foreground_of(a) == foreground_of(b);
}

// DECSCUSR: blinking block and blinking underline, as the PC's cursor blinks.
constexpr int blinking_block_style = 1;
constexpr int blinking_underline_style = 3;
constexpr int default_cursor_style = 0;

}  // namespace

bool can_draw(const TerminalCapabilities& capabilities) {
  return capabilities.move_cursor && !capabilities.move_cursor(0, 0).empty() &&
         !capabilities.clear_screen.empty();
}

int terminal_colour_of(int pc_colour) {
  const int c = pc_colour & 0x0F;
  return (c & 0b1010) | ((c & 0b0001) << 2) | ((c & 0b0100) >> 2);
}

TerminalOutput::TerminalOutput(TerminalCapabilities capabilities) : caps_(std::move(capabilities)) {
  // A cursor that could not be shown again in its normal form is never hidden or changed.
  if (caps_.show_cursor.empty()) {
    caps_.hide_cursor.clear();
    caps_.very_visible_cursor.clear();
  }
}

void TerminalOutput::set_terminal_size(int rows, int columns) {
  terminal_rows_ = rows;
  terminal_columns_ = columns;
}

void TerminalOutput::forget_shown() {
  shown_.reset();
  terminal_cursor_.reset();
  pen_colour_.reset();
}

void TerminalOutput::move_to(std::string& out, int row, int column) {
  if (terminal_cursor_ && *terminal_cursor_ == std::pair{row, column}) return;
  std::string motion = caps_.move_cursor(row, column);
  // A short run of unchanged cells on the same row is often cheaper to write again than to jump
  // over, as long as it needs no colour change.
  if (shown_ && terminal_cursor_ && terminal_cursor_->first == row && terminal_cursor_->second < column) {
    std::string rewrite;
    const auto& shown_row = (*shown_)[static_cast<std::size_t>(row)];
    for (int between = terminal_cursor_->second; between < column && rewrite.size() < motion.size(); ++between) {
      const Cell& cell = shown_row[static_cast<std::size_t>(between)];
      if (!is_blank(cell.code) && foreground_of(cell) != pen_colour_) {
        rewrite.assign(motion.size(), ' ');  // would need a colour change: jump instead
        break;
      }
      rewrite += is_blank(cell.code) ? std::string_view(" ") : cp437_to_utf8(cell.code);
    }
    if (rewrite.size() < motion.size()) motion = std::move(rewrite);
  }
  out += motion;
  terminal_cursor_ = std::pair{row, column};
}

void TerminalOutput::use_colour(std::string& out, int pc_colour) {
  if (pen_colour_ == pc_colour) return;
  const int colour = terminal_colour_of(pc_colour);
  if (caps_.colour_count >= 16 && caps_.set_foreground) {
    out += caps_.set_foreground(colour);
  } else {
    // Eight colours or none: the bright half is shown in bold, and only sgr0 ends bold (so a
    // terminal without sgr0 gets no bold).
    out += caps_.reset_attributes;
    if (colour >= 8 && !caps_.reset_attributes.empty()) out += caps_.bold;
    if (caps_.colour_count >= 8 && caps_.set_foreground) out += caps_.set_foreground(colour & 7);
  }
  pen_colour_ = pc_colour;
}

void TerminalOutput::write_cell(std::string& out, int row, int column, const Cell& cell) {
  const bool scrolls_terminal = caps_.last_column_wraps_at_once && row == terminal_rows_ - 1 &&
                                column == terminal_columns_ - 1;
  if (scrolls_terminal && (caps_.auto_margins_off.empty() || caps_.auto_margins_on.empty())) {
    return;  // the bottom-right cell cannot be written on this terminal without scrolling it
  }
  move_to(out, row, column);
  if (!is_blank(cell.code)) use_colour(out, foreground_of(cell));
  if (scrolls_terminal) out += caps_.auto_margins_off;
  out += cp437_to_utf8(cell.code);
  if (scrolls_terminal) out += caps_.auto_margins_on;
  // After the last column, where the cursor stands differs from one terminal to another.
  if (column + 1 >= terminal_columns_) {
    terminal_cursor_.reset();
  } else {
    terminal_cursor_ = std::pair{row, column + 1};
  }
}

void TerminalOutput::set_mark(std::string& out, CursorMark mark) {
  if (shown_mark_ == mark) return;
  switch (mark) {
    case CursorMark::hidden:
      out += caps_.hide_cursor;
      break;
    case CursorMark::underline:
      out += caps_.show_cursor;
      if (caps_.set_cursor_style) {
        out += caps_.set_cursor_style(blinking_underline_style);
        cursor_style_changed_ = true;
      }
      break;
    case CursorMark::half_block:
      if (caps_.set_cursor_style) {
        out += caps_.show_cursor;
        out += caps_.set_cursor_style(blinking_block_style);
        cursor_style_changed_ = true;
      } else if (!caps_.very_visible_cursor.empty()) {
        out += caps_.very_visible_cursor;
      } else {
        out += caps_.show_cursor;
      }
      break;
  }
  shown_mark_ = mark;
}

std::string TerminalOutput::update(const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  std::string out;
  if (mark == CursorMark::hidden) set_mark(out, mark);  // before drawing: no cursor flicker
  if (!shown_) {
    out += caps_.reset_attributes;
    out += caps_.clear_screen;
    terminal_cursor_ = std::pair{0, 0};
    pen_colour_.reset();
    Grid cleared{};
    for (auto& row : cleared) row.fill(Cell{32, 7});
    shown_ = cleared;
  }
  for (int row = 0; row < screen_rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      const Cell& wanted = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      Cell& shown = (*shown_)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      if (looks_alike(wanted, shown)) continue;
      write_cell(out, row, column, wanted);
      shown = wanted;
    }
  }
  // The cursor of column 81 (past the last column) is drawn in column 80.
  move_to(out, cursor.row - 1, std::min(cursor.column, screen_columns) - 1);
  set_mark(out, mark);
  return out;
}

std::string TerminalOutput::message_screen(const std::string& message) {
  std::string out;
  forget_shown();
  out += caps_.reset_attributes;
  out += caps_.clear_screen;
  out += message;
  terminal_cursor_.reset();
  return out;
}

std::string TerminalOutput::bell() const { return caps_.bell.empty() ? std::string("\a") : caps_.bell; }

std::string TerminalOutput::hand_back(std::optional<ScreenPosition> cursor) {
  std::string out = caps_.reset_attributes;
  pen_colour_.reset();
  if (cursor) {
    terminal_cursor_.reset();
    move_to(out, cursor->row - 1, std::min(cursor->column, screen_columns) - 1);
  }
  out += normal_cursor();
  cursor_style_changed_ = false;
  shown_mark_.reset();
  return out;
}

std::string TerminalOutput::hand_back_sequence() const { return caps_.reset_attributes + normal_cursor(); }

std::string TerminalOutput::normal_cursor() const {
  std::string out;
  if (cursor_style_changed_) {
    out += caps_.reset_cursor_style.empty() && caps_.set_cursor_style
               ? caps_.set_cursor_style(default_cursor_style)
               : caps_.reset_cursor_style;
  }
  out += caps_.show_cursor;
  return out;
}

std::string TerminalOutput::plain_output_at(ScreenPosition cursor) {
  std::string out = caps_.reset_attributes;
  pen_colour_.reset();
  terminal_cursor_.reset();
  move_to(out, cursor.row - 1, std::min(cursor.column, screen_columns) - 1);
  // What is written from here on is not in the grid.
  terminal_cursor_.reset();
  return out;
}

}  // namespace vortanex::platform
