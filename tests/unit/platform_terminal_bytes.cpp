// What the display sends for the report pages of 1296 MHz and 20 elements, with the escape
// sequences of the recorded terminfo entries (tests/data/terminfo/recorded.src) and of xterm.js:
// each flip and each draw on a cleared screen is held to 1.02 times the fewest bytes that the
// terminal's capabilities allow for it (computed here, independently of the display's own
// choices), and the bytes are replayed on a small terminal emulator, which must end up showing
// exactly the pages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <iomanip>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "design/antenna_design.hpp"
#include "fakes.hpp"
#include "platform/shared/cp437.hpp"
#include "platform/posix/terminal.hpp"
#include "platform/vt/terminal_output.hpp"
#include "platform/posix/terminfo.hpp"
#include "platform/web/browser_console.hpp"
#include "report/screen_report.hpp"

namespace vortanex::platform {
namespace {

// What a terminal offers: the display's capabilities, and the two erases the display does not
// use but the cheapest output may (el1, ed).
struct DescribedTerminal {
  TerminalCapabilities caps;
  std::string erase_to_line_start;   // el1: from the row's first column to the cursor's
  std::string erase_to_display_end;  // ed
};

// The one place that reads a recorded entry.
DescribedTerminal recorded_terminal(const char* term) {
  setenv("TERMINFO", VORTANEX_RECORDED_TERMINFO, 1);  // the only directory searched
  setenv("TERM", term, 1);
  const int fd = ::open("/dev/null", O_RDWR);
  std::string error;
  EXPECT_TRUE(terminfo::load(fd, error)) << error;
  ::close(fd);
  return {terminfo::display_capabilities(), terminfo::raw_string_capability("el1"),
          terminfo::raw_string_capability("ed")};
}

DescribedTerminal xterm_js() { return {web::xterm_js_capabilities(), "", ""}; }

// The colour a glyph shows in: its terminal colour; bold makes the eight dark ones bright.
int shown_colour(int foreground, bool bold) { return bold && foreground >= 0 && foreground < 8 ? foreground + 8 : foreground; }

// Whether a glyph drawn with this pen shows the PC colour as well as the terminal can: the colour
// itself where the terminal has colours (bright ones in bold where it has eight), bright in bold
// where it has bold but no colours, anything where it has neither.
bool shows_pc_colour(const TerminalCapabilities& caps, int foreground, bool bold, int pc_colour) {
  const int wanted = terminal_colour_of(pc_colour);
  const bool has_bold = !caps.bold.empty() && !caps.reset_attributes.empty();
  if (caps.set_foreground && caps.colour_count >= 16) return shown_colour(foreground, bold) == wanted;
  if (caps.set_foreground && caps.colour_count >= 8) {
    return has_bold ? shown_colour(foreground, bold) == wanted : foreground == (wanted & 7);
  }
  return !has_bold || bold == (wanted >= 8);
}

// A terminal of 80 x 25 as xterm and the Linux console behave for the sequences the display may
// send: auto margins with the xenl glitch, cursor motions, erases, colours and bold. Anything
// else it is sent fails the test.
class Emulator {
 public:
  struct Shown {
    char32_t glyph = U' ';
    int foreground = -1;  // the terminal colour it was drawn in, -1 the terminal's default
    bool bold = false;
  };

  void feed(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) at = step(bytes, at);
  }

  const Shown& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * 80 + column)]; }
  int row() const { return row_; }
  int column() const { return column_; }
  bool wrap_pending() const { return wrap_pending_; }
  int foreground() const { return foreground_; }
  bool bold() const { return bold_; }

 private:
  std::size_t step(const std::string& bytes, std::size_t at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1b) return escape(bytes, at);
    switch (byte) {
      case '\r': column_ = 0; wrap_pending_ = false; return at + 1;
      case '\n': move_to(row_ + 1, column_); return at + 1;
      case '\b': move_to(row_, column_ - 1); return at + 1;
      case 0x0f: return at + 1;  // SI: the normal character set
      default: break;
    }
    if (byte < 0x20) {
      ADD_FAILURE() << "unexpected control byte " << int{byte};
      return at + 1;
    }
    std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
    char32_t value = length == 1 ? byte : byte & (0x3F >> (length - 1));
    for (std::size_t index = 1; index < length; ++index) {
      value = (value << 6) | (static_cast<unsigned char>(bytes[at + index]) & 0x3Fu);
    }
    put(value);
    return at + length;
  }

  void put(char32_t glyph) {
    if (wrap_pending_) {
      wrap_pending_ = false;
      if (row_ + 1 >= 25) ADD_FAILURE() << "the terminal scrolled";
      move_to(row_ + 1, 0);
    }
    cells_[static_cast<std::size_t>(row_ * 80 + column_)] = Shown{glyph, foreground_, bold_};
    if (column_ == 79) {
      wrap_pending_ = true;  // am with xenl: the next glyph goes to the next row
    } else {
      ++column_;
    }
  }

  void move_to(int row, int column) {
    if (row < 0 || row >= 25 || column < 0 || column >= 80) {
      ADD_FAILURE() << "cursor moved off the screen to " << row << "," << column;
      return;
    }
    row_ = row;
    column_ = column;
    wrap_pending_ = false;
  }

  void erase(int row, int from, int to) {
    for (int column = from; column < to && column < 80; ++column) cells_[static_cast<std::size_t>(row * 80 + column)] = Shown{};
  }

  std::size_t escape(const std::string& bytes, std::size_t at) {
    if (bytes.compare(at, 3, "\x1b(B") == 0) return at + 3;  // the ASCII character set
    if (bytes.compare(at, 2, "\x1b[") != 0) {
      ADD_FAILURE() << "unexpected escape sequence at " << at;
      return at + 1;
    }
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7E)) ++end;
    const std::string body = bytes.substr(at + 2, end - at - 2);
    const char final = bytes[end];
    if (!body.empty() && body[0] == '?') {
      if (body == "?25" && final == 'l') visible_ = false;
      if (body == "?25" && final == 'h') visible_ = true;
      return end + 1;  // cursor shapes and modes leave the cells alone
    }
    if (!body.empty() && body.back() == ' ' && final == 'q') return end + 1;  // cursor style
    if (body == "34" && (final == 'h' || final == 'l')) return end + 1;  // screen's cursor visibility
    std::vector<int> numbers;
    std::size_t from = 0;
    while (from <= body.size()) {
      const std::size_t semicolon = std::min(body.find(';', from), body.size());
      numbers.push_back(semicolon > from ? std::stoi(body.substr(from, semicolon - from)) : 0);
      from = semicolon + 1;
    }
    const int first = numbers[0];
    const int count = first == 0 ? 1 : first;
    switch (final) {
      case 'H': move_to(first == 0 ? 0 : first - 1, numbers.size() > 1 && numbers[1] > 0 ? numbers[1] - 1 : 0); break;
      case 'G': move_to(row_, count - 1); break;
      case 'd': move_to(count - 1, column_); break;
      case 'C': move_to(row_, column_ + count); break;
      case 'D': move_to(row_, column_ - count); break;
      case 'A': move_to(row_ - count, column_); break;
      case 'B': move_to(row_ + count, column_); break;
      case 'X': erase(row_, column_, column_ + count); wrap_pending_ = false; break;
      case 'K':
        if (first != 0) ADD_FAILURE() << "unexpected erase in line " << first;
        erase(row_, column_, 80);
        wrap_pending_ = false;
        break;
      case 'J':
        if (first == 2) {
          for (int row = 0; row < 25; ++row) erase(row, 0, 80);
        } else if (first == 0) {
          erase(row_, column_, 80);
          for (int row = row_ + 1; row < 25; ++row) erase(row, 0, 80);
        } else {
          ADD_FAILURE() << "unexpected erase in display " << first;
        }
        break;
      case 'm': select_graphic_rendition(numbers); break;
      default: ADD_FAILURE() << "unexpected control sequence ESC [ " << body << " " << final;
    }
    return end + 1;
  }

  void select_graphic_rendition(const std::vector<int>& numbers) {
    for (std::size_t index = 0; index < numbers.size(); ++index) {
      const int n = numbers[index];
      if (n == 0) {
        foreground_ = -1;
        bold_ = false;
      } else if (n == 1) {
        bold_ = true;
      } else if (n == 10) {
        // the Linux console's primary font
      } else if (n >= 30 && n <= 37) {
        foreground_ = n - 30;
      } else if (n >= 90 && n <= 97) {
        foreground_ = n - 90 + 8;
      } else if (n == 38 && index + 2 < numbers.size() && numbers[index + 1] == 5) {
        foreground_ = numbers[index + 2];
        index += 2;
      } else {
        ADD_FAILURE() << "unexpected rendition " << n;
      }
    }
  }

  std::vector<Shown> cells_ = std::vector<Shown>(25 * 80);
  int row_ = 0;
  int column_ = 0;
  bool wrap_pending_ = false;
  int foreground_ = -1;
  bool bold_ = false;
  bool visible_ = true;
};

char32_t unicode_of(std::uint8_t code) {
  const std::string utf8(cp437_to_utf8(code));
  Emulator decoder;
  decoder.feed(utf8);
  return decoder.at(0, 0).glyph;
}

// Every cell the grid shows, the emulator shows: the same glyph in the same colour (as far as the
// terminal shows colours), or a blank; and a cursor that is shown stands where the grid's does.
void expect_shows(const Emulator& emulator, const TerminalCapabilities& caps, const Grid& grid, ScreenPosition cursor,
                  CursorMark mark, const std::string& what) {
  int differences = 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const Cell& wanted = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const Emulator::Shown& shown = emulator.at(row, column);
      const bool blank = wanted.code == 32 || wanted.code == 0;
      const bool same = blank ? shown.glyph == U' '
                              : shown.glyph == unicode_of(wanted.code) &&
                                    shows_pc_colour(caps, shown.foreground, shown.bold, wanted.attribute & 0x0F);
      if (!same && ++differences <= 5) {
        ADD_FAILURE() << what << ": row " << row + 1 << " column " << column + 1 << " shows U+" << std::hex
                      << static_cast<std::uint32_t>(shown.glyph) << " in colour " << std::dec << shown.foreground
                      << (shown.bold ? " bold" : "") << " for code " << int{wanted.code} << " attribute "
                      << int{wanted.attribute};
      }
    }
  }
  if (mark == CursorMark::hidden) return;  // a hidden cursor may stand anywhere
  EXPECT_EQ(emulator.row(), cursor.row - 1) << what;
  EXPECT_EQ(emulator.column(), std::min(cursor.column, 80) - 1) << what;
}

// The display of the program, recording what it sends for each screen it is shown.
class SendingDisplay : public Display {
 public:
  explicit SendingDisplay(TerminalCapabilities caps) : output(std::move(caps)) { output.set_terminal_size(25, 80); }
  void show(const Grid& grid, ScreenPosition cursor, CursorMark mark) override {
    sent.push_back(output.update(grid, cursor, mark));
    grids.push_back(grid);
    cursors.push_back(cursor);
  }
  void bell() override {}

  TerminalOutput output;
  std::vector<std::string> sent;
  std::vector<Grid> grids;
  std::vector<ScreenPosition> cursors;
};

// The fewest bytes that bring a terminal from one screen to another with the capabilities it
// offers: the cells that look different taken in row order, each reached by the cheapest move
// (cup, hpa, cuf, cub, cuf1, cub1, CR and LF, the wrap after the last column, or writing the
// cells between again) and written with the cheapest change of the pen (setaf, bold, sgr0), or
// blanked by ech, by el (the rest of the row then written again), by el1 or by ed. A shortest
// path over the cells, where a node is how far the screen is done, where the cursor stands, what
// an erase has blanked beyond it and the pen; a hidden cursor is left where the last write put it.
class FewestBytes {
 public:
  explicit FewestBytes(const DescribedTerminal& terminal) : caps_(terminal.caps), terminal_(terminal) {
    pens_ = pen_changes();
    for (int n = 0; n <= 80; ++n) {
      cuf_.push_back(length_of(caps_.move_right, n));
      cub_.push_back(length_of(caps_.move_left, n));
      hpa_.push_back(length_of(caps_.move_to_column, n));
      ech_.push_back(length_of(caps_.erase_characters, n));
    }
    for (int row = 0; row < 25; ++row) {
      for (int column = 0; column < 80; ++column) {
        cup_.push_back(caps_.move_cursor ? caps_.move_cursor(row, column).size() : none);
      }
    }
  }

  // Where the terminal's cursor stands and what its pen is before the bytes come.
  struct Start {
    int row = 0;
    int column = 0;
    bool waiting_to_wrap = false;
    int foreground = -1;
    bool bold = false;
  };
  static Start start_of(const Emulator& emulator) {
    return {emulator.row(), emulator.column(), emulator.wrap_pending(), emulator.foreground(), emulator.bold()};
  }

  std::size_t from(const Grid& shown, const Grid& wanted, const Start& start, ScreenPosition cursor, CursorMark mark) {
    shown_ = &shown;
    wanted_ = &wanted;
    final_cursor_ = mark == CursorMark::hidden ? -1 : (cursor.row - 1) * 80 + std::min(cursor.column, 80) - 1;
    costs_.assign(static_cast<std::size_t>(cells + 1) * kinds * erasures * pen_count, none);
    best_ = none;
    const int pen = pen_index(start.foreground, start.bold);
    const int place = start.row * 80 + start.column;
    const int first = next_to_do(0, Erased::nothing, 0);
    const Cursor cursor_then{place, start.waiting_to_wrap};
    if (first == cells) {
      finish(cursor_then, 0);
    } else if (!start.waiting_to_wrap && place <= first) {
      relax(place, Kind::at, Erased::nothing, pen, 0);
    } else if (start.waiting_to_wrap && place + 1 <= first) {
      relax(place + 1, Kind::waiting, Erased::nothing, pen, 0);
    } else {
      relax(first, Kind::at, Erased::nothing, pen, move(cursor_then, first));
    }
    for (int at = 0; at < cells; ++at) {
      for (Kind kind : {Kind::waiting, Kind::at}) {
        for (Erased erased : {Erased::nothing, Erased::rest_of_row, Erased::rest_of_screen}) {
          for (int pen_now = 0; pen_now < pen_count; ++pen_now) {
            const std::size_t cost = costs_[index(at, kind, erased, pen_now)];
            if (cost != none) go_on_from(at, kind, erased, pen_now, cost);
          }
        }
      }
    }
    return best_;
  }

 private:
  static constexpr std::size_t none = std::numeric_limits<std::size_t>::max() / 4;
  static constexpr int cells = 25 * 80;
  enum class Kind { at, waiting };  // waiting: after the last column of the row above, to wrap
  enum class Erased { nothing, rest_of_row, rest_of_screen };
  static constexpr int kinds = 2, erasures = 3;
  static constexpr int pen_count = 17 * 2;  // the default colour or one of 16, bold or not
  struct Cursor {
    int place;  // row * 80 + column; for a cursor waiting to wrap, the last column of its row
    bool waiting = false;
  };

  static std::size_t length_of(const std::function<std::string(int)>& capability, int value) {
    return capability ? capability(value).size() : none;
  }
  static int pen_index(int foreground, bool bold) { return (std::clamp(foreground, -1, 15) + 1) * 2 + (bold ? 1 : 0); }
  static int foreground_of(int pen) { return pen / 2 - 1; }
  static bool bold_of(int pen) { return pen % 2 == 1; }

  std::size_t index(int at, Kind kind, Erased erased, int pen) const {
    return ((static_cast<std::size_t>(at) * kinds + static_cast<std::size_t>(kind)) * erasures +
            static_cast<std::size_t>(erased)) * pen_count + static_cast<std::size_t>(pen);
  }
  void relax(int at, Kind kind, Erased erased, int pen, std::size_t cost) {
    if (at >= cells) return;
    std::size_t& known = costs_[index(at, kind, erased, pen)];
    known = std::min(known, cost);
  }
  void finish(const Cursor& cursor, std::size_t cost) {
    if (final_cursor_ >= 0) cost += move(cursor, final_cursor_);
    best_ = std::min(best_, cost);
  }

  // The cheapest sgr0, bold and setaf that take each pen to each other.
  std::vector<std::vector<std::size_t>> pen_changes() const {
    std::vector<std::vector<std::size_t>> cheapest(pen_count, std::vector<std::size_t>(pen_count, none));
    const bool has_bold = !caps_.bold.empty() && !caps_.reset_attributes.empty();
    const int colours = caps_.set_foreground ? std::min(caps_.colour_count, 16) : 0;
    for (int first = 0; first < pen_count; ++first) {
      std::vector<std::size_t>& costs = cheapest[static_cast<std::size_t>(first)];
      costs[static_cast<std::size_t>(first)] = 0;
      for (bool changed = true; changed;) {  // few pens, few changes: relax until nothing moves
        changed = false;
        for (int pen = 0; pen < pen_count; ++pen) {
          const std::size_t cost = costs[static_cast<std::size_t>(pen)];
          if (cost == none) continue;
          auto offer = [&](int next, std::size_t extra) {
            if (cost + extra < costs[static_cast<std::size_t>(next)]) {
              costs[static_cast<std::size_t>(next)] = cost + extra;
              changed = true;
            }
          };
          if (!caps_.reset_attributes.empty()) offer(pen_index(-1, false), caps_.reset_attributes.size());
          if (has_bold) offer(pen_index(foreground_of(pen), true), caps_.bold.size());
          for (int colour = 0; colour < colours; ++colour) {
            offer(pen_index(colour, bold_of(pen)), caps_.set_foreground(colour).size());
          }
        }
      }
    }
    return cheapest;
  }

  const Cell& wanted(int at) const { return (*wanted_)[static_cast<std::size_t>(at / 80)][static_cast<std::size_t>(at % 80)]; }
  static bool blank(const Cell& cell) { return cell.code == 32 || cell.code == 0; }
  // Whether the cell at `at` still needs doing, when the node at `from` has erased beyond itself.
  bool to_do(int at, Erased erased, int from) const {
    const bool erased_here = erased == Erased::rest_of_screen || (erased == Erased::rest_of_row && at / 80 == from / 80);
    if (erased_here) return !blank(wanted(at));
    const Cell& shown = (*shown_)[static_cast<std::size_t>(at / 80)][static_cast<std::size_t>(at % 80)];
    const Cell& cell = wanted(at);
    if (blank(shown) && blank(cell)) return false;
    return shown.code != cell.code || (shown.attribute & 0x0F) != (cell.attribute & 0x0F);
  }
  int next_to_do(int at, Erased erased, int from) const {
    while (at < cells && !to_do(at, erased, from)) ++at;
    return at;
  }
  static Erased erased_at(Erased erased, int from, int to) {
    return erased == Erased::rest_of_row && to / 80 != from / 80 ? Erased::nothing : erased;
  }

  // Along a row from one column to another.
  std::size_t along(int from, int to) const {
    if (from == to) return 0;
    const auto distance = static_cast<std::size_t>(std::abs(to - from));
    const std::string& step = to > from ? caps_.move_right_one : caps_.move_left_one;
    std::size_t cost = step.empty() ? none : step.size() * distance;
    cost = std::min(cost, (to > from ? cuf_ : cub_)[distance]);
    return std::min(cost, hpa_[static_cast<std::size_t>(to)]);
  }
  // The cheapest move from the cursor to a cell (writing cells again is a path of its own).
  std::size_t move(const Cursor& from, int to) const {
    const int row = from.place / 80, column = from.place % 80, to_row = to / 80, to_column = to % 80;
    std::size_t cost = cup_[static_cast<std::size_t>(to)];
    const std::size_t down = caps_.move_down_one.empty() ? none : caps_.move_down_one.size();
    if (to_row == row && !from.waiting) cost = std::min(cost, along(column, to_column));
    if (to_row > row && down != none) {
      // A line feed keeps the column; one after the last column also ends the wait to wrap.
      cost = std::min(cost, down * static_cast<std::size_t>(to_row - row) + along(column, to_column));
    }
    if (to_row >= row && !caps_.carriage_return.empty() && (to_row == row || down != none)) {
      const std::size_t lines = to_row == row ? 0 : down * static_cast<std::size_t>(to_row - row);
      cost = std::min(cost, caps_.carriage_return.size() + lines + along(0, to_column));
    }
    return cost;
  }

  void go_on_from(int at, Kind kind, Erased erased, int pen, std::size_t cost) {
    const Cursor here{kind == Kind::waiting ? at - 1 : at, kind == Kind::waiting};
    // Move on to the next cell that needs doing; from a cursor waiting to wrap, also to this one.
    const int next = next_to_do(at, erased, at);
    if (next == cells) {
      finish(here, cost);
    } else if (next != at || kind == Kind::waiting) {
      relax(next, Kind::at, erased_at(erased, at, next), pen, cost + move(here, next));
    }
    write_here(at, erased, pen, cost);
    if (kind == Kind::waiting) return;
    // Erases from the cursor.
    if (erased != Erased::rest_of_screen && !terminal_.erase_to_display_end.empty()) {
      relax(at, Kind::at, Erased::rest_of_screen, pen, cost + terminal_.erase_to_display_end.size());
    }
    if (erased != Erased::nothing) return;
    if (!caps_.erase_to_line_end.empty()) relax(at, Kind::at, Erased::rest_of_row, pen, cost + caps_.erase_to_line_end.size());
    const int row_start = at / 80 * 80, row_end = row_start + 80;
    for (int end = at + 1; end <= row_end && blank(wanted(end - 1)); ++end) {
      if (ech_[static_cast<std::size_t>(end - at)] == none) break;
      const int after = next_to_do(end, Erased::nothing, end);
      const std::size_t erased_cost = cost + ech_[static_cast<std::size_t>(end - at)];
      if (after == cells) {
        finish(here, erased_cost);
      } else {
        relax(after, Kind::at, Erased::nothing, pen, erased_cost + move(here, after));
      }
    }
    // el1 from a cell up to which the row is to be blank.
    if (terminal_.erase_to_line_start.empty()) return;
    bool blank_so_far = true;
    for (int cell = row_start; cell < at && blank_so_far; ++cell) blank_so_far = blank(wanted(cell));
    for (int last = at; last < row_end && blank_so_far && blank(wanted(last)); ++last) {
      const int after = next_to_do(last + 1, Erased::nothing, last + 1);
      const std::size_t erased_cost = cost + move(here, last) + terminal_.erase_to_line_start.size();
      if (after == cells) {
        finish(Cursor{last}, erased_cost);
      } else {
        relax(after, Kind::at, Erased::nothing, pen, erased_cost + move(Cursor{last}, after));
      }
    }
  }

  // The wanted glyph written at the cursor, in a pen that shows its colour.
  void write_here(int at, Erased erased, int pen, std::size_t cost) {
    const Cell& cell = wanted(at);
    const bool bottom_right = at == cells - 1;
    std::size_t glyph = blank(cell) ? 1 : cp437_to_utf8(cell.code).size();
    if (bottom_right && caps_.last_column_wraps_at_once) {
      if (caps_.auto_margins_off.empty() || caps_.auto_margins_on.empty()) return;
      glyph += caps_.auto_margins_off.size() + caps_.auto_margins_on.size();
    }
    const bool row_ends = at % 80 == 79;
    const Kind next_kind = row_ends && caps_.last_column_waits_to_wrap ? Kind::waiting : Kind::at;
    const Erased next_erased = erased_at(erased, at, at + 1);
    auto written = [&](int pen_after, std::size_t total) {
      if (at + 1 == cells) {
        finish(Cursor{at, caps_.last_column_waits_to_wrap}, total);
      } else {
        relax(at + 1, next_kind, next_erased, pen_after, total);
      }
    };
    if (blank(cell)) return written(pen, cost + glyph);
    for (int pen_after = 0; pen_after < pen_count; ++pen_after) {
      const std::size_t change = pens_[static_cast<std::size_t>(pen)][static_cast<std::size_t>(pen_after)];
      if (change == none || !shows_pc_colour(caps_, foreground_of(pen_after), bold_of(pen_after), cell.attribute & 0x0F)) {
        continue;
      }
      written(pen_after, cost + change + glyph);
    }
  }

  const TerminalCapabilities& caps_;
  const DescribedTerminal& terminal_;
  std::vector<std::vector<std::size_t>> pens_;
  std::vector<std::size_t> cuf_, cub_, hpa_, ech_, cup_;
  const Grid* shown_ = nullptr;
  const Grid* wanted_ = nullptr;
  int final_cursor_ = -1;
  std::vector<std::size_t> costs_;
  std::size_t best_ = none;
};

struct Described {
  const char* name;
  DescribedTerminal (*terminal)();
};

class ReportPageBytes : public ::testing::TestWithParam<Described> {};

// Page 1, the flips to page 2 and back, then each page on a cleared screen.
TEST_P(ReportPageBytes, StayWithinTwoPercentOfTheFewestAndShowThePages) {
  const DescribedTerminal terminal = GetParam().terminal();
  SendingDisplay display(terminal.caps);
  TextScreen screen(display);
  testing::ScriptedKeys keys;
  keys.type_slowly("21Q");
  Keyboard keyboard(screen, keys);
  const DesignInputs inputs{1296, 20};
  EXPECT_EQ(show_screen_report(screen, keyboard, inputs, compute_design(inputs)), ReportOutcome::quit);
  ASSERT_EQ(display.sent.size(), 3u);  // page 1, page 2, page 1

  Emulator emulator;
  FewestBytes fewest(terminal);
  const Grid& page_1 = display.grids[0];
  const Grid& page_2 = display.grids[1];
  emulator.feed(display.sent[0]);
  expect_shows(emulator, terminal.caps, page_1, display.cursors[0], CursorMark::hidden, "page 1");

  auto check = [&](const std::string& what, const std::string& sent, const Grid& before, const Grid& after,
                   ScreenPosition cursor, std::size_t fixed) {
    const std::size_t bound = fixed + fewest.from(before, after, FewestBytes::start_of(emulator), cursor, CursorMark::hidden);
    emulator.feed(sent);
    expect_shows(emulator, terminal.caps, after, cursor, CursorMark::hidden, what);
    std::cout << GetParam().name << ": " << what << " " << sent.size() << " bytes, the fewest " << bound << " ("
              << std::fixed << std::setprecision(3) << static_cast<double>(sent.size()) / static_cast<double>(bound)
              << " x)\n";
    EXPECT_GE(sent.size(), bound) << what << ": fewer than the fewest, so the bound is wrong";
    EXPECT_LE(static_cast<double>(sent.size()), 1.02 * static_cast<double>(bound)) << what;
  };
  check("flip 1 to 2", display.sent[1], page_1, page_2, display.cursors[1], 0);
  check("flip 2 to 1", display.sent[2], page_2, page_1, display.cursors[2], 0);

  // On a cleared screen: what it was is unknown, so the pen is reset and the screen cleared first.
  Grid cleared;
  for (auto& row : cleared) row.fill(Cell{32, 7});
  const std::size_t clearing = terminal.caps.reset_attributes.size() + terminal.caps.clear_screen.size();
  for (int page = 0; page < 2; ++page) {
    display.output.forget_shown();
    const std::string sent = display.output.update(display.grids[page], display.cursors[page], CursorMark::hidden);
    emulator.feed(terminal.caps.reset_attributes + terminal.caps.clear_screen);  // where the bound starts
    check("page " + std::to_string(page + 1) + " on a cleared screen", sent, cleared, display.grids[page],
          display.cursors[page], clearing);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, ReportPageBytes,
    ::testing::Values(Described{"xterm-256color", [] { return recorded_terminal("xterm-256color"); }},
                      Described{"tmux-256color", [] { return recorded_terminal("tmux-256color"); }},
                      Described{"screen-256color", [] { return recorded_terminal("screen-256color"); }},
                      Described{"linux", [] { return recorded_terminal("linux"); }},
                      Described{"vt220", [] { return recorded_terminal("vt220"); }},
                      Described{"rxvt-unicode-256color", [] { return recorded_terminal("rxvt-unicode-256color"); }},
                      Described{"xterm.js", xterm_js}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::erase_if(name, [](char c) { return c == '-' || c == '.'; });
      return name;
    });

}  // namespace
}  // namespace vortanex::platform
