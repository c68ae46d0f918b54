// The terminal output for any series of screens, with the terminal now and then written over,
// showing the size message, or given back and taken again: the bytes it sends, replayed on a
// small terminal emulator (cursor motion, relative moves, erases, clear, colours and bold, auto
// margins with or without the pending wrap of the last column, cursor visibility and shape), must
// show the grid, its colours and its cursor (where it is shown) after every update, and nothing
// outside the 80 x 25 corner.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "fuzz_input.hpp"
#include "platform/shared/cp437.hpp"
#include "platform/vt/terminal_output.hpp"

namespace vortanex::fuzzing {
namespace {

using platform::TerminalCapabilities;
using platform::TerminalOutput;

// No colour sequence can set -1: 30 to 37 store 0 to 7, and 38;5;n stores n read from digits.
// Reset and erased cells hold it, so text printed without a colour does not pass for colour 0.
constexpr int default_colour = -1;

// One set of choices builds both the capabilities given to TerminalOutput and the Emulator that
// reads its bytes. A relative move or an erase sent without its flag therefore ends in a failure,
// not in a silent success.
struct Settings {
  int rows = screen_rows;
  int columns = screen_columns;
  int colour_count = 16;
  bool cursor_styles = true;
  bool very_visible = true;
  bool margin_control = true;
  bool wraps_at_once = false;  // auto margins without the pending wrap (no xenl)
  bool relative_moves = false;  // hpa, cuf, cub, cuf1, cub1, CR, LF
  bool erase_to_line_end = false;
  bool erase_characters = false;
};

std::string csi(const std::string& body) { return joined("\x1b[", body); }

// A capability the settings switch off is left as TerminalCapabilities has it by default, which
// stands for a terminal without it. The lambdas capture nothing, so the result does not depend on
// how long the settings live.
TerminalCapabilities capabilities(const Settings& settings) {
  TerminalCapabilities caps;
  // Rows and columns come in from 0 and go out from 1: (0, 79) becomes ESC [ 1;80 H.
  caps.move_cursor = [](int row, int column) { return csi(joined(std::to_string(row + 1), ";", std::to_string(column + 1), "H")); };
  if (settings.colour_count >= 16) {
    caps.set_foreground = [](int colour) { return csi(joined("38;5;", std::to_string(colour), "m")); };
  } else if (settings.colour_count == 8) {
    // Only one digit fits after the 3, so the colour must be 0 to 7 here. The brighter eight are
    // expected as bold: compare wants colour 12 as 4 with bold.
    caps.set_foreground = [](int colour) { return csi(joined("3", std::to_string(colour), "m")); };
  }
  if (settings.cursor_styles) {
    caps.set_cursor_style = [](int style) { return csi(joined(std::to_string(style), " q")); };
    // Style 2 is neither of the two shapes compare accepts (3 and 1). After a hand-back that sends
    // it, a shown cursor passes only if the next update sets its style again.
    caps.reset_cursor_style = csi("2 q");
  }
  caps.clear_screen = joined(csi("H"), csi("2J"));
  caps.reset_attributes = csi("0m");
  caps.bold = csi("1m");
  caps.hide_cursor = csi("?25l");
  caps.show_cursor = csi("?25h");
  if (settings.very_visible) caps.very_visible_cursor = csi("?12;25h");
  caps.bell.assign(1, '\a');
  if (settings.margin_control) {
    caps.auto_margins_off = csi("?7l");
    caps.auto_margins_on = csi("?7h");
  }
  caps.colour_count = settings.colour_count;
  caps.last_column_wraps_at_once = settings.wraps_at_once;
  caps.last_column_waits_to_wrap = !settings.wraps_at_once;
  if (settings.relative_moves) {
    // An absolute column, so it goes out from 1, while the two moves below send plain distances.
    caps.move_to_column = [](int column) { return csi(joined(std::to_string(column + 1), "G")); };
    caps.move_right = [](int count) { return csi(joined(std::to_string(count), "C")); };
    caps.move_left = [](int count) { return csi(joined(std::to_string(count), "D")); };
    caps.move_right_one = csi("C");
    caps.move_left_one.assign(1, '\b');
    caps.move_down_one.assign(1, '\n');
    caps.carriage_return.assign(1, '\r');
  }
  if (settings.erase_to_line_end) caps.erase_to_line_end = csi("K");
  if (settings.erase_characters) {
    caps.erase_characters = [](int count) { return csi(joined(std::to_string(count), "X")); };
  }
  return caps;
}

struct EmulatedCell {
  char32_t character = U' ';
  int colour = default_colour;
  bool bold = false;
};

// Just enough of a VT100/xterm for the sequences above; anything else is a failure.
class Emulator {
 public:
  // The cells cover the whole terminal, which may be up to two rows and columns larger than the
  // screen, so that writing beyond the 80 x 25 corner lands in a cell compare can look at.
  explicit Emulator(const Settings& settings)
      : settings_(settings),
        cells_(static_cast<std::size_t>(settings.rows), std::vector<EmulatedCell>(static_cast<std::size_t>(settings.columns))) {}

  // Cursor, colours, margins and cells carry over from one call to the next, as on a real
  // terminal. Each call must hold whole sequences and characters: one split between two calls
  // fails as cut short.
  void replay(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
      const auto byte = static_cast<unsigned char>(bytes[at]);
      if (byte == 0x1b) {
        at = control_sequence(bytes, at);
      } else if (byte == '\a') {
        ++at;
      } else if (settings_.relative_moves && (byte == '\r' || byte == '\n' || byte == '\b')) {
        motion(static_cast<char>(byte));
        ++at;
      } else if (byte < 0x20 || byte == 0x7f) {
        // The position does not advance here, so the loop relies on fail not returning.
        fail(joined("a control code ", std::to_string(byte), " sent"));
      } else {
        at = character(bytes, at);
      }
    }
  }

  const EmulatedCell& cell(int row, int column) const {
    return cells_[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
  int row() const { return row_; }
  int column() const { return column_; }
  bool cursor_visible() const { return cursor_visible_; }
  int cursor_style() const { return cursor_style_; }

 private:
  // Takes the sequence whose ESC is at the given place, carries it out and returns the place just
  // after its final byte. The final byte, the exact body and the settings together choose the
  // action.
  std::size_t control_sequence(const std::string& bytes, std::size_t at) {
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') fail("an escape that is not a control sequence");
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    if (end >= bytes.size()) fail("a control sequence cut short");
    const std::string body = bytes.substr(at + 2, end - at - 2);
    const char final = bytes[end];
    std::vector<int> numbers;
    std::string number;
    // The added semicolon closes the last number. "38;5;9" gives 38, 5, 9; an empty body gives a
    // single 0, so the list is never empty. Other characters, such as the question mark in "?25"
    // or the space in "3 ", are passed over.
    for (char c : joined(body, ";")) {
      if (c >= '0' && c <= '9') {
        number += c;
      } else if (c == ';') {
        numbers.push_back(number.empty() ? 0 : std::stoi(number));
        number.clear();
      }
    }
    if (final == 'H' && body.find_first_not_of("0123456789;") == std::string::npos) {
      const int row = numbers.size() > 0 && numbers[0] > 0 ? numbers[0] - 1 : 0;
      const int column = numbers.size() > 1 && numbers[1] > 0 ? numbers[1] - 1 : 0;
      // A target beyond the edge stops at the edge, so a wrong position shows up later as a
      // misplaced cursor or cell and not as an access outside the cells.
      row_ = std::min(row, settings_.rows - 1);
      column_ = std::min(column, settings_.columns - 1);
      pending_wrap_ = false;
    } else if (settings_.relative_moves && (final == 'G' || final == 'C' || final == 'D') &&
               body.find_first_not_of("0123456789") == std::string::npos) {
      // A missing or zero number counts as 1, which is what makes the bare ESC [ C of
      // move_right_one a step of one column.
      const int n = numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
      const int column = final == 'G' ? n - 1 : final == 'C' ? column_ + n : column_ - n;
      column_ = std::clamp(column, 0, settings_.columns - 1);
      pending_wrap_ = false;
    } else if ((final == 'K' && body.empty() && settings_.erase_to_line_end) ||
               (final == 'X' && settings_.erase_characters && body.find_first_not_of("0123456789") == std::string::npos)) {
      // For K the full width is more than enough, since the loop also stops at the end of the
      // line. For X with 3 at column 78 of 80, only columns 78 and 79 are erased. The cursor stays
      // where it is in both cases.
      const int count = final == 'K' ? settings_.columns : numbers.empty() || numbers[0] == 0 ? 1 : numbers[0];
      auto& line = cells_[static_cast<std::size_t>(row_)];
      for (int column = column_; column < settings_.columns && column - column_ < count; ++column) {
        line[static_cast<std::size_t>(column)] = EmulatedCell{};
      }
      pending_wrap_ = false;
    } else if (final == 'J' && body == "2") {
      // Clears the cells but leaves the cursor alone; clear_screen sends ESC [ H first for that
      // reason.
      for (auto& line : cells_) line.assign(line.size(), EmulatedCell{});
    } else if (final == 'm' && body.find_first_not_of("0123456789;") == std::string::npos) {
      // Attributes take effect from left to right, and colour and bold are separate: a new colour
      // keeps bold on, and only 0 takes it off.
      for (std::size_t i = 0; i < numbers.size(); ++i) {
        const int n = numbers[i];
        if (n == 0) {
          colour_ = default_colour;
          bold_ = false;
        } else if (n == 1) {
          bold_ = true;
        } else if (n >= 30 && n <= 37) {
          colour_ = n - 30;
        } else if (n == 38 && i + 2 < numbers.size() && numbers[i + 1] == 5) {
          colour_ = numbers[i + 2];
          // Steps over the 5 and the colour number. Otherwise the 5 would be read as an attribute
          // of its own and fail.
          i += 2;
        } else {
          fail(joined("the attribute ", std::to_string(n)));
        }
      }
    } else if (final == 'q' && !body.empty() && body.back() == ' ') {
      cursor_style_ = numbers.empty() ? 0 : numbers[0];
    } else if ((final == 'h' || final == 'l') && body == "?25") {
      cursor_visible_ = final == 'h';
    } else if (final == 'h' && body == "?12;25") {
      cursor_visible_ = true;
    } else if ((final == 'h' || final == 'l') && body == "?7") {
      auto_margins_ = final == 'h';
    } else {
      fail(joined("an unknown control sequence ESC [ ", body, " ", std::string(1, final)));
    }
    return end + 1;
  }

  // Decodes one UTF-8 character, its length taken from the lead byte. E2 96 88: length 3, the lead
  // keeps its low four bits (2), and six bits from each following byte make 0x2588.
  std::size_t character(const std::string& bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (at + length > bytes.size()) fail("a character cut short");
    char32_t value = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) value = (value << 6) | (static_cast<unsigned char>(bytes[at + i]) & 0x3Fu);
    put(value);
    return at + length;
  }

  // CR and BS end a pending wrap; LF goes down (scrolling at the bottom) and keeps the column.
  void motion(char byte) {
    if (byte == '\r') column_ = 0;
    if (byte == '\b' && column_ > 0) --column_;
    if (byte == '\n') {
      if (row_ < settings_.rows - 1) {
        ++row_;
      } else {
        // Scrolling drops the top row and adds a blank one below, so a line feed too many on the
        // last row shifts the picture and compare sees it.
        cells_.erase(cells_.begin());
        cells_.emplace_back(static_cast<std::size_t>(settings_.columns));
      }
    }
    pending_wrap_ = false;
  }

  void next_line() {
    column_ = 0;
    if (row_ < settings_.rows - 1) {
      ++row_;
      return;
    }
    cells_.erase(cells_.begin());
    cells_.emplace_back(static_cast<std::size_t>(settings_.columns));
  }

  // With 80 columns, a character put in column 79 leaves the cursor there. With margins on, the
  // wrap then waits for the next character, or happens here at once, which scrolls if this is the
  // last row. With margins off the next character overwrites column 79.
  void put(char32_t value) {
    // The margins count at the moment of the next character: a wrap left waiting is dropped if
    // they have been turned off since.
    if (pending_wrap_ && auto_margins_) next_line();
    pending_wrap_ = false;
    cells_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(column_)] = {value, colour_, bold_};
    if (column_ < settings_.columns - 1) {
      ++column_;
    } else if (auto_margins_) {
      if (settings_.wraps_at_once) {
        next_line();
      } else {
        pending_wrap_ = true;
      }
    }
  }

  Settings settings_;
  std::vector<std::vector<EmulatedCell>> cells_;
  int row_ = 0;
  int column_ = 0;
  // True only after a character in the last column, while column_ still names that column. Cursor
  // moves and line erases end it.
  bool pending_wrap_ = false;
  bool auto_margins_ = true;
  int colour_ = default_colour;
  bool bold_ = false;
  bool cursor_visible_ = true;
  // 0 matches neither expected shape, so where styles exist the first shown cursor needs a style
  // sequence before it.
  int cursor_style_ = 0;
};

std::string where(int row, int column) { return joined("(", std::to_string(row + 1), ", ", std::to_string(column + 1), ")"); }

// The cells and the emulator count from 0, the cursor position from 1. Cells are checked first,
// then place, visibility and shape of the cursor.
void compare(const Emulator& terminal, const Settings& settings, const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  // Writing the bottom right cell would scroll such a terminal, and nothing can prevent it when
  // the screen fills it exactly. One more column and that cell is not at the margin; one more row
  // and the wrap goes down without scrolling. So the cell is excused only when both sizes match.
  const bool corner_unwritable =
      settings.wraps_at_once && !settings.margin_control && settings.rows == screen_rows && settings.columns == screen_columns;
  for (int row = 0; row < settings.rows; ++row) {
    for (int column = 0; column < settings.columns; ++column) {
      const EmulatedCell& shown = terminal.cell(row, column);
      if (row >= screen_rows || column >= screen_columns) {
        if (shown.character != U' ') fail(joined("written outside the screen at ", where(row, column)));
        continue;
      }
      if (corner_unwritable && row == screen_rows - 1 && column == screen_columns - 1) continue;
      const Cell& wanted = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      // Codes 0 and 32 both look blank, and their colour is not compared because a blank does not
      // show it.
      if (wanted.code == 0 || wanted.code == 32) {
        if (shown.character != U' ') fail(joined("not blank at ", where(row, column)));
        continue;
      }
      if (shown.character != platform::cp437_to_unicode(wanted.code)) {
        fail(joined("code ", std::to_string(wanted.code), " not shown at ", where(row, column)));
      }
      // Only the low four bits of the attribute, the foreground, are compared. With 8 colours,
      // colour 12 must be shown as 4 and bold; with none, bold alone tells 8 to 15 from 0 to 7.
      const int colour = platform::terminal_colour_of(wanted.attribute & 0x0F);
      const bool colour_right = settings.colour_count >= 16 ? shown.colour == colour
                                : settings.colour_count == 8 ? shown.colour == (colour & 7) && shown.bold == (colour >= 8)
                                                             : shown.bold == (colour >= 8);
      if (!colour_right) fail(joined("colour ", std::to_string(colour), " not shown at ", where(row, column)));
    }
  }
  // Column 81, just past the last, is expected on column 80, so index 79.
  const int cursor_column = std::min(cursor.column, screen_columns) - 1;
  // A hidden cursor may stand anywhere: it is moved only where the next output needs it.
  if (mark != CursorMark::hidden && (terminal.row() != cursor.row - 1 || terminal.column() != cursor_column)) {
    fail(joined("cursor at ", where(terminal.row(), terminal.column()), " instead of ", where(cursor.row - 1, cursor_column)));
  }
  if (terminal.cursor_visible() != (mark != CursorMark::hidden)) fail("cursor visibility");
  if (settings.cursor_styles && mark != CursorMark::hidden &&
      terminal.cursor_style() != (mark == CursorMark::underline ? 3 : 1)) {
    fail("cursor shape");
  }
}

}  // namespace
}  // namespace vortanex::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortanex;
  using namespace vortanex::fuzzing;
  FuzzInput input(data, size);
  Settings settings;
  // One byte picks size and colours by successive division. 23 gives 23 % 3 = 2, so 27 rows; 7 % 3
  // = 1, so 81 columns; 23 / 9 = 2, so 16 colours.
  const std::uint8_t shape = input.byte();
  settings.rows = screen_rows + shape % 3;
  settings.columns = screen_columns + (shape / 3) % 3;
  const int colour_counts[] = {0, 8, 16, 256};
  settings.colour_count = colour_counts[(shape / 9) % 4];
  const std::uint8_t flags = input.byte();
  settings.cursor_styles = (flags & 1) != 0;
  settings.very_visible = (flags & 2) != 0;
  settings.margin_control = (flags & 4) != 0;
  settings.wraps_at_once = (flags & 8) != 0;
  settings.relative_moves = (flags & 16) != 0;
  settings.erase_to_line_end = (flags & 32) != 0;
  settings.erase_characters = (flags & 64) != 0;

  TerminalOutput output(capabilities(settings));
  output.set_terminal_size(settings.rows, settings.columns);
  Emulator terminal(settings);
  Grid grid{};
  for (auto& row : grid) row.fill(Cell{32, 7});
  // The grid is kept from frame to frame, so each update starts from the picture before it, and a
  // frame with no edits changes at most the cursor.
  for (int frame = 0; frame < 32 && !input.empty(); ++frame) {
    const int edits = input.byte() % 16;
    for (int edit = 0; edit < edits; ++edit) {
      const int row = input.between(1, screen_rows);
      int column = input.between(1, screen_columns);
      const std::uint8_t attribute = input.byte();
      const int run = 1 + input.byte() % 8;
      const std::uint8_t code = input.byte();
      // The run is cut at the right edge: 8 cells from column 78 fill only 78 to 80.
      for (int i = 0; i < run && column <= screen_columns; ++i, ++column) {
        // Codes from 0x80 count up along the run and wrap at 256 (254, 255, 0, 1), while lower
        // ones repeat, so code 32 makes a stretch of blanks.
        grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
            Cell{static_cast<std::uint8_t>(code + (code >= 0x80 ? i : 0)), attribute};
      }
    }
    const ScreenPosition cursor{input.between(1, screen_rows), input.between(1, screen_columns + 1)};
    // The same byte gives the cursor mark (its remainder by 3) and the event before the update:
    // below 230 there is none, then message, hand-back and forgetting follow in ranges upwards.
    const std::uint8_t choice = input.byte();
    const auto mark = static_cast<CursorMark>(choice % 3);
    if (choice >= 250) {
      output.forget_shown();  // resized, or written over
    } else if (choice >= 240) {
      // Given back (a stop), the shell writes on it, then taken again and redrawn.
      terminal.replay(output.hand_back(choice % 2 == 0 ? std::optional(cursor) : std::nullopt));
      if (!terminal.cursor_visible()) fail("the cursor hidden after the hand-back");
      // Leaves bold, red and stray text behind without resetting them, so the next update must set
      // its own attributes and remove the text to pass compare.
      terminal.replay(joined(csi("0m"), csi("1m"), csi("31m"), csi("3;7H"), "$ fg"));
      output.forget_shown();
    } else if (choice >= 230) {
      // No forget_shown follows here: the output itself has to know that its message replaced the
      // picture, or the next compare finds the leftovers.
      terminal.replay(output.message_screen("Please enlarge the terminal"));
    }
    terminal.replay(output.update(grid, cursor, mark));
    // Checking after every frame catches an error that a later redraw would cover.
    compare(terminal, settings, grid, cursor, mark);
  }
  return 0;
}
