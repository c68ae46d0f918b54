#include <gtest/gtest.h>

#include <string>

#include "platform/vt/terminal_output.hpp"

namespace vortanex::platform {
namespace {

std::string token(std::string_view name, int number) {
  std::string text("<");
  text.append(name);
  text.append(std::to_string(number));
  return text;
}

// Capabilities that write readable tokens: <r,c> is a cursor motion (0-based), <fN> a colour.
TerminalCapabilities token_capabilities(int colours = 256) {
  TerminalCapabilities caps;
  caps.move_cursor = [](int row, int column) {
    return token("", row) + token(",", column).substr(1) + ">";
  };
  caps.set_foreground = [](int colour) { return token("f", colour) + ">"; };
  caps.set_cursor_style = [](int style) { return token("ss", style) + ">"; };
  caps.reset_cursor_style = "<se>";
  caps.clear_screen = "<clear>";
  caps.reset_attributes = "<sgr0>";
  caps.bold = "<bold>";
  caps.hide_cursor = "<civis>";
  caps.show_cursor = "<cnorm>";
  caps.very_visible_cursor = "<cvvis>";
  caps.bell = "<bel>";
  caps.colour_count = colours;
  return caps;
}

Grid blank_grid() {
  Grid grid;
  for (auto& row : grid) row.fill(Cell{32, 7});
  return grid;
}

void put(Grid& grid, int row, int column, std::string_view text, int colour) {
  for (char c : text) {
    grid[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
        Cell{static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(colour)};
    ++column;
  }
}

std::size_t occurrences(const std::string& haystack, const std::string& needle) {
  std::size_t count = 0;
  for (auto at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) ++count;
  return count;
}

TEST(TerminalOutput, FirstUpdateClearsAndSendsOnlyWhatIsNotBlank) {
  TerminalOutput output(token_capabilities());
  Grid grid = blank_grid();
  put(grid, 2, 6, "Hi", 11);
  grid[0][0] = Cell{201, 10};
  EXPECT_EQ(output.update(grid, {3, 1}, CursorMark::hidden),
            "<civis><sgr0><clear><f10>\xe2\x95\x94<1,5><f14>Hi");
}

TEST(TerminalOutput, SendsOnlyTheCellsThatChanged) {
  TerminalOutput output(token_capabilities());
  Grid grid = blank_grid();
  put(grid, 10, 5, "Required", 14);
  output.update(grid, {10, 13}, CursorMark::hidden);
  EXPECT_EQ(output.update(grid, {10, 13}, CursorMark::hidden), "");

  put(grid, 10, 46, "4", 14);  // the pen is still yellow: no colour change
  EXPECT_EQ(output.update(grid, {10, 47}, CursorMark::hidden), "<9,45>4");

  grid[9][4] = Cell{'r', 12};
  EXPECT_EQ(output.update(grid, {10, 47}, CursorMark::hidden), "<9,4><f9>r");

  // A blank looks the same whatever its colour: nothing to send.
  grid[0][79] = Cell{32, 12};
  EXPECT_EQ(output.update(grid, {10, 47}, CursorMark::hidden), "");
}

TEST(TerminalOutput, RewritesAShortGapRatherThanJumpingOverIt) {
  TerminalOutput output(token_capabilities());
  Grid grid = blank_grid();
  put(grid, 1, 1, "a b", 7);
  put(grid, 1, 10, "c", 7);  // eight blanks cost more than a jump
  put(grid, 1, 12, "d", 12);
  EXPECT_EQ(output.update(grid, {1, 1}, CursorMark::hidden),
            "<civis><sgr0><clear><f7>a b<0,9>c <f9>d");
  // An unchanged cell of another colour than the pen's is jumped over.
  put(grid, 1, 11, "C", 10);
  put(grid, 1, 13, "E", 7);
  EXPECT_EQ(output.update(grid, {1, 1}, CursorMark::hidden), "<0,10><f10>C<0,12><f7>E");
}

TEST(TerminalOutput, RedrawsEverythingAfterItForgetsWhatWasShown) {
  TerminalOutput output(token_capabilities());
  Grid grid = blank_grid();
  put(grid, 5, 1, "X", 10);
  put(grid, 25, 80, "Y", 12);
  const std::string first = output.update(grid, {1, 1}, CursorMark::hidden);
  output.forget_shown();
  const std::string again = output.update(grid, {1, 1}, CursorMark::hidden);
  EXPECT_EQ(occurrences(again, "<clear>"), 1u);
  EXPECT_NE(again.find("<4,0><f10>X"), std::string::npos) << again;
  EXPECT_NE(again.find("<24,79><f9>Y"), std::string::npos) << again;
  // The cursor is still hidden: only the cells come again.
  EXPECT_EQ("<civis>" + again, first);
}

TEST(TerminalOutput, EightColourTerminalsShowBrightColoursInBold) {
  TerminalOutput output(token_capabilities(8));
  Grid grid = blank_grid();
  put(grid, 1, 1, "R", 12);  // light red
  put(grid, 1, 2, "Y", 14);  // yellow: still bold, only the colour changes
  put(grid, 1, 3, "r", 4);   // red: only sgr0 ends bold
  put(grid, 1, 5, "Y", 14);
  put(grid, 1, 6, "y", 6);   // brown, the colour yellow is in bold
  EXPECT_EQ(output.update(grid, {1, 1}, CursorMark::hidden),
            "<civis><sgr0><clear><bold><f1>R<f3>Y<sgr0><f1>r <bold><f3>Y<sgr0><f3>y");
}

// Capabilities of a terminal with relative moves and erases, as readable tokens.
TerminalCapabilities moving_capabilities() {
  TerminalCapabilities caps = token_capabilities();
  caps.move_to_column = [](int column) { return token("h", column) + ">"; };
  caps.move_right = [](int count) { return token("r", count) + ">"; };
  caps.erase_characters = [](int count) { return token("x", count) + ">"; };
  caps.carriage_return = std::string(1, '\r');
  caps.move_down_one = std::string(1, '\n');
  caps.erase_to_line_end = "<el>";
  caps.last_column_waits_to_wrap = true;
  return caps;
}

TEST(TerminalOutput, TakesTheShortestMoveTheTerminalHas) {
  TerminalOutput output(moving_capabilities());
  output.set_terminal_size(25, 80);
  Grid grid = blank_grid();
  put(grid, 1, 1, "a", 7);
  put(grid, 1, 30, "b", 7);    // a long jump along the row: cuf rather than cup
  put(grid, 2, 3, "c", 7);     // the next row: CR, LF and two blanks written again
  put(grid, 3, 80, "d", 7);    // LF and cuf to the last column; the next glyph wraps by itself
  put(grid, 4, 1, "e", 7);
  put(grid, 25, 1, "f", 7);    // far down: cup
  EXPECT_EQ(output.update(grid, {25, 2}, CursorMark::hidden),
            "<civis><sgr0><clear><f7>a<r28>b\r\n  c\n<r76>de<24,0>f");
  // A size that is only a guess: after the last column the cursor is not trusted to wrap.
  TerminalOutput guessed(moving_capabilities());
  guessed.set_terminal_size(25, 80, false);
  Grid edge = blank_grid();
  put(edge, 1, 80, "d", 7);
  put(edge, 2, 1, "e", 7);
  EXPECT_EQ(guessed.update(edge, {2, 2}, CursorMark::hidden), "<civis><sgr0><clear><r79><f7>d<1,0>e");
  // Without the relative moves only cup is left.
  TerminalOutput plain(token_capabilities());
  EXPECT_EQ(plain.update(grid, {25, 2}, CursorMark::hidden),
            "<civis><sgr0><clear><f7>a<0,29>b<1,2>c<2,79>d<3,0>e<24,0>f");
}

TEST(TerminalOutput, ErasesRunsOfBlanksWhereThatIsShorter) {
  TerminalOutput output(moving_capabilities());
  output.set_terminal_size(25, 80);
  Grid grid = blank_grid();
  put(grid, 1, 1, "one two three", 7);
  put(grid, 2, 1, "a line with a word in the middle", 7);
  put(grid, 3, 30, "a long line to the end of the row", 7);
  output.update(grid, {1, 1}, CursorMark::hidden);

  Grid next = blank_grid();
  put(next, 1, 1, "one     three", 7);  // three blanks: shorter written than erased
  put(next, 2, 1, "a line", 7);
  put(next, 2, 27, "middle", 7);        // the run between is erased and the cursor stays
  EXPECT_EQ(output.update(next, {1, 1}, CursorMark::hidden), "<0,4>   \n<x18>\n<r22><el>");
}

// Without ech, a run of blanks that ends short of the row's end: el, and what stands after the run
// written again, where that is shorter than the blanks (the frame's right edge on a report page).
TEST(TerminalOutput, ErasesToTheRowsEndAndWritesWhatFollowsAgainWhereThatIsShorter) {
  TerminalCapabilities caps = moving_capabilities();
  caps.erase_characters = nullptr;
  TerminalOutput output(caps);
  output.set_terminal_size(25, 80);
  Grid grid = blank_grid();
  for (int row : {3, 4}) {
    put(grid, row, 1, "|", 7);
    put(grid, row, 80, "|", 7);
  }
  put(grid, 3, 9, std::string(60, 'x'), 7);
  put(grid, 4, 9, "xx", 7);
  output.update(grid, {1, 1}, CursorMark::hidden);

  Grid next = grid;
  put(next, 3, 9, std::string(60, ' '), 7);  // sixty blanks, then the frame: erased and redrawn
  put(next, 4, 9, "  ", 7);                  // two blanks: written
  EXPECT_EQ(output.update(next, {1, 1}, CursorMark::hidden), "<2,8><el><r71>|<3,8>  ");
}

TEST(TerminalOutput, CursorMarksAndTheirHandBack) {
  TerminalOutput output(token_capabilities());
  const Grid grid = blank_grid();
  output.update(grid, {10, 46}, CursorMark::hidden);
  EXPECT_EQ(output.update(grid, {10, 46}, CursorMark::underline), "<9,45><cnorm><ss3>");
  EXPECT_EQ(output.update(grid, {10, 47}, CursorMark::half_block), " <cnorm><ss1>");
  EXPECT_EQ(output.update(grid, {10, 47}, CursorMark::hidden), "<civis>");
  // A hidden cursor is not moved; column 81 (past the last column) shows it in column 80.
  EXPECT_EQ(output.update(grid, {24, 81}, CursorMark::hidden), "");
  EXPECT_EQ(output.update(grid, {24, 81}, CursorMark::underline), "<23,79><cnorm><ss3>");
  EXPECT_EQ(output.hand_back(ScreenPosition{24, 81}), "<sgr0><23,79><se><cnorm>");
}

TEST(TerminalOutput, WithoutCursorStylesHalfBlockIsTheVeryVisibleCursor) {
  TerminalCapabilities caps = token_capabilities();
  caps.set_cursor_style = nullptr;
  caps.reset_cursor_style.clear();
  TerminalOutput output(caps);
  const Grid grid = blank_grid();
  output.update(grid, {1, 1}, CursorMark::hidden);
  EXPECT_EQ(output.update(grid, {1, 1}, CursorMark::half_block), "<cvvis>");
  EXPECT_EQ(output.update(grid, {1, 1}, CursorMark::underline), "<cnorm>");
  EXPECT_EQ(output.hand_back(std::nullopt), "<sgr0><cnorm>");
}

TEST(TerminalOutput, BottomRightCellOfAnExactSizeTerminalDoesNotScrollIt) {
  TerminalCapabilities caps = token_capabilities();
  caps.last_column_wraps_at_once = true;
  caps.auto_margins_off = "<rmam>";
  caps.auto_margins_on = "<smam>";
  Grid grid = blank_grid();
  put(grid, 25, 80, "Z", 7);
  TerminalOutput output(caps);
  output.set_terminal_size(25, 80);
  EXPECT_NE(output.update(grid, {1, 1}, CursorMark::hidden).find("<24,79><f7><rmam>Z<smam>"), std::string::npos);
  // A frame cut short between the two must not leave auto margins off.
  EXPECT_EQ(output.hand_back_sequence(), "<sgr0><smam><cnorm>");
  EXPECT_EQ(output.hand_back(std::nullopt), "<sgr0><smam><cnorm>");

  caps.auto_margins_off.clear();
  TerminalOutput without_margin_control(caps);
  without_margin_control.set_terminal_size(25, 80);
  EXPECT_EQ(without_margin_control.update(grid, {1, 1}, CursorMark::hidden).find('Z'), std::string::npos);

  TerminalOutput larger_terminal(caps);
  larger_terminal.set_terminal_size(30, 100);
  EXPECT_NE(larger_terminal.update(grid, {1, 1}, CursorMark::hidden).find("<24,79><f7>Z"), std::string::npos);
}

TEST(TerminalOutput, MessageScreenIsFollowedByAFullRedraw) {
  TerminalOutput output(token_capabilities());
  Grid grid = blank_grid();
  put(grid, 3, 3, "Q", 7);
  output.update(grid, {1, 1}, CursorMark::hidden);
  EXPECT_EQ(output.message_screen("too small"), "<sgr0><clear>too small");
  EXPECT_EQ(output.update(grid, {1, 1}, CursorMark::hidden), "<sgr0><clear><2,2><f7>Q");
}

TEST(TerminalOutput, CodeZeroShowsAsABlankAndGlyphsGoAsUtf8) {
  TerminalOutput output(token_capabilities());
  Grid grid = blank_grid();
  grid[0][0] = Cell{0, 7};
  grid[0][1] = Cell{1, 7};
  grid[0][2] = Cell{255, 7};
  EXPECT_EQ(output.update(grid, {1, 1}, CursorMark::hidden),
            "<civis><sgr0><clear> <f7>\u263A\u00A0");
}

TEST(ColourMapping, EachPcColourGoesToTheTerminalColourOfTheSameName) {
  // PC: 1 blue, 4 red; ANSI: 1 red, 4 blue.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminal_colour_of(pc), expected[pc]) << "PC colour " << pc;
}

}  // namespace
}  // namespace vortanex::platform
