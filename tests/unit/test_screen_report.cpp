// The two report pages, cell by cell against hand-made pictures of them, and the keys that flip
// between them or leave them.
#include "report/screen_report.hpp"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "design/antenna_design.hpp"
#include "fakes.hpp"

namespace vortanex {
namespace {

using testing::ScriptedKeys;

// The box glyphs as the fixtures spell them (UTF-8) and the codes they stand for.
struct BoxGlyph {
  const char* utf8;
  std::uint8_t code;
};
constexpr std::array<BoxGlyph, 8> box_glyphs{{{"╔", 201},
                                              {"╗", 187},
                                              {"╚", 200},
                                              {"╝", 188},
                                              {"║", 186},
                                              {"═", 205},
                                              {"╠", 204},
                                              {"╣", 185}}};

std::string glyph_of(std::uint8_t code) {
  for (const BoxGlyph& glyph : box_glyphs) {
    if (glyph.code == code) return glyph.utf8;
  }
  if (code >= 32 && code < 127) return std::string(1, static_cast<char>(code));
  return "?";
}

std::vector<std::string> read_fixture_lines(const std::string& name) {
  std::ifstream file(std::string(VORTANEX_TEST_DATA) + "/" + name);
  EXPECT_TRUE(file.good()) << "missing fixture " << name;
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(screen_rows)) << name;
  lines.resize(screen_rows);
  return lines;
}

// One row of a text fixture as codes, padded with blanks to the full width (editors drop
// trailing blanks).
std::string codes_of_row(const std::string& utf8_row) {
  std::string codes;
  std::size_t at = 0;
  while (at < utf8_row.size()) {
    bool matched = false;
    for (const BoxGlyph& glyph : box_glyphs) {
      std::string_view spelled(glyph.utf8);
      if (utf8_row.compare(at, spelled.size(), spelled) == 0) {
        codes.push_back(static_cast<char>(glyph.code));
        at += spelled.size();
        matched = true;
        break;
      }
    }
    if (matched) continue;
    EXPECT_LT(static_cast<unsigned char>(utf8_row[at]), 128) << "unknown glyph in " << utf8_row;
    codes.push_back(utf8_row[at++]);
  }
  EXPECT_LE(codes.size(), static_cast<std::size_t>(screen_columns)) << utf8_row;
  codes.resize(screen_columns, ' ');
  return codes;
}

// A page as the user should see it. The colour fixture has one hex digit per cell, or "." for
// a cell no step writes: that one keeps the colour the page was cleared in.
struct ExpectedPage {
  std::vector<std::string> codes;
  std::vector<std::string> colours;
};

ExpectedPage expected_page(int page, int frequency, int elements) {
  ExpectedPage expected;
  for (const std::string& row : read_fixture_lines("page" + std::to_string(page) + "_" +
                                                   std::to_string(frequency) + "_" +
                                                   std::to_string(elements) + ".txt")) {
    expected.codes.push_back(codes_of_row(row));
  }
  expected.colours = read_fixture_lines("page" + std::to_string(page) + "_colours.txt");
  return expected;
}

std::string picture_of(const Grid& grid) {
  std::string picture;
  for (const auto& row : grid) {
    picture += "|";
    for (const Cell& cell : row) picture += glyph_of(cell.code);
    picture += "|\n";
  }
  return picture;
}

std::string picture_of(const ExpectedPage& page) {
  std::string picture;
  for (const std::string& row : page.codes) {
    picture += "|";
    for (char code : row) picture += glyph_of(static_cast<std::uint8_t>(code));
    picture += "|\n";
  }
  return picture;
}

::testing::AssertionResult grid_shows(const Grid& grid, const ExpectedPage& page,
                                      int clear_colour) {
  std::ostringstream faults;
  int fault_count = 0;
  for (int row = 0; row < screen_rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      const Cell& cell = grid[row][column];
      auto expected_code = static_cast<std::uint8_t>(page.codes[row][column]);
      char colour_mark = page.colours[row][column];
      int expected_colour =
          colour_mark == '.' ? clear_colour : std::stoi(std::string(1, colour_mark), nullptr, 16);
      if (cell.code != expected_code || cell.attribute != expected_colour) {
        if (++fault_count <= 10) {
          faults << "  (" << row + 1 << ", " << column + 1 << "): code " << int(cell.code)
                 << " attribute " << int(cell.attribute) << ", expected code "
                 << int(expected_code) << " attribute " << expected_colour << "\n";
        }
      }
    }
  }
  if (fault_count == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << fault_count << " cells differ:\n"
         << faults.str() << "expected:\n"
         << picture_of(page) << "shown:\n"
         << picture_of(grid);
}

DesignInputs screen_inputs(double frequency, double elements) {
  return DesignInputs{frequency, elements};
}

// Every grid the display was handed, in order: what the user saw at each wait.
class HistoryDisplay : public Display {
 public:
  void show(const Grid& grid, ScreenPosition, CursorMark mark) override {
    shown.push_back(grid);
    marks.push_back(mark);
  }
  void bell() override {}
  std::vector<Grid> shown;
  std::vector<CursorMark> marks;
};

struct PageCase {
  int page;
  int frequency;
  int elements;
};

class ReportPage : public ::testing::TestWithParam<PageCase> {};

TEST_P(ReportPage, MatchesItsPictureCellByCell) {
  const PageCase& page_case = GetParam();
  HistoryDisplay display;
  TextScreen screen(display);
  // What the screen holds when the report begins: the question screen's text and the bright
  // white of the calculation step. All of it must go, and the untouched blanks turn white.
  screen.set_colour(14);
  screen.locate(10, 5);
  screen.write_text("Required frequency of operation in MHz ? 1296");
  screen.set_colour(15);

  ScriptedKeys keys;
  keys.type_slowly(page_case.page == 1 ? "q" : "2q");
  Keyboard keyboard(screen, keys);
  DesignInputs inputs = screen_inputs(page_case.frequency, page_case.elements);

  EXPECT_EQ(show_screen_report(screen, keyboard, inputs, compute_design(inputs)),
            ReportOutcome::quit);

  // Page 2 comes after a flip, so it is cleared in page 1's prompt colour.
  const int clear_colour = page_case.page == 1 ? 15 : 12;
  EXPECT_TRUE(grid_shows(screen.grid(), expected_page(page_case.page, page_case.frequency,
                                                      page_case.elements),
                         clear_colour));
  // Both prompts are left open on row 25: the cursor stands just past their last code.
  EXPECT_EQ(screen.cursor_position(), (ScreenPosition{25, 72}));
  EXPECT_EQ(screen.attribute(), 12);
  // Each page is shown once, whole, at the wait for its key.
  ASSERT_EQ(display.shown.size(), static_cast<std::size_t>(page_case.page));
  EXPECT_TRUE(grid_shows(display.shown.back(), expected_page(page_case.page, page_case.frequency,
                                                             page_case.elements),
                         clear_colour));
}

INSTANTIATE_TEST_SUITE_P(
    RoadAndExtremes, ReportPage,
    ::testing::Values(PageCase{1, 1296, 20}, PageCase{2, 1296, 20}, PageCase{1, 130, 99},
                      PageCase{2, 130, 99}, PageCase{1, 2500, 6}, PageCase{2, 2500, 6}),
    [](const ::testing::TestParamInfo<PageCase>& info) {
      return "page" + std::to_string(info.param.page) + "_" +
             std::to_string(info.param.frequency) + "_" + std::to_string(info.param.elements);
    });

// The page loop: a script of keys, the outcome and the page left on the screen.
struct KeyCase {
  const char* name;
  std::vector<std::vector<KeyPress>> groups;  // each group typed together
  ReportOutcome outcome;
  int last_page;
  // A page drawn after a flip is cleared in the prompt's colour; only the first page 1 of the
  // call is cleared in the colour it was handed.
  int clear_colour;
};

KeyPress key(char code) { return ScriptedKeys::character(static_cast<std::uint8_t>(code)); }
KeyPress special(std::uint8_t scan) { return ScriptedKeys::extended(scan); }

std::vector<std::vector<KeyPress>> slowly(const std::string& keys) {
  std::vector<std::vector<KeyPress>> groups;
  for (char code : keys) groups.push_back({key(code)});
  return groups;
}

const KeyPress up_arrow = special(72);
const KeyPress f1_key = special(59);

std::vector<KeyCase> key_cases() {
  return {
      {"QuitOnPage1", slowly("Q"), ReportOutcome::quit, 1, 15},
      {"LowerQuitOnPage1", slowly("q"), ReportOutcome::quit, 1, 15},
      {"RestartOnPage1", slowly("R"), ReportOutcome::restart, 1, 15},
      {"LowerRestartOnPage1", slowly("r"), ReportOutcome::restart, 1, 15},
      {"QuitOnPage2", slowly("2Q"), ReportOutcome::quit, 2, 12},
      {"LowerQuitOnPage2", slowly("2q"), ReportOutcome::quit, 2, 12},
      {"RestartOnPage2", slowly("2R"), ReportOutcome::restart, 2, 12},
      {"LowerRestartOnPage2", slowly("2r"), ReportOutcome::restart, 2, 12},
      {"BackToPage1", slowly("21q"), ReportOutcome::quit, 1, 12},
      {"ManyFlips", slowly("212121212r"), ReportOutcome::restart, 2, 12},
      {"OthersDroppedOnPage1",
       {{key('1')}, {key('\r')}, {key(27)}, {key(' ')}, {key('x')}, {key('3')}, {key(3)},
        {up_arrow}, {f1_key}, {key('q')}},
       ReportOutcome::quit, 1, 15},
      {"OthersDroppedOnPage2",
       {{key('2')}, {key('2')}, {key('\r')}, {key(27)}, {key('s')}, {up_arrow}, {f1_key},
        {key('r')}},
       ReportOutcome::restart, 2, 12},
      // Typed while a page is drawn: all waiting at once, taken in the order typed.
      {"TypedAheadFlipAndBack", {{key('2'), key('1'), key('Q')}}, ReportOutcome::quit, 1, 12},
      {"TypedAheadStopsAtTheChoice", {{key('x'), key('2'), key('r'), key('1')}},
       ReportOutcome::restart, 2, 12},
  };
}

int key_count(const KeyCase& key_case) {
  int count = 0;
  for (const auto& group : key_case.groups) count += static_cast<int>(group.size());
  return count;
}

class PageLoop : public ::testing::TestWithParam<KeyCase> {};

TEST_P(PageLoop, EndsAsTheKeysSay) {
  const KeyCase& key_case = GetParam();
  HistoryDisplay display;
  TextScreen screen(display);
  ScriptedKeys keys;
  for (const auto& group : key_case.groups) keys.type_group(group);
  Keyboard keyboard(screen, keys);
  screen.set_colour(15);
  DesignInputs inputs = screen_inputs(1296, 20);

  ReportOutcome outcome = show_screen_report(screen, keyboard, inputs, compute_design(inputs));

  EXPECT_EQ(outcome, key_case.outcome);
  EXPECT_TRUE(grid_shows(screen.grid(), expected_page(key_case.last_page, 1296, 20),
                         key_case.clear_colour));
  // One blocking wait per key and never a timed one: the loop does not spin while it waits.
  EXPECT_EQ(keys.timed_out_waits, 0);
  EXPECT_LE(keys.waits, key_count(key_case));
  for (CursorMark mark : display.marks) EXPECT_EQ(mark, CursorMark::hidden);
}

INSTANTIATE_TEST_SUITE_P(Keys, PageLoop, ::testing::ValuesIn(key_cases()),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(PageLoop, ShowsEachPageOfAFlipTypedAhead) {
  HistoryDisplay display;
  TextScreen screen(display);
  ScriptedKeys keys;
  keys.type_ahead("21");
  keys.type_slowly("q");
  Keyboard keyboard(screen, keys);
  screen.set_colour(15);
  DesignInputs inputs = screen_inputs(1296, 20);

  EXPECT_EQ(show_screen_report(screen, keyboard, inputs, compute_design(inputs)),
            ReportOutcome::quit);

  // Page 1, then page 2 and page 1 again although both keys were waiting before page 2 was
  // drawn; the last wait (for q) shows nothing new.
  ASSERT_EQ(display.shown.size(), 3u);
  EXPECT_TRUE(grid_shows(display.shown[0], expected_page(1, 1296, 20), 15));
  EXPECT_TRUE(grid_shows(display.shown[1], expected_page(2, 1296, 20), 12));
  EXPECT_TRUE(grid_shows(display.shown[2], expected_page(1, 1296, 20), 12));
}

TEST(PageLoop, DroppedKeysLeaveThePageAndKeepWaiting) {
  HistoryDisplay display;
  TextScreen screen(display);
  ScriptedKeys keys;
  keys.type_slowly("1x");
  keys.press(up_arrow);
  Keyboard keyboard(screen, keys);
  screen.set_colour(15);
  DesignInputs inputs = screen_inputs(1296, 20);

  // No R or Q ever comes: the loop is still waiting when the script runs out.
  EXPECT_THROW(show_screen_report(screen, keyboard, inputs, compute_design(inputs)),
               ScriptedKeys::ScriptExhausted);
  ASSERT_FALSE(display.shown.empty());
  for (const Grid& grid : display.shown) {
    EXPECT_TRUE(grid_shows(grid, expected_page(1, 1296, 20), 15));
  }
  EXPECT_TRUE(grid_shows(screen.grid(), expected_page(1, 1296, 20), 15));
}

}  // namespace
}  // namespace vortanex
