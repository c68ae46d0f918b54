/*
 * Tests line input and key polling by feeding scripted keys to a keyboard that edits on a text
 * screen, with a recording display behind it. Keys arrive either singly or as a group that is
 * waiting all at once, and both ways must lead to the same screen. A script without Enter runs dry
 * inside read_line and throws, which lets a test look at the state while the next key is awaited.
 * With Enter, the tests check the returned answer and the cursor row. The later tests cover
 * refused lines, breaking off and the texts poll_key gives for single keys.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "console/keyboard.hpp"
#include "fakes.hpp"

namespace vortanex {
namespace {

using testing::RecordingDisplay;
using testing::RecordingFatalConsole;
using testing::ScriptedKeys;
using testing::exit_status_of;

// These 39 characters, its final blank included, run from column 5 to 43. The "?" and a blank
// follow in 44 and 45, so the answer starts in column 46, the base of the column numbers in these
// tests.
const Text frequency_prompt = "Required frequency of operation in MHz ";

// Keys written as text with named keys in angle brackets: "12<Right>3".
std::vector<KeyPress> keys_of(const std::string& script) {
  // Each value holds a character code and a scan code. Keys without a character have 0 first and
  // are told apart by the scan code; the separate cursor block has 224 first instead.
  static const std::map<std::string, KeyPress> named = {
      {"Enter", {13, 0}},     {"BS", {8, 0}},          {"Tab", {9, 0}},        {"Esc", {27, 0}},
      {"CtrlC", {3, 0}},      {"CtrlE", {5, 0}},       {"CtrlB", {2, 0}},      {"CtrlF", {6, 0}},
      {"CtrlU", {21, 0}},     {"CtrlK", {11, 0}},      {"CtrlN", {14, 0}},     {"CtrlR", {18, 0}},
      {"CtrlJ", {10, 0}},     {"CtrlT", {20, 0}},      {"CtrlG", {7, 0}},      {"CtrlA", {1, 0}},
      {"CtrlRBracket", {29, 0}}, {"CtrlBackslash", {28, 0}},
      {"Left", {0, 75}},      {"Right", {0, 77}},      {"Home", {0, 71}},      {"End", {0, 79}},
      {"Ins", {0, 82}},       {"Del", {0, 83}},        {"Up", {0, 72}},        {"Down", {0, 80}},
      {"PgUp", {0, 73}},      {"F1", {0, 59}},         {"F12", {0, 134}},      {"ShiftTab", {0, 15}},
      {"CtrlLeft", {0, 115}}, {"CtrlRight", {0, 116}}, {"CtrlEnd", {0, 117}},  {"AltQ", {0, 16}},
      {"AltHome", {0, 151}},  {"CtrlBreak", {0, 0}},   {"Mark253", {253, 0}},  {"Alpha224", {224, 0}},
      // The separate cursor block of an enhanced keyboard: character code 224 and the scan code.
      {"GreyLeft", {224, 75}}, {"GreyHome", {224, 71}}, {"GreyDel", {224, 83}}, {"GreyUp", {224, 72}},
  };
  std::vector<KeyPress> keys;
  for (std::size_t i = 0; i < script.size(); ++i) {
    // An opening bracket always starts a key name here, so a script cannot type "<" as text. A
    // name that is not in the table makes at() throw.
    if (script[i] == '<') {
      const std::size_t close = script.find('>', i);
      keys.push_back(named.at(script.substr(i + 1, close - i - 1)));
      // The loop's own increment then steps past the closing bracket.
      i = close;
    } else {
      keys.push_back(ScriptedKeys::character(static_cast<std::uint8_t>(script[i])));
    }
  }
  return keys;
}

class LineInputTest : public ::testing::Test {
 protected:
  // Each key is a separate arrival, so the keyboard handles them one after another.
  void type_slowly(const std::string& script) {
    for (KeyPress key : keys_of(script)) keys.press(key);
  }
  // The whole script arrives as one group, as if typed before the program asked.
  void type_ahead(const std::string& script) { keys.type_group(keys_of(script)); }

  // Runs the frequency question's read_line at (row, 5) with the keys so far; true when it
  // returned (Enter), false when it was still waiting for a key after the last one.
  bool ask_at(int row) {
    // The prompt is written from the cursor, so the row given here and column 5 decide where
    // everything else lands. Use this with keys queued beforehand.
    screen.locate(row, 5);
    try {
      answer = keyboard.read_line(frequency_prompt);
      return true;
    } catch (const ScriptExhausted&) {
      return false;
    }
  }

  // Reads what was last sent to the display. A change made on the screen but not yet shown does
  // not appear here, whereas row_of_screen reads the screen's own cells.
  std::string shown(int row, int first, int last) const {
    return testing::row_codes(display.shown, row, first, last);
  }
  std::string row_of_screen(int row, int first = 1, int last = screen_columns) const {
    return testing::row_codes(screen.grid(), row, first, last);
  }

  using ScriptExhausted = ScriptedKeys::ScriptExhausted;
  // The order of these members matters: the screen is built on the display, and the keyboard on
  // the screen and the keys. Members are initialised in the order they are declared.
  RecordingDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  Keyboard keyboard{screen, keys};
  Text answer;
};

TEST_F(LineInputTest, ThePromptTakesColumns5To45AndTheTextStartsIn46) {
  type_slowly("7");
  EXPECT_FALSE(ask_at(10));
  EXPECT_EQ(shown(10, 5, 47), frequency_prompt + "? 7 ");
  EXPECT_EQ(display.shown[9][43].code, '?');  // column 44
  EXPECT_EQ(display.cursor_shown, (ScreenPosition{10, 47}));
  EXPECT_EQ(display.mark_shown, CursorMark::underline);
}

// One editing script with the state expected while the next key is awaited, plus the answer once
// Enter follows. The same row serves two tests, so the keys must not contain Enter themselves.
struct EditCase {
  const char* name;
  const char* keys;           // typed one at a time
  const char* shown_text;     // what the row shows from column 46 (then blanks)
  int cursor_column;          // where the cursor waits for the next key
  CursorMark mark;
  int bells;
  const char* answer;         // after Enter
};

// The fixture already derives from the test base class, so the parameter comes in through
// WithParamInterface; TestWithParam would bring in a second base.
class Editing : public LineInputTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(Editing, KeysChangeBufferScreenAndCursor) {
  const EditCase& c = GetParam();
  type_slowly(c.keys);
  // There is no Enter in the script, so a return from read_line would mean that some key ended the
  // line by mistake.
  ASSERT_FALSE(ask_at(10));
  // The text, then blanks to the end of the row.
  std::string expected_row = std::string(c.shown_text) + std::string(screen_columns, ' ');
  // Cuts the padded text to the 35 cells from column 46 to 80, so leftovers of deleted characters
  // anywhere in the row fail the comparison.
  expected_row.resize(screen_columns - 45);
  EXPECT_EQ(shown(10, 46, screen_columns), expected_row);
  EXPECT_EQ(display.cursor_shown, (ScreenPosition{10, c.cursor_column}));
  EXPECT_EQ(display.mark_shown, c.mark);
  EXPECT_EQ(display.bells, c.bells);
}

// The cursor shape tells the mode: an underline while typing overwrites, a half block while it
// inserts.
const CursorMark under = CursorMark::underline;
const CursorMark half = CursorMark::half_block;

// The cursor column is 46 plus the position in the text. Tab fills up to the next multiple of 8:
// from position 3 it puts 5 blanks, and the "x" after it leaves the cursor at 46 + 9 = 55. In
// overwrite mode those blanks replace text; in insert mode they push it right. The shown text and
// the answer can differ, because the answer loses its outer blanks: "12 " on the screen returns
// "12".
INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(
        EditCase{"plain_text", "435.5", "435.5", 51, under, 0, "435.5"},
        EditCase{"overwrite_in_the_middle", "abc<Home>XY", "XYc", 48, under, 0, "XYc"},
        EditCase{"insert_after_ins", "abc<Home><Ins>XY", "XYabc", 48, half, 0, "XYabc"},
        EditCase{"left_ends_insert_mode", "abc<End><Ins><Left>Z", "abZ", 49, under, 0, "abZ"},
        EditCase{"ctrl_r_switches_like_ins", "ab<Home><CtrlR>X", "Xab", 47, half, 0, "Xab"},
        EditCase{"backspace_keeps_insert_mode", "ab<Ins><BS>", "a", 47, half, 0, "a"},
        EditCase{"tab_keeps_insert_mode", "ab<Home><Ins><Tab>", "        ab", 54, half, 0, "ab"},
        EditCase{"right_at_the_end_adds_a_blank", "12<Right>3", "12 3", 50, under, 0, "12 3"},
        EditCase{"right_at_the_end_then_enter", "12<Right>", "12 ", 49, under, 0, "12"},
        EditCase{"backspace_at_position_0_deletes_the_first", "abc<Home><BS>", "bc", 46, under, 0, "bc"},
        EditCase{"backspace_in_the_middle", "abc<Left><BS>", "ac", 47, under, 0, "ac"},
        EditCase{"backspace_on_empty_does_nothing", "<BS>", "", 46, under, 0, ""},
        EditCase{"del_at_the_end_does_nothing", "abc<Del>", "abc", 49, under, 0, "abc"},
        EditCase{"del_at_the_start", "abc<Home><Del>", "bc", 46, under, 0, "bc"},
        EditCase{"esc_empties_and_blanks", "abc<Esc>", "", 46, under, 0, ""},
        EditCase{"ctrl_u_empties_and_ends_insert", "abc<Ins><CtrlU>", "", 46, under, 0, ""},
        EditCase{"ctrl_e_removes_to_the_end", "abcdef<Left><Left><Left><CtrlE>", "abc", 49, under, 0, "abc"},
        EditCase{"ctrl_end_removes_to_the_end", "abcdef<Home><CtrlEnd>", "", 46, under, 0, ""},
        EditCase{"tab_at_3_puts_5_blanks", "abc<Tab>x", "abc     x", 55, under, 0, "abc     x"},
        EditCase{"tab_at_8_puts_8_blanks", "abcdefgh<Tab>x", "abcdefgh        x", 63, under, 0, "abcdefgh        x"},
        EditCase{"tab_overwrites_in_overwrite_mode", "abcdefgh<Home><Tab>", "        ", 54, under, 0, ""},
        EditCase{"ctrl_left_to_the_word_before", "one two<CtrlLeft>X", "one Xwo", 51, under, 0, "one Xwo"},
        EditCase{"ctrl_b_skips_separators_first", "one; two  <CtrlB><CtrlB>X", "Xne; two  ", 47, under, 0, "Xne; two"},
        EditCase{"ctrl_right_to_the_next_word", "one two<Home><CtrlRight>X", "one Xwo", 51, under, 0, "one Xwo"},
        EditCase{"ctrl_f_stops_at_the_end", "ab<Home><CtrlF><CtrlF>X", "abX", 49, under, 0, "abX"},
        EditCase{"ctrl_k_and_ctrl_n_go_home_and_end", "abc<CtrlK>X<CtrlN>Y", "XbcY", 50, under, 0, "XbcY"},
        EditCase{"ctrl_rbracket_and_backslash_move", "abc<CtrlRBracket>X<CtrlBackslash>Y", "abX Y", 51, under, 0, "abX Y"},
        EditCase{"up_down_pgup_ring_the_bell", "a<Up><Down><PgUp>", "a", 47, under, 3, "a"},
        EditCase{"refused_keys_ring_the_bell", "a<CtrlG><ShiftTab><AltQ>", "a", 47, under, 3, "a"},
        EditCase{"function_keys_do_nothing", "a<F1><F12><AltHome>", "a", 47, under, 0, "a"},
        EditCase{"ctrl_t_changes_nothing", "a<Ins><CtrlT>", "a", 47, half, 0, "a"},
        EditCase{"ctrl_j_does_nothing_but_ends_insert", "a<Ins><CtrlJ>", "a", 47, under, 0, "a"},
        EditCase{"ctrl_a_is_a_text_key", "a<CtrlA>", "a\x01", 48, under, 0, "a\x01"},
        EditCase{"codes_253_and_224_cannot_be_typed", "a<Mark253><Alpha224>b", "ab", 48, under, 0, "ab"},
        EditCase{"cursor_block_keys_with_code_224", "abc<GreyLeft><GreyDel>X<GreyHome>Y<GreyUp>", "YbX", 47, under, 1, "YbX"}),
    [](const ::testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// Runs over the same table although it stands below it, since an instantiation applies to all
// tests of its suite. Whatever position the cursor had in the text, Enter leaves it at the start
// of row 11 and hides it.
TEST_P(Editing, EnterReturnsTheAnswerByTheFieldRule) {
  const EditCase& c = GetParam();
  type_slowly(std::string(c.keys) + "<Enter>");
  ASSERT_TRUE(ask_at(10));
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(screen.cursor_position(), (ScreenPosition{11, 1}));
  EXPECT_EQ(screen.cursor_mark(), CursorMark::hidden);
}

TEST_F(LineInputTest, TheModeIsOverwriteAgainAfterEachMovingKey) {
  for (const char* key : {"<Home>", "<End>", "<Left>", "<Right>", "<Esc>", "<CtrlE>", "<CtrlB>", "<CtrlF>"}) {
    // New keys and a new keyboard for each moving key keep one script from running into the next,
    // while the screen and display are shared. Insert mode is switched on first, so the underline
    // afterwards can be put down to the key under test.
    ScriptedKeys fresh;
    Keyboard board{screen, fresh};
    for (KeyPress k : keys_of(std::string("ab<Ins>") + key)) fresh.press(k);
    screen.locate(10, 5);
    EXPECT_THROW(board.read_line(frequency_prompt), ScriptExhausted);
    EXPECT_EQ(display.mark_shown, CursorMark::underline) << key;
  }
}

TEST_F(LineInputTest, TypedAheadKeysGoInAsGroupsWithOneScreenUpdate) {
  type_ahead("12345678901234567890");  // 20 codes waiting at once
  EXPECT_FALSE(ask_at(10));
  EXPECT_EQ(shown(10, 46, 65), "12345678901234567890");
  EXPECT_EQ(display.show_count, 2);  // before the first key, then once for all of them
}

TEST_F(LineInputTest, TheBufferHoldsAtMost255Codes) {
  // The 250 codes and the 5 after them are two groups, so the second one is checked against what
  // the buffer already holds. The single "g" then finds 255 codes and rings the bell once.
  type_ahead(std::string(250, 'a'));
  type_ahead("bcdef");  // 255: accepted
  type_slowly("g");      // 256th: refused
  type_slowly("<Enter>");
  ASSERT_TRUE(ask_at(1));
  EXPECT_EQ(display.bells, 1);
  EXPECT_EQ(answer, std::string(250, 'a') + "bcdef");
}

TEST_F(LineInputTest, AGroupThatWouldPass255IsRefusedWhole) {
  type_ahead(std::string(250, 'a'));
  type_ahead("bcdefgh");  // 257: none of it is taken
  // The refused group left the buffer at 250, not at 255, and Tab is refused whole in the same
  // way. Each refusal rings the bell once, and the single "z" still fits as code 251.
  type_slowly("<Tab>");   // at 250, 6 blanks would make 256
  type_slowly("z<Enter>");
  ASSERT_TRUE(ask_at(1));
  EXPECT_EQ(display.bells, 2);
  EXPECT_EQ(answer, std::string(250, 'a') + "z");
}

TEST_F(LineInputTest, ALongAnswerContinuesOnTheNextRowAndTheCursorFollowsItBack) {
  type_slowly(std::string(40, 'x'));  // columns 46 to 80, then 1 to 5 of row 11
  EXPECT_FALSE(ask_at(10));
  EXPECT_EQ(display.cursor_shown, (ScreenPosition{11, 6}));
  EXPECT_EQ(shown(11, 1, 6), "xxxxx ");

  ScriptedKeys fresh;
  Keyboard board{screen, fresh};
  // Six steps left from position 40 reach position 34, which is the last cell of row 10: 46 + 34 =
  // 80. The cursor has to go back over the row boundary.
  for (KeyPress k : keys_of(std::string(40, 'x') + "<Left><Left><Left><Left><Left><Left>")) fresh.press(k);
  screen.clear_all();
  screen.locate(10, 5);
  EXPECT_THROW(board.read_line(frequency_prompt), ScriptExhausted);
  EXPECT_EQ(display.cursor_shown, (ScreenPosition{10, 80}));
}

TEST_F(LineInputTest, EnterOnTheFirstOfTwoRowsMakesTheLineEndFromThere) {
  // Home takes the cursor back to row 10, so the line end leads to row 11, where the last five
  // characters of the answer still stand. The line end does not erase them, and the answer is
  // still returned in full.
  type_slowly(std::string(40, 'x') + "<Home><Enter>");
  ASSERT_TRUE(ask_at(10));
  EXPECT_EQ(answer, std::string(40, 'x'));
  EXPECT_EQ(screen.cursor_position(), (ScreenPosition{11, 1}));
  EXPECT_EQ(row_of_screen(11, 1, 5), "xxxxx");
}

TEST_F(LineInputTest, AnAnswerPastRow24ScrollsAndHomeFindsItsStart) {
  type_slowly(std::string(40, 'y') + "<Home>");
  // The 36th character no longer fits on row 24 and scrolls the screen up by one. The remembered
  // start of the answer must move with it, or Home would go to row 24 instead of row 23.
  EXPECT_FALSE(ask_at(24));
  EXPECT_EQ(display.cursor_shown, (ScreenPosition{23, 46}));
  EXPECT_EQ(shown(23, 5, 10), "Requir");
  EXPECT_EQ(shown(24, 1, 6), "yyyyy ");
}

TEST_F(LineInputTest, APromptEndingInColumn80PutsTheTextOnTheNextRow) {
  screen.locate(3, 1);
  keys.press(ScriptedKeys::character('k'));
  // The 78 characters with "? " fill the row exactly, so the first typed code must appear in
  // column 1 of row 4.
  EXPECT_THROW(keyboard.read_line(std::string(78, 'p')), ScriptExhausted);
  EXPECT_EQ(shown(3, 79, 80), "? ");
  EXPECT_EQ(shown(4, 1, 2), "k ");
}

TEST_F(LineInputTest, ALineWithTwoFieldsIsAskedAgainBelowTheMessage) {
  // The comma splits the line into two fields where one is wanted. Enter leads to row 11, which
  // stays blank, the message takes row 12, and the prompt is repeated on row 13 from column 1 and
  // no longer from column 5.
  type_slowly("435,5<Enter>435.5<Enter>");
  ASSERT_TRUE(ask_at(10));
  EXPECT_EQ(answer, "435.5");
  EXPECT_EQ(row_of_screen(11), std::string(80, ' '));
  EXPECT_EQ(row_of_screen(12, 1, 16), "Redo from start ");
  EXPECT_EQ(row_of_screen(13, 1, 46), frequency_prompt + "? 435.5");
  EXPECT_EQ(screen.cursor_position(), (ScreenPosition{14, 1}));
}

// The same keys give the same screen whether they are typed one at a time or arrive together.
// An answer ending in column 80 leaves the cursor past the last column until the next code.
TEST_F(LineInputTest, TypedAheadKeysGiveTheSameScreenAsKeysTypedOneByOne) {
  // The 34 digits and the comma are 35 codes, which exactly fill columns 46 to 80. The comma also
  // makes the line one that is refused.
  const std::string refused_35_codes = std::string(34, '1') + "," + "<Enter>";
  struct {
    int row;
    std::string typed;       // one at a time first ...
    std::string together;    // ... then these as one group
  } cases[] = {
      {10, "", refused_35_codes + "7<Enter>"},
      {10, std::string(34, '1'), ",<Enter>7<Enter>"},
      {24, std::string(34, '1'), ",<BS>"},
      {24, std::string(34, '1'), ",<BS><BS>"},
      {23, std::string(34, '1'), ",<Left>X"},
      {24, std::string(34, '1'), ",<Right>"},
  };
  for (const auto& c : cases) {
    const std::string script = c.typed + c.together;
    // Builds a separate display, screen and keyboard for each run, so the two results can differ
    // through the arrival of the keys and nothing else. The first part of the script comes singly
    // in both runs.
    auto screen_after = [&](bool together) {
      RecordingDisplay shown_on;
      TextScreen fresh_screen{shown_on};
      ScriptedKeys fresh_keys;
      Keyboard board{fresh_screen, fresh_keys};
      for (KeyPress key : keys_of(c.typed)) fresh_keys.press(key);
      if (together) {
        fresh_keys.type_group(keys_of(c.together));
      } else {
        for (KeyPress key : keys_of(c.together)) fresh_keys.press(key);
      }
      fresh_screen.clear_all();
      fresh_screen.locate(c.row, 5);
      // Scripts that do not end in Enter run out of keys; the state at that point is what gets
      // compared.
      try {
        board.read_line(frequency_prompt);
      } catch (const ScriptExhausted&) {
      }
      return std::pair{fresh_screen.grid(), fresh_screen.cursor_position()};
    };
    const auto one_by_one = screen_after(false);
    const auto in_a_group = screen_after(true);
    EXPECT_TRUE(one_by_one.first == in_a_group.first) << c.row << " " << script;
    EXPECT_EQ(one_by_one.second, in_a_group.second) << c.row << " " << script;
  }

  // A refused answer on row 10 that ends in column 80: the message two rows below, either way.
  for (bool together : {false, true}) {
    // Filling column 80 must not start a new row by itself before Enter does, or the message would
    // land on row 13 instead of row 12.
    ScriptedKeys fresh;
    Keyboard board{screen, fresh};
    if (together) {
      fresh.type_group(keys_of(refused_35_codes));
    } else {
      for (KeyPress key : keys_of(refused_35_codes)) fresh.press(key);
    }
    fresh.press(ScriptedKeys::character('7'));
    fresh.press(ScriptedKeys::character(13));
    screen.clear_all();
    screen.locate(10, 5);
    EXPECT_EQ(board.read_line(frequency_prompt), "7");
    EXPECT_EQ(row_of_screen(12, 1, 15), "Redo from start") << together;
    EXPECT_EQ(row_of_screen(13, 1, 3), "Req") << together;
  }
}

// Outer blanks and tabs are dropped from a plain field, while a field that opens with a quote
// keeps what lies between the quotes, commas and blanks included. A missing end quote is accepted,
// but text after the end quote is not. "1," is refused because the comma opens a second field even
// when nothing follows. A quote in the middle of a plain field is ordinary text.
TEST_F(LineInputTest, TheFieldRule) {
  struct {
    const char* typed;
    const char* answer;  // nullptr: asked again
  } cases[] = {
      {"  q  ", "q"},
      {"", ""},
      {"   ", ""},
      {"\"a, b\"", "a, b"},
      {"  \" x \"  ", " x "},
      {"\"no end, here", "no end, here"},
      {"\"closed\" x", nullptr},
      {"1,2", nullptr},
      {"1,", nullptr},
      {"ab\"c", "ab\"c"},
      {"\t7", "7"},
  };
  for (const auto& c : cases) {
    ScriptedKeys fresh;
    Keyboard board{screen, fresh};
    // A refused line goes on to read "retry", which marks the refusal in the result. After an
    // accepted line those keys stay unread in this case's own script.
    for (KeyPress k : keys_of(std::string(c.typed) + "<Enter>retry<Enter>")) fresh.press(k);
    screen.clear_all();
    screen.locate(10, 5);
    EXPECT_EQ(board.read_line(frequency_prompt), c.answer ? c.answer : "retry") << c.typed;
  }
}

TEST_F(LineInputTest, CtrlCBreaksAfterTheShownTextAndDiscardsTypedAheadKeys) {
  for (const char* script : {"12<Home><CtrlC>", "12<Home><CtrlBreak>"}) {
    RecordingFatalConsole console;
    ScriptedKeys fresh;
    Keyboard board{screen, fresh};
    // Home moves the cursor back to the start of the answer before the break arrives, so the check
    // on column 48 shows that the break goes to the end of the text first and does not write over
    // "12".
    fresh.type_group(keys_of(script));
    screen.clear_all();
    screen.locate(10, 5);
    EXPECT_EQ(exit_status_of([&] { board.read_line(frequency_prompt); }), 0) << script;
    EXPECT_EQ(console.output, "*Break*\nHit any key to return to system\n") << script;
    EXPECT_EQ(console.events, "pause;discard;key;");
    EXPECT_GE(fresh.discards, 1);
    EXPECT_EQ(screen.cursor_position(), (ScreenPosition{10, 48}));  // after "12"
  }
}

TEST_F(LineInputTest, PollKeyNeverWaits) {
  // With no key there, the result is an empty text and the count of waits stays at 0.
  EXPECT_EQ(keyboard.poll_key(), "");
  EXPECT_EQ(keys.waits, 0);
}

// A key with a character gives that one code. A key known by its scan code gives two, 0 and the
// scan code, and a leading 224 is turned into 0, so both Up keys read the same. An empty text
// therefore means either no key or one that has no text.
TEST_F(LineInputTest, PollKeyGivesKeyTexts) {
  struct {
    KeyPress key;
    Text text;
  } cases[] = {
      {{'a', 0}, "a"},
      {{3, 0}, "\x03"},
      {{13, 0}, "\r"},
      {{0, 72}, text_of_codes({0, 72})},    // Up
      {{0, 59}, text_of_codes({0, 59})},    // F1
      {{0, 134}, text_of_codes({0, 134})},  // F12
      {{0, 83}, text_of_codes({0, 83})},    // Del
      {{0, 16}, text_of_codes({0, 16})},    // Alt-Q
      {{0, 104}, text_of_codes({0, 104})},  // Alt-F1
      {{0, 0}, ""},                          // Ctrl-Break
      {{0, 151}, ""},                        // a key the table does not name
      {{253, 0}, ""},
      {{224, 0}, ""},
      {{224, 72}, text_of_codes({0, 72})},  // Up of the separate cursor block
      {{224, 151}, ""},
      {{240, 0}, ""},
      {{132, 0}, "\x84"},
  };
  for (const auto& c : cases) {
    // The cases share one keyboard, so a key that gives an empty text must still be taken;
    // otherwise the next case would read it.
    keys.press(c.key);
    keyboard.wait_for_key();
    EXPECT_EQ(keyboard.poll_key(), c.text) << int{c.key.character} << "," << int{c.key.scan};
  }
}

TEST_F(LineInputTest, PollKeyTakesKeysInTheOrderTyped) {
  keys.type_ahead("ab");
  // One wait is enough for the group: the next two polls take its keys in order and the third
  // finds nothing.
  keyboard.wait_for_key();
  EXPECT_EQ(keyboard.poll_key(), "a");
  EXPECT_EQ(keyboard.poll_key(), "b");
  EXPECT_EQ(keyboard.poll_key(), "");
}

}  // namespace
}  // namespace vortanex
