#pragma once
// Test stand-ins for the devices: a display that records what it was shown, scripted keys, a
// plain console that records the fatal error report, a scripted printer port (printer_fakes.hpp),
// and the rig of all three under the screen, the keyboard and the printer.
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "console/display.hpp"
#include "console/fatal_error.hpp"
#include "console/key_source.hpp"
#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text.hpp"
#include "console/text_screen.hpp"
#include "printer_fakes.hpp"

namespace vortanex {
inline void PrintTo(const ScreenPosition& position, std::ostream* out) {
  *out << "(" << position.row << ", " << position.column << ")";
}
inline void PrintTo(const Cell& cell, std::ostream* out) {
  *out << "{code " << int{cell.code} << ", attribute " << int{cell.attribute} << "}";
}
}  // namespace vortanex

namespace vortanex::testing {

// The codes of a grid row from column `first` to `last`, as a string.
inline std::string row_codes(const Grid& grid, int row, int first = 1, int last = screen_columns) {
  std::string text;
  for (int column = first; column <= last; ++column) {
    text.push_back(static_cast<char>(grid[row - 1][column - 1].code));
  }
  return text;
}

class RecordingDisplay : public Display {
 public:
  void show(const Grid& grid, ScreenPosition cursor, CursorMark mark) override {
    shown = grid;
    cursor_shown = cursor;
    mark_shown = mark;
    ++show_count;
  }
  void bell() override { ++bells; }

  Grid shown{};
  ScreenPosition cursor_shown{};
  CursorMark mark_shown = CursorMark::hidden;
  int show_count = 0;
  int bells = 0;
};

// Keys arrive in groups: the keys of one group are all waiting at once; the next group becomes
// waiting only when the program waits for a key after the current group is used up.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  // A plain character key.
  static KeyPress character(std::uint8_t code) { return KeyPress{code, 0}; }
  // A key without a character code.
  static KeyPress extended(std::uint8_t scan) { return KeyPress{0, scan}; }

  // Adds a group of keys typed together.
  void type_group(std::vector<KeyPress> keys) { groups_.push_back(std::move(keys)); }
  // Adds each code of the text as its own group (typed slowly).
  void type_slowly(const std::string& text) {
    for (char c : text) groups_.push_back({character(static_cast<std::uint8_t>(c))});
  }
  // Adds the text as one group (typed ahead).
  void type_ahead(const std::string& text) {
    std::vector<KeyPress> keys;
    for (char c : text) keys.push_back(character(static_cast<std::uint8_t>(c)));
    groups_.push_back(std::move(keys));
  }
  void press(KeyPress key) { groups_.push_back({key}); }

  std::optional<KeyPress> take_key() override {
    if (waiting_.empty()) return std::nullopt;
    KeyPress key = waiting_.front();
    waiting_.pop_front();
    return key;
  }
  bool wait_for_key(std::optional<std::chrono::milliseconds> timeout) override {
    ++waits;
    if (!waiting_.empty()) return true;
    if (!groups_.empty()) {
      for (KeyPress key : groups_.front()) waiting_.push_back(key);
      groups_.pop_front();
      return true;
    }
    if (timeout) {
      ++timed_out_waits;
      if (on_idle) on_idle();
      return false;
    }
    throw ScriptExhausted{};
  }
  void discard_waiting_keys() override {
    waiting_.clear();
    ++discards;
  }

  bool exhausted() const { return waiting_.empty() && groups_.empty(); }

  // Thrown when the program waits without a time limit after the last scripted key.
  struct ScriptExhausted {};
  std::function<void()> on_idle;  // called on each wait that times out
  int waits = 0;
  int timed_out_waits = 0;
  int discards = 0;

 private:
  std::deque<std::vector<KeyPress>> groups_;
  std::deque<KeyPress> waiting_;
};

class RecordingFatalConsole : public FatalErrorConsole {
 public:
  RecordingFatalConsole() { install_fatal_error_console(this); }
  ~RecordingFatalConsole() override { install_fatal_error_console(nullptr); }
  void begin_plain_output() override { ++plain_outputs; }
  void write_plain(std::string_view text) override { output += text; }
  bool is_interactive() override { return interactive; }
  void pause_briefly() override { events += "pause;"; }
  void discard_typed_ahead() override { events += "discard;"; }
  void await_key_without_echo() override { events += "key;"; }

  bool interactive = true;
  std::string output;
  std::string events;
  int plain_outputs = 0;
};

// The screen, the keys and the printer as the program's passes get them: the text screen on a
// recording display, the keyboard on scripted keys, the line printer on a scripted port (ready
// unless the test scripts its status).
struct ConsoleRig {
  RecordingDisplay display;
  TextScreen screen{display};
  ScriptedKeys keys;
  Keyboard keyboard{screen, keys};
  ScriptedPrinterPort port;
  LinePrinter printer{port};
};

// Runs `body`, which must end the run; returns the exit status (or -1 if it returned).
inline int exit_status_of(const std::function<void()>& body) {
  try {
    body();
  } catch (const RunEnded& ended) {
    return ended.exit_status;
  }
  return -1;
}

}  // namespace vortanex::testing
