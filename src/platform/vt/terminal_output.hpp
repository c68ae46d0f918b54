#pragma once
// What the terminal is sent to show the grid: only the cells that changed since it last showed
// them, as one block of bytes per update. Pure: the escape sequences come from a capability set,
// so tests need no terminal.
//
// The bytes are counted like a cost model: each way of reaching the next changed cell (cup, hpa,
// cuf, cub, CR and LF, the wrap after the last column, or writing the unchanged cells in between
// again) is priced in the terminal's own strings and the shortest taken; a run of blanks is
// erased (ech, el) where that is shorter than writing it, el also short of the row's end when
// writing what stands after the run again still comes out shorter; a colour change sends only
// what changes; a hidden cursor stays where the last glyph left it. Every capability is
// optional: what the terminal lacks is simply not among the choices.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/display.hpp"

namespace vortanex::platform {

// The escape sequences of one terminal (from terminfo in the program, readable tokens in tests).
// An empty string or function means the terminal has no such capability.
struct TerminalCapabilities {
  std::function<std::string(int row, int column)> move_cursor;  // 0-based, like terminfo's cup
  std::function<std::string(int colour)> set_foreground;        // terminal colour numbers
  std::function<std::string(int style)> set_cursor_style;       // DECSCUSR styles (Ss)
  std::function<std::string(int column)> move_to_column;        // hpa, 0-based
  std::function<std::string(int count)> move_right;             // cuf
  std::function<std::string(int count)> move_left;              // cub
  std::function<std::string(int count)> erase_characters;       // ech: from the cursor, which stays
  std::string move_right_one;   // cuf1
  std::string move_left_one;    // cub1
  std::string move_down_one;    // cud1 (a line feed: raw mode sends it as it is)
  std::string carriage_return;  // cr
  std::string erase_to_line_end;  // el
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
  // After the terminal's last column the cursor waits there, and the next glyph goes to the start
  // of the next row (auto margins with the xenl glitch).
  bool last_column_waits_to_wrap = false;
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
  // `measured`: the size is the terminal's own word, not a guess (the cursor is then trusted to
  // wrap after the last column as terminfo says).
  void set_terminal_size(int rows, int columns, bool measured = true);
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
  // Normal attributes, and auto margins on where the output switches them.
  std::string modes_given_back() const;
  // Where the terminal's cursor is: not known, at a cell, or after the last column of a row of a
  // terminal that wraps only when the next glyph comes.
  struct CursorPlace {
    enum class Kind { unknown, at, waiting_to_wrap } kind = Kind::unknown;
    int row = 0;
    int column = 0;
  };

  // The shortest bytes that take the cursor from `from` to the cell; `then_writes` when a glyph
  // follows (a cursor waiting to wrap goes to the next row by itself then). Each way of getting
  // there is a step of its own that offers its candidates to the choice.
  class MoveChoice;
  std::string cheapest_move(const CursorPlace& from, int row, int column, bool then_writes);
  // The fewest bytes any move along a row by `count` cells to the right could take other than
  // writing the cells between again (each way priced by its shortest string, as the choice does).
  std::size_t fewest_bytes_of_other_moves_along(int count);
  void consider_after_wrap(MoveChoice& choice, const CursorPlace& from, int row, int column);
  void consider_down_then_along(MoveChoice& choice, const CursorPlace& from, int row, int column);
  void consider_from_line_start(MoveChoice& choice, const CursorPlace& from, int row, int column);
  void consider_cursor_address(MoveChoice& choice, int row, int column);
  void consider_along_row(MoveChoice& choice, const std::string& prefix, int row, int start, int column);
  void consider_steps(MoveChoice& choice, const std::string& prefix, const std::string& step, int count);
  struct Rendered;
  using RenderedCache = std::vector<Rendered>;
  void consider_parameterised(MoveChoice& choice, const std::string& prefix,
                              const std::function<std::string(int)>& capability, RenderedCache& cache, int smallest,
                              int value);
  // The unchanged cells between two columns written again, if the pen allows and it is shorter
  // than `limit` bytes.
  std::optional<std::string> rewritten(int row, int from, int to, std::size_t limit) const;
  void move_to(std::string& out, int row, int column, bool then_writes);
  // Where the cursor is after a glyph written at the cell.
  CursorPlace place_after_writing(int row, int column) const;
  void use_colour(std::string& out, int pc_colour);
  void write_cell(std::string& out, int row, int column, const Cell& cell);
  // Blanks the changed cells from `first` to `last`, which all lie in a run of blanks that ends
  // at `run_end`; `next_change` is the next changed cell of the row after the run (or 80).
  void blank_cells(std::string& out, int row, int first, int last, int run_end, int next_change);
  void set_mark(std::string& out, CursorMark mark);
  // Where the cursor stands and the pen, to try one way of drawing and go back.
  struct Pen {
    CursorPlace cursor;
    std::optional<int> colour;
    bool bold = false;
  };
  Pen pen() const;
  void restore(const Pen& pen);
  void draw_row(std::string& out, int row, const std::array<Cell, screen_columns>& wanted_row, int from,
                bool look_ahead);
  bool erasing_to_row_end_is_shorter(int row, const std::array<Cell, screen_columns>& wanted_row, int first, int last,
                                     int run_end, int next_change);
  void erase_to_row_end(std::string& out, int row, int first);
  std::string normal_cursor() const;
  // A parameterised string, rendered once per parameter when it is short (most are).
  struct Rendered {
    std::array<char, 15> bytes{};
    std::uint8_t length = 255;  // not rendered yet
  };
  std::string parameterised(const std::function<std::string(int)>& capability, RenderedCache& cache, int value);
  std::string cursor_address(int row, int column);

  TerminalCapabilities caps_;
  int terminal_rows_ = screen_rows;
  int terminal_columns_ = screen_columns;
  bool size_measured_ = true;
  std::optional<Grid> shown_;
  // Where the terminal's cursor stands (0-based) and its pen colour, when known.
  CursorPlace cursor_;
  std::optional<int> pen_colour_;
  bool bold_ = false;  // on eight colours: whether bold is on (known after every sgr0)
  // The parameterised strings already rendered, by parameter.
  RenderedCache hpa_cache_, cuf_cache_, cub_cache_, ech_cache_, setaf_cache_;
  std::optional<std::string> home_address_;  // cup(0, 0): the shortest cup, to price the others
  std::optional<std::size_t> fewest_bytes_of_jumps_;  // of the moves along a row, but single steps
  std::optional<CursorMark> shown_mark_;
  bool cursor_style_changed_ = false;
};

}  // namespace vortanex::platform
