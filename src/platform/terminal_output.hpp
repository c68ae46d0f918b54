#pragma once
// What the terminal is sent to show the grid: only the cells that changed since it last showed
// them, as one block of bytes per update. Pure: the escape sequences come from a capability set,
// so tests need no terminal.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "console/display.hpp"

namespace vortanex::platform {

// The escape sequences of one terminal (from terminfo in the program, readable tokens in tests).
// An empty string or function means the terminal has no such capability.
struct TerminalCapabilities {
  std::function<std::string(int row, int column)> move_cursor;  // 0-based, like terminfo's cup
  std::function<std::string(int colour)> set_foreground;        // terminal colour numbers
  std::function<std::string(int style)> set_cursor_style;       // DECSCUSR styles (Ss)
  std::string reset_cursor_style;                                // Se
  std::string clear_screen;
  std::string reset_attributes;  // sgr0
  std::string bold;
  std::string hide_cursor;          // civis
  std::string show_cursor;          // cnorm
  std::string very_visible_cursor;  // cvvis
  std::string bell;
  std::string auto_margins_off;  // rmam
  std::string auto_margins_on;   // smam
  int colour_count = 8;
  // Writing the terminal's last column scrolls at once (auto margins without the xenl glitch).
  bool last_column_wraps_at_once = false;
};

// Whether the display can work with these: it must place the cursor and clear the screen. Every
// other capability may be missing.
bool can_draw(const TerminalCapabilities& capabilities);

// The terminal colour of the same name as a PC text-palette colour: blue and red swap places.
int terminal_colour_of(int pc_colour);

class TerminalOutput {
 public:
  explicit TerminalOutput(TerminalCapabilities capabilities);

  // The terminal's size, for the one cell whose writing could scroll it.
  void set_terminal_size(int rows, int columns);
  // The bytes that bring the terminal from what it last showed to this grid, cursor and mark.
  std::string update(const Grid& grid, ScreenPosition cursor, CursorMark mark);
  // The terminal no longer shows what we sent (resize, something else wrote on it): the next
  // update clears it and draws everything.
  void forget_shown();
  // Clears the terminal and shows a one-line message in its top-left corner.
  std::string message_screen(const std::string& message);
  std::string bell() const;
  // The bytes that hand the terminal back: normal attributes and the normal cursor, standing at
  // `cursor` if one is given.
  std::string hand_back(std::optional<ScreenPosition> cursor);
  // What hand_back(std::nullopt) would send now: prepared for a fault, which cannot compute it.
  std::string hand_back_sequence() const;
  // Plain attributes and the cursor at `cursor`, for text written past the screen model.
  std::string plain_output_at(ScreenPosition cursor);

 private:
  void move_to(std::string& out, int row, int column);
  void use_colour(std::string& out, int pc_colour);
  void write_cell(std::string& out, int row, int column, const Cell& cell);
  void set_mark(std::string& out, CursorMark mark);
  std::string normal_cursor() const;

  TerminalCapabilities caps_;
  int terminal_rows_ = screen_rows;
  int terminal_columns_ = screen_columns;
  std::optional<Grid> shown_;
  // Where the terminal's cursor stands (0-based) and its pen colour, when known.
  std::optional<std::pair<int, int>> terminal_cursor_;
  std::optional<int> pen_colour_;
  std::optional<CursorMark> shown_mark_;
  bool cursor_style_changed_ = false;
};

}  // namespace vortanex::platform
