// What the display sends for the report pages of 1296 MHz and 20 elements, with the escape
// sequences of two recorded terminfo entries (tests/data/terminfo/recorded.src): the byte counts
// are held to their limits, and the bytes are replayed on a small terminal emulator, which must
// end up showing exactly the pages.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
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
#include "report/screen_report.hpp"

namespace vortanex::platform {
namespace {

TerminalCapabilities recorded_capabilities(const char* term) {
  setenv("TERMINFO", VORTANEX_RECORDED_TERMINFO, 1);  // the only directory searched
  setenv("TERM", term, 1);
  const int fd = ::open("/dev/null", O_RDWR);
  std::string error;
  EXPECT_TRUE(terminfo::load(fd, error)) << error;
  ::close(fd);
  return terminfo::display_capabilities();
}

// A terminal of 80 x 25 as xterm and the Linux console behave for the sequences the display may
// send: auto margins with the xenl glitch, cursor motions, erases, colours and bold. Anything
// else it is sent fails the test.
class Emulator {
 public:
  struct Shown {
    char32_t glyph = U' ';
    int colour = -1;  // the terminal colour of a bright or dark glyph; bold adds 8 to 0-7
  };

  void feed(const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size();) at = step(bytes, at);
  }

  const Shown& at(int row, int column) const { return cells_[static_cast<std::size_t>(row * 80 + column)]; }
  int row() const { return row_; }
  int column() const { return column_; }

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
    int colour = foreground_;
    if (bold_ && colour >= 0 && colour < 8) colour += 8;
    cells_[static_cast<std::size_t>(row_ * 80 + column_)] = Shown{glyph, colour};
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

// Every cell the grid shows, the emulator shows: the same glyph in the same colour, or a blank.
void expect_shows(const Emulator& emulator, const Grid& grid, ScreenPosition cursor, const std::string& what) {
  int differences = 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const Cell& wanted = grid[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const Emulator::Shown& shown = emulator.at(row, column);
      const bool blank = wanted.code == 32 || wanted.code == 0;
      const bool same = blank ? shown.glyph == U' '
                              : shown.glyph == unicode_of(wanted.code) &&
                                    shown.colour == terminal_colour_of(wanted.attribute & 0x0F);
      if (!same && ++differences <= 5) {
        ADD_FAILURE() << what << ": row " << row + 1 << " column " << column + 1 << " shows U+" << std::hex
                      << static_cast<std::uint32_t>(shown.glyph) << " in colour " << std::dec << shown.colour
                      << " for code " << int{wanted.code} << " attribute " << int{wanted.attribute};
      }
    }
  }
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

struct ByteLimits {
  const char* term;
  std::size_t flip_to_page_2;
  std::size_t page_1_on_a_cleared_screen;
};

class ReportPageBytes : public ::testing::TestWithParam<ByteLimits> {};

TEST_P(ReportPageBytes, StayWithinTheirLimitsAndShowThePages) {
  const ByteLimits& limits = GetParam();
  SendingDisplay display(recorded_capabilities(limits.term));
  TextScreen screen(display);
  testing::ScriptedKeys keys;
  keys.type_slowly("2Q");
  Keyboard keyboard(screen, keys);
  const DesignInputs inputs{1296, 20};
  EXPECT_EQ(show_screen_report(screen, keyboard, inputs, compute_design(inputs)), ReportOutcome::quit);
  ASSERT_EQ(display.sent.size(), 2u);  // page 1, then page 2

  Emulator terminal;
  terminal.feed(display.sent[0]);
  expect_shows(terminal, display.grids[0], display.cursors[0], "page 1");
  terminal.feed(display.sent[1]);
  expect_shows(terminal, display.grids[1], display.cursors[1], "the flip to page 2");

  display.output.forget_shown();
  const std::string cleared_draw = display.output.update(display.grids[0], display.cursors[0], CursorMark::hidden);
  terminal.feed(cleared_draw);
  expect_shows(terminal, display.grids[0], display.cursors[0], "page 1 on a cleared screen");

  std::cout << limits.term << ": flip to page 2 " << display.sent[1].size() << " bytes, page 1 on a cleared screen "
            << cleared_draw.size() << " bytes\n";
  EXPECT_LE(display.sent[1].size(), limits.flip_to_page_2);
  EXPECT_LE(cleared_draw.size(), limits.page_1_on_a_cleared_screen);
}

INSTANTIATE_TEST_SUITE_P(RecordedTerminals, ReportPageBytes,
                         ::testing::Values(ByteLimits{"xterm-256color", 980, 3150}, ByteLimits{"linux", 980, 3150}),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           std::erase(name, '-');
                           return name;
                         });

}  // namespace
}  // namespace vortanex::platform
