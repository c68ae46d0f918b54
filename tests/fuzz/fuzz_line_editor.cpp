// read_line on scripted keys from any place on the screen with any prompt length: the cursor never
// leaves the grid (the checked standard library guards every cell), no answer passes 255 codes,
// and the keys give the same screen, answers and bells whether they arrive in the groups the
// input makes or one at a time. Two exceptions: where a group could reach the 255-code limit (a
// group is refused whole, single keys one by one), and where the line starts on row 25, which
// does not scroll: a text that passes column 80 there goes on in row 24, above it, so the
// editor's steps back along the text (column 1 to column 80 of the row above) do not retrace it,
// and the screen depends on how often it was redrawn. The program asks nothing on row 25.
#include <cstdint>
#include <string>
#include <vector>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "fuzz_input.hpp"

namespace vortanex::fuzzing {
namespace {

// Every screen the editor shows has its cursor on the grid (column 81: just past the last).
class CheckedDisplay : public testing::RecordingDisplay {
 public:
  void show(const Grid& grid, ScreenPosition cursor, CursorMark mark) override {
    if (cursor.row < 1 || cursor.row > screen_rows || cursor.column < 1 || cursor.column > screen_columns + 1) {
      fail("the cursor shown outside the grid");
    }
    RecordingDisplay::show(grid, cursor, mark);
  }
};

struct Script {
  int row = 1;
  int column = 1;
  int prompt_length = 0;
  std::vector<std::vector<KeyPress>> groups;
  int most_codes_placed = 0;  // an upper bound of the buffer's length on any line
};

// Keys: 0 then a scan code is a key without a character code; 0xFE ends a group; any other byte
// is that character code. Enter (13) is kept rarer by mapping 0xFD to it.
Script script_of(FuzzInput& input) {
  Script script;
  script.row = input.between(1, screen_rows);
  script.column = input.between(1, screen_columns);
  script.prompt_length = input.between(0, 100);
  script.groups.emplace_back();
  while (!input.empty()) {
    const std::uint8_t byte = input.byte();
    KeyPress key{byte, 0};
    if (byte == 0xFE) {
      script.groups.emplace_back();
      continue;
    }
    if (byte == 13) key = {'1', 0};
    if (byte == 0xFD) key = {13, 0};
    if (byte == 0) key = {0, input.byte()};
    script.groups.back().push_back(key);
    if (key.character == 9) {
      script.most_codes_placed += 8;
    } else if (key.character >= 32 || (key.character != 0 && key.character != 13) || key.scan == 77) {
      ++script.most_codes_placed;  // a text key, or a control key that may be one, or Right
    }
  }
  return script;
}

struct Run {
  Grid grid{};
  Grid shown{};
  ScreenPosition cursor{};
  ScreenPosition cursor_shown{};
  CursorMark mark = CursorMark::hidden;
  std::vector<Text> answers;
  int bells = 0;
  std::string fatal_output;
  bool operator==(const Run&) const = default;
};

Run run(const Script& script, bool one_at_a_time) {
  CheckedDisplay display;
  TextScreen screen{display};
  testing::ScriptedKeys keys;
  testing::RecordingFatalConsole console;
  install_fatal_error_console(&console, &screen);  // as the program does: the screen shown first
  for (const auto& group : script.groups) {
    if (one_at_a_time) {
      for (KeyPress key : group) keys.press(key);
    } else {
      keys.type_group(group);
    }
  }
  Keyboard keyboard{screen, keys};
  screen.clear_all();
  screen.locate(script.row, script.column);
  Run result;
  try {
    for (;;) {
      result.answers.push_back(keyboard.read_line(Text(static_cast<std::size_t>(script.prompt_length), 'p')));
      if (result.answers.back().size() > 255) fail("an answer longer than 255 codes");
    }
  } catch (const testing::ScriptedKeys::ScriptExhausted&) {
  } catch (const RunEnded&) {
  }
  result.grid = screen.grid();
  result.shown = display.shown;
  result.cursor = screen.cursor_position();
  result.cursor_shown = display.cursor_shown;
  result.mark = screen.cursor_mark();
  result.bells = display.bells;
  result.fatal_output = console.output;
  return result;
}

std::string describe(const Run& run) {
  std::string text;
  for (int number : {run.cursor.row, run.cursor.column, run.cursor_shown.row, run.cursor_shown.column,
                     static_cast<int>(run.answers.size()), run.bells}) {
    text += std::to_string(number);
    text += ' ';
  }
  text += "(cursor, cursor shown, answers, bells)\n";
  for (int row = 1; row <= screen_rows; ++row) {
    text += '|';
    text += testing::row_codes(run.grid, row);
    text += "|\n";
  }
  return text;
}

}  // namespace
}  // namespace vortanex::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortanex::fuzzing;
  FuzzInput input(data, size);
  const Script script = script_of(input);
  const Run grouped = run(script, false);
  const Run single = run(script, true);
  if (script.row < vortanex::screen_rows && script.most_codes_placed <= 255 && !(grouped == single)) {
    std::string differing;
    if (grouped.grid != single.grid) differing += " grid";
    if (grouped.shown != single.shown) differing += " shown";
    if (grouped.cursor != single.cursor || grouped.cursor_shown != single.cursor_shown) differing += " cursor";
    if (grouped.mark != single.mark) differing += " mark";
    if (grouped.answers != single.answers) differing += " answers";
    if (grouped.bells != single.bells) differing += " bells";
    if (grouped.fatal_output != single.fatal_output) differing += " report";
    fail(joined("differing:", differing, "\ntyped ahead:\n", describe(grouped), "one at a time:\n", describe(single)));
  }
  return 0;
}
