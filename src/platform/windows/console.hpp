#pragma once
// The Windows console as the PC's screen and keyboard: the grid through the console's cell API,
// key events as PC key pairs, and the plain console of the fatal error report.
#include <windows.h>

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/display.hpp"
#include "console/fatal_error.hpp"
#include "console/key_source.hpp"
#include "platform/windows/console_output.hpp"
#include "platform/windows/ctrl_events.hpp"

namespace vortanex::platform {

class Terminal final : public Display, public KeySource, public FatalErrorConsole {
 public:
  // Opens CONIN$ and CONOUT$, sets the input modes and installs the control handler. Null, with
  // a message for the user, when there is no console.
  static std::unique_ptr<Terminal> open(std::string& error_message);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Leaves the last screen visible with the cursor below it (after the fatal error report:
  // where the report left it) in its normal shape, and the size, colours and console modes as
  // they were before open(). Only the first call acts.
  void restore();

  // Display
  void show(const Grid& grid, ScreenPosition cursor, CursorMark mark) override;
  void bell() override;

  // KeySource
  std::optional<KeyPress> take_key() override;
  bool wait_for_key(std::optional<std::chrono::milliseconds> timeout) override;
  void discard_waiting_keys() override;

  // FatalErrorConsole
  void begin_plain_output() override;
  void write_plain(std::string_view text) override;
  bool is_interactive() override;
  void pause_briefly() override;
  void discard_typed_ahead() override;
  void await_key_without_echo() override;

 private:
  struct SavedState {
    DWORD input_mode;
    DWORD output_mode;
    CONSOLE_CURSOR_INFO cursor;
    WORD attributes;
  };
  Terminal(HANDLE input, HANDLE output, const SavedState& saved);

  // Acts on control events, then takes in every waiting console event.
  void service();
  void read_input();
  // Asks the console for a window and buffer of at least the screen's size when its window is
  // smaller; give_size_back() undoes what was granted.
  void ask_for_screen_size();
  void give_size_back();
  void leave_last_screen();
  // Takes the console window's size and place; true when they changed what can be shown.
  bool check_size();
  void draw_current();
  void draw_grid();
  void show_mark();
  void show_size_message();
  void clear_window();
  COORD window_position(int row, int column) const;
  // Waits in WaitForMultipleObjects until console input, a control event or `deadline`.
  void wait_for_activity(std::optional<std::chrono::steady_clock::time_point> deadline);
  bool key_ready() const { return !too_small_ && !keys_.empty(); }
  void write_console(std::wstring_view text);
  // The fatal error report's plain text: on the console from where the screen's cursor stands,
  // or to standard output where that is not the console (false when it fails).
  void start_plain_on_console();
  static bool write_to_standard_output(std::string_view text);

  HANDLE input_;
  HANDLE output_;
  SavedState saved_;
  std::optional<ConsoleSize> size_before_;  // what the console had before it was asked to grow
  std::deque<KeyPress> keys_;
  ExitActionHandle exit_action_ = 0;
  bool restored_ = false;
  SMALL_RECT window_{0, 0, screen_columns - 1, screen_rows - 1};
  bool too_small_ = false;
  bool size_message_shown_ = false;
  std::optional<Grid> last_grid_;
  std::optional<Grid> shown_grid_;  // what the console shows, when known
  ScreenPosition last_cursor_{};
  CursorMark last_mark_ = CursorMark::hidden;
  std::optional<CursorMark> shown_mark_;
  std::optional<ScreenPosition> shown_cursor_;
  bool standard_output_is_console_ = false;
  bool plain_output_started_ = false;
  bool report_on_console_ = false;
  std::string report_text_;  // the report so far, for the console if standard output fails
};

}  // namespace vortanex::platform
