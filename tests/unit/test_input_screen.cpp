/*
 * Plays typed answers into the title screen and its three questions, then reads back the screen
 * cells, the cursor and the returned values. Answers are queued before the question is asked,
 * because the question reads until it has an acceptable one. Checking that the script is exhausted
 * afterwards proves that each refused answer was read and asked again. Rows and columns count from
 * 1, and the typed text starts in column 46 of the prompt row.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/input_screen.hpp"
#include "app/program.hpp"
#include "fakes.hpp"

namespace vortanex {
namespace {

using testing::ScriptedKeys;

class InputScreenTest : public ::testing::Test, protected testing::ConsoleRig {
 protected:
  // Queues the characters one key at a time and ends with code 13, the Enter key. Call it before
  // the question, which otherwise finds no keys to read.
  void answer(const std::string& line) {
    for (char c : line) keys.press(ScriptedKeys::character(static_cast<std::uint8_t>(c)));
    keys.press(ScriptedKeys::character(13));
  }
  std::string row_text(int row, int first = 1, int last = screen_columns) const {
    return testing::row_codes(screen.grid(), row, first, last);
  }
  // The foreground colour of every cell from `first` to `last` when they all share one; -1 if not.
  int colour_of(int row, int first, int last) const {
    // The first cell sets the colour the others must match, so the result is that colour or -1 for
    // a mixed range.
    const int colour = screen.cell(row, first).attribute;
    for (int column = first; column <= last; ++column) {
      if (screen.cell(row, column).attribute != colour) return -1;
    }
    return colour;
  }
};

TEST_F(InputScreenTest, TheTitleScreenHasItsRowsAndColours) {
  // The text and colour left here must not survive as text: row 9 has to come out blank, yet still
  // in colour 12.
  screen.set_colour(12);
  screen.write_text("left over");
  show_title_screen(screen);
  EXPECT_EQ(screen.cell(1, 1), (Cell{201, 10}));
  EXPECT_EQ(screen.cell(5, 80), (Cell{188, 10}));
  EXPECT_EQ(screen.cell(3, 80), (Cell{186, 10}));
  EXPECT_EQ(row_text(2, 6, 73), "Design program for Loop Yagi's operating between 130 MHz and 2.5 GHz");
  EXPECT_EQ(colour_of(2, 6, 73), 11);
  EXPECT_EQ(row_text(2, 74, 79), "      ");
  const std::string credits = row_text(4, 10, 69);
  EXPECT_NE(credits.find("Vortanex developers"), std::string::npos);
  EXPECT_NE(credits.back(), ' ');  // 60 characters from column 10
  EXPECT_EQ(colour_of(4, 10, 69), 11);
  EXPECT_EQ(row_text(23), "Helpful notes on construction techniques can be found in the RSGB VHF/UHF manual");
  EXPECT_EQ(row_text(24), "and the ARRL handbook under LOOP YAGI's or Amateur Radio magazine April 1992.   ");
  EXPECT_EQ(colour_of(23, 1, 80), 12);
  EXPECT_EQ(row_text(9), std::string(80, ' '));
  EXPECT_EQ(screen.cell(9, 40).attribute, 12);  // cleared in the colour current before the title
  EXPECT_EQ(screen.cursor_position(), (ScreenPosition{24, 78}));
}

TEST_F(InputScreenTest, TheFrequencyQuestionShowsItsHintAndPrompt) {
  show_title_screen(screen);
  answer("1296");
  ASSERT_EQ(ask_frequency(screen, keyboard), 1296.0);
  EXPECT_EQ(row_text(11, 5, 43), "Range 130 MHz - 2500 MHz or (Q) to Quit");
  EXPECT_EQ(colour_of(11, 5, 43), 13);
  EXPECT_EQ(row_text(10, 5, 49), "Required frequency of operation in MHz ? 1296");
  EXPECT_EQ(colour_of(10, 5, 49), 14);
  EXPECT_EQ(screen.cursor_position(), (ScreenPosition{11, 1}));
}

TEST_F(InputScreenTest, FrequenciesOutsideTheRangeAreAskedAgain) {
  show_title_screen(screen);
  // The seven refusals are queued together, followed by one valid answer. They include values just
  // past both limits, a negative number, an empty line and words that begin with q but are not the
  // single letter.
  for (const char* rejected : {"129.99999", "2500.0001", "0", "quit", "", "-1300", "Qq"}) answer(rejected);
  answer("130");
  EXPECT_EQ(ask_frequency(screen, keyboard), 130.0);
  EXPECT_TRUE(keys.exhausted());

  show_title_screen(screen);
  answer("2500");
  EXPECT_EQ(ask_frequency(screen, keyboard), 2500.0);
  answer("435.25");
  EXPECT_EQ(ask_frequency(screen, keyboard), 435.25);
}

TEST_F(InputScreenTest, ARetryBlanksOnlyColumns5To56OfThePromptRow) {
  show_title_screen(screen);
  answer("12345678901234567890");  // columns 46 to 65; rejected
  answer("1296");
  ASSERT_EQ(ask_frequency(screen, keyboard), 1296.0);
  // The refused 20 digits fill columns 46 to 65. Blanking up to column 56 removes the first 11 and
  // leaves "234567890" in 57 to 65; the new answer covers 46 to 49, so 7 blanks remain between
  // them.
  EXPECT_EQ(row_text(10, 46, 65), "1296" + std::string(7, ' ') + "234567890");
  EXPECT_EQ(colour_of(10, 57, 65), 14);
}

TEST_F(InputScreenTest, QInEitherCaseQuitsAtTheFrequencyQuestion) {
  for (const char* quit : {"q", "Q", "  q  "}) {
    answer(quit);
    EXPECT_EQ(run_program(screen, keyboard, printer), 0) << quit;
    EXPECT_EQ(row_text(10, 46, 45 + static_cast<int>(std::string(quit).size())), quit)
        << "the answer stays on the screen";
    EXPECT_TRUE(keys.exhausted());
  }
}

TEST_F(InputScreenTest, TheElementCountIsTheFloorOfTheAnswerInRange) {
  struct {
    const char* typed;
    double count;  // 0: asked again
  } cases[] = {{"5.9", 0}, {"100", 0}, {"-0", 0}, {"", 0}, {"q", 0}, {"6", 6}, {"99.9", 99}, {"20", 20}, {"6.9", 6}};
  for (const auto& c : cases) {
    show_title_screen(screen);
    answer(c.typed);
    // A second answer stands ready for the refused cases. When the first one is accepted, this one
    // stays unread.
    answer("50");
    EXPECT_EQ(ask_element_count(screen, keyboard), c.count == 0 ? 50 : c.count) << c.typed;
    if (c.count != 0) {
      EXPECT_FALSE(keys.exhausted());
      // Drains the unread "50" and its Enter; left in the script, they would answer the question
      // of the next case.
      keys.discard_waiting_keys();
      while (!keys.exhausted()) keys.wait_for_key(std::nullopt), keys.discard_waiting_keys();
    }
  }
  show_title_screen(screen);
  answer("20");
  ask_element_count(screen, keyboard);
  EXPECT_EQ(row_text(14, 5, 25), "Range 6 - 99 elements");
  EXPECT_EQ(row_text(13, 5, 47), "How many elements are required in total? 20");
}

TEST_F(InputScreenTest, TheDestinationIsSOrPInEitherCase) {
  struct {
    const char* typed;
    ReportDestination destination;
  } cases[] = {{"s", ReportDestination::screen}, {"S", ReportDestination::screen},
               {"p", ReportDestination::printer}, {" P ", ReportDestination::printer}};
  for (const auto& c : cases) {
    show_title_screen(screen);
    answer("screen");
    answer("SP");
    answer("q");
    answer(c.typed);
    EXPECT_EQ(ask_destination(screen, keyboard), c.destination) << c.typed;
    EXPECT_TRUE(keys.exhausted());
  }
  // The screen still shows the last case, " P ", so the typed blank is in column 46 and the letter
  // in column 47.
  EXPECT_EQ(row_text(17, 5, 37), "(S) for screen or (P) for printer");
  EXPECT_EQ(row_text(16, 5, 47), "Where do you want output to go         ?  P");
}

TEST_F(InputScreenTest, TheDestinationRetryBlanksColumns5To67) {
  show_title_screen(screen);
  answer(std::string(30, 'x'));  // columns 46 to 75
  answer("s");
  ask_destination(screen, keyboard);
  // Of the 30 refused characters in columns 46 to 75, those up to column 67 are blanked. The "s"
  // takes column 46, 21 blanks follow, and 8 characters stay in 68 to 75.
  EXPECT_EQ(row_text(16, 46, 75), "s" + std::string(21, ' ') + std::string(8, 'x'));
}

}  // namespace
}  // namespace vortanex
