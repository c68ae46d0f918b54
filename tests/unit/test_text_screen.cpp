/*
 * Writes text, colours, frames and clears through a TextScreen and checks the grid, the cursor and
 * what a recording display was given. The screen's methods count rows and columns from 1, the
 * recorded display's grid from 0. Two rules run through the tests: a full row leaves the cursor
 * past its end until the next code comes, and a scroll moves rows 1 to 24 while row 25 stays. The
 * fixture's letters in column 1 make such a scroll visible.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/text_screen.hpp"
#include "fakes.hpp"

namespace vortanex {
namespace {

using testing::RecordingDisplay;
using testing::RecordingFatalConsole;
using testing::exit_status_of;

class TextScreenTest : public ::testing::Test {
 protected:
  // The codes of a row from `first` to `last` as a string.
  std::string row_text(int row, int first = 1, int last = screen_columns) const {
    return testing::row_codes(screen.grid(), row, first, last);
  }
  // Row 1 gets 'A', row 24 'X' and row 25 'Y', in column 1 only. The cursor ends at row 25, column
  // 2, so a test must call locate before it writes.
  void fill_rows_with_their_letter() {
    for (int row = 1; row <= screen_rows; ++row) {
      screen.locate(row, 1);
      screen.write_text(std::string(1, static_cast<char>('A' + row - 1)));
    }
  }
  ScreenPosition at(int row, int column) const { return {row, column}; }

  // Must stand before the screen, which is built on it: members are constructed in this order and
  // destroyed in reverse.
  RecordingDisplay display;
  TextScreen screen{display};
};

struct WriteCase {
  const char* name;
  int row, column;
  int length;
  bool with_line_end;
  ScreenPosition first_code;  // where the text's first code lands
  // Column 81 means the row is full and the move to the next row is still to come; locate itself
  // refuses that column.
  ScreenPosition cursor_after;
  bool scrolled;
};

class WriteRules : public TextScreenTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteRules, PlaceTheTextAndTheCursor) {
  const WriteCase& c = GetParam();
  fill_rows_with_their_letter();
  screen.locate(c.row, c.column);
  const std::string text(static_cast<std::size_t>(c.length), 'x');
  if (c.with_line_end) {
    screen.write_line(text);
  } else {
    screen.write_text(text);
  }
  EXPECT_EQ(screen.cursor_position(), c.cursor_after);
  if (c.length > 0) {
    EXPECT_EQ(screen.cell(c.first_code.row, c.first_code.column).code, 'x');
  }
  // Row 1 keeps its letter unless rows 1 to 24 scrolled; row 25 always keeps it.
  EXPECT_EQ(screen.cell(1, 1).code, c.scrolled ? 'B' : 'A');
  EXPECT_EQ(screen.cell(25, 1).code, 'Y');
}

// Text that does not fit in the rest of its row moves down whole: from column 75 six codes end in
// 80, but ten start at column 1 of the next row. Text longer than a row is split instead: 100
// codes from (3, 1) put 80 on row 3 and 20 on row 4, so the cursor ends at (4, 21).
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRules,
    ::testing::Values(
        WriteCase{"one_code_at_24_80_stays_past_the_end", 24, 80, 1, false, {24, 80}, {24, 81}, false},
        WriteCase{"one_code_at_25_80_stays_past_the_end", 25, 80, 1, false, {25, 80}, {25, 81}, false},
        WriteCase{"ten_codes_at_75_move_to_the_next_row", 10, 75, 10, false, {11, 1}, {11, 11}, false},
        WriteCase{"six_codes_at_75_end_in_80", 10, 75, 6, false, {10, 75}, {10, 81}, false},
        WriteCase{"full_row_at_23_with_line_end_goes_to_24", 23, 1, 80, true, {23, 1}, {24, 1}, false},
        WriteCase{"line_end_on_23", 23, 5, 0, true, {23, 5}, {24, 1}, false},
        WriteCase{"line_end_on_24_scrolls", 24, 5, 0, true, {24, 5}, {24, 1}, true},
        WriteCase{"line_end_on_25_scrolls_and_moves_up", 25, 5, 0, true, {25, 5}, {24, 1}, true},
        WriteCase{"long_text_at_column_1_wraps", 3, 1, 100, false, {3, 1}, {4, 21}, false},
        WriteCase{"empty_text_changes_nothing", 7, 9, 0, false, {7, 9}, {7, 9}, false}),
    [](const ::testing::TestParamInfo<WriteCase>& info) { return std::string(info.param.name); });

TEST_F(TextScreenTest, TheCodeAfterColumn80OfRow24Or25ScrollsAndLandsOn24) {
  for (int start_row : {24, 25}) {
    fill_rows_with_their_letter();
    screen.locate(start_row, 80);
    screen.write_text("p");
    screen.write_text("q");
    EXPECT_EQ(screen.cell(24, 1).code, 'q') << start_row;
    // From row 24 the 'p' moves up with its row to (23, 80). From row 25 it stays where it is, and
    // the blank end of row 24 moves up instead.
    EXPECT_EQ(screen.cell(23, 80).code, start_row == 24 ? 'p' : ' ') << start_row;
    EXPECT_EQ(screen.cell(25, 1).code, 'Y') << start_row;
    EXPECT_EQ(screen.cursor_position(), at(24, 2)) << start_row;
  }
}

TEST_F(TextScreenTest, The77CodeReferenceLineFollowsAFullRowWithoutScrolling) {
  screen.locate(23, 1);
  // The full row leaves the cursor at column 81, and the line end then goes down one row, not two.
  // A second step would scroll and take the 'a' row up to 22.
  screen.write_line(std::string(80, 'a'));
  screen.write_text(std::string(77, 'b'));
  EXPECT_EQ(row_text(23), std::string(80, 'a'));
  EXPECT_EQ(row_text(24), std::string(77, 'b') + "   ");
  EXPECT_EQ(screen.cursor_position(), at(24, 78));
}

TEST_F(TextScreenTest, ScrollBlanksRow24InTheCurrentColour) {
  screen.locate(24, 1);
  screen.write_text("z");
  // Set after the 'z' is written, so the blank row must take its colour from the moment of the
  // scroll.
  screen.set_colour(12);
  screen.write_line("");
  EXPECT_EQ(screen.cell(23, 1).code, 'z');
  EXPECT_EQ(screen.cell(24, 1), (Cell{32, 12}));
}

TEST_F(TextScreenTest, ClearsBlankTheirRowsInTheCurrentColourAndHomeTheCursor) {
  struct {
    void (TextScreen::*clear)();
    bool keeps_row_25;
  } clears[] = {{&TextScreen::clear_all, false},
                {&TextScreen::clear_view, false},
                {&TextScreen::clear_text_rows, true}};
  for (const auto& c : clears) {
    screen.set_colour(7);
    fill_rows_with_their_letter();
    // The letters were written in 7, so a cell in 12 was blanked by the clear and a 'Y' still in 7
    // was left alone.
    screen.set_colour(12);
    (screen.*c.clear)();
    EXPECT_EQ(screen.cell(1, 1), (Cell{32, 12}));
    EXPECT_EQ(screen.cell(24, 80), (Cell{32, 12}));
    EXPECT_EQ(screen.cell(25, 1), c.keeps_row_25 ? (Cell{'Y', 7}) : (Cell{32, 12}));
    EXPECT_EQ(screen.cursor_position(), at(1, 1));
  }
  screen.write_text("r");
  EXPECT_EQ(screen.cell(1, 1), (Cell{'r', 12}));
}

TEST_F(TextScreenTest, SetColourChangesOnlyTheForegroundAndLaterCells) {
  screen.write_text("a");
  screen.set_colour(14);
  screen.write_text("b");
  screen.set_colour(17);  // the blinking form of 1
  screen.write_text("c");
  EXPECT_EQ(screen.cell(1, 1).attribute, 7);
  EXPECT_EQ(screen.cell(1, 2).attribute, 14);
  // 17 is 16 + 1: the 16 turns into bit 7 of the attribute, which gives 0x80 + 1 = 0x81.
  EXPECT_EQ(screen.cell(1, 3).attribute, 0x81);
}

// The whole row is filled with the run code and its two ends are then overwritten, so an inner of
// 78 gives 80 codes.
std::string frame_row(char left, char run, char right, int inner) {
  std::string row(static_cast<std::size_t>(inner) + 2, run);
  row.front() = left;
  row.back() = right;
  return row;
}

TEST_F(TextScreenTest, DrawFrameDrawsTheBoxAndLeavesTheCursorAtTheBottomRightCorner) {
  const char tl = static_cast<char>(201), tr = static_cast<char>(187), bl = static_cast<char>(200),
             br = static_cast<char>(188), v = static_cast<char>(186), h = static_cast<char>(205);
  screen.locate(2, 40);
  screen.write_text("inside");
  screen.draw_frame(1, 3, 1, 80);
  EXPECT_EQ(row_text(1), frame_row(tl, h, tr, 78));
  EXPECT_EQ(row_text(2, 1, 1), std::string(1, v));
  EXPECT_EQ(row_text(2, 80, 80), std::string(1, v));
  EXPECT_EQ(row_text(2, 40, 45), "inside");  // the interior is not cleared
  EXPECT_EQ(row_text(3), frame_row(bl, h, br, 78));
  EXPECT_EQ(screen.cursor_position(), at(3, 80));

  screen.draw_frame(10, 11, 5, 6);  // no sides, no runs
  EXPECT_EQ(row_text(10, 5, 6), (std::string{tl, tr}));
  EXPECT_EQ(row_text(11, 5, 6), (std::string{bl, br}));
  EXPECT_EQ(screen.cursor_position(), at(11, 6));
}

TEST_F(TextScreenTest, AFrameToRow24Column80ScrollsNothing) {
  fill_rows_with_their_letter();
  screen.draw_frame(1, 24, 1, 80);
  EXPECT_EQ(screen.cursor_position(), at(24, 80));
  EXPECT_EQ(screen.cell(25, 1).code, 'Y');
  // The top left corner has replaced the 'A'. After a scroll this cell would hold the left side of
  // row 2, code 186.
  EXPECT_EQ(screen.cell(1, 1).code, 201);
}

TEST_F(TextScreenTest, PrintCentredStartsAtTheRoundedHalfEvenColumn) {
  // The columns follow 41 - length / 2, with a half rounded to the even column: 47 gives 17.5 and
  // so 18, while 49 gives 16.5 and so 16. An empty text gives 41.
  struct {
    int length, column;
  } cases[] = {{26, 28}, {47, 18}, {49, 16}, {52, 15}, {80, 1}, {1, 40}, {3, 40}, {5, 38}};
  for (const auto& c : cases) {
    screen.clear_all();
    screen.print_centred(8, std::string(static_cast<std::size_t>(c.length), '*'));
    EXPECT_EQ(screen.cell(8, c.column).code, '*') << c.length;
    if (c.column > 1) {
      EXPECT_EQ(screen.cell(8, c.column - 1).code, ' ') << c.length;
    }
  }
  screen.print_centred(9, "");
  EXPECT_EQ(screen.cursor_position(), at(9, 41));
}

TEST_F(TextScreenTest, ArgumentsOutOfRangeAreIllegalFunctionCalls) {
  const std::function<void(TextScreen&)> calls[] = {
      [](TextScreen& s) { s.locate(0, 1); },
      [](TextScreen& s) { s.locate(26, 1); },
      [](TextScreen& s) { s.locate(1, 81); },
      [](TextScreen& s) { s.locate(1, 0); },
      [](TextScreen& s) { s.set_colour(32); },
      [](TextScreen& s) { s.set_colour(-1); },
      [](TextScreen& s) { s.draw_frame(1, 3, 10, 10); },
      [](TextScreen& s) { s.print_centred(5, std::string(81, 'x')); },
  };
  for (const auto& call : calls) {
    // A new recorder for each call, so that the message of an earlier call cannot satisfy the
    // search.
    RecordingFatalConsole console;
    EXPECT_EQ(exit_status_of([&] { call(screen); }), 0);
    EXPECT_NE(console.output.find("Illegal function call"), std::string::npos);
  }
}

TEST_F(TextScreenTest, PresentShowsTheGridOnlyWhenSomethingChanged) {
  screen.write_text("a");
  screen.present();
  screen.present();
  EXPECT_EQ(display.show_count, 1);
  EXPECT_EQ(display.shown[0][0].code, 'a');
  EXPECT_EQ(display.cursor_shown, at(1, 2));
  // No cell changes here; a new cursor mark alone is enough for present to show the screen again.
  screen.set_cursor_mark(CursorMark::underline);
  screen.present();
  EXPECT_EQ(display.show_count, 2);
  EXPECT_EQ(display.mark_shown, CursorMark::underline);
}

TEST_F(TextScreenTest, TheBellShowsTheScreenFirstAndNeverTouchesTheGrid) {
  screen.write_text("a");
  const Grid before = screen.grid();
  // Nothing has called present yet, so the 'a' can reach the display only through bell.
  screen.bell();
  EXPECT_EQ(display.bells, 1);
  EXPECT_EQ(display.shown[0][0].code, 'a');
  EXPECT_EQ(screen.grid(), before);
}

}  // namespace
}  // namespace vortanex
