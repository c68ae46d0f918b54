#pragma once
// The page's terminal (xterm.js) as the PC's screen and keyboard, and the plain console of the
// fatal error report. The grid goes to xterm.js as terminal sequences, made by the same output
// code as on a POSIX terminal with the fixed capabilities of xterm.js; keys come from the page's
// keyboard events. Every wait gives control back to the browser until a key or the time-out
// arrives, so a waiting page uses no processor time.
#include <chrono>
#include <deque>
#include <optional>
#include <string_view>

#include "console/display.hpp"
#include "console/fatal_error.hpp"
#include "console/key_source.hpp"
#include "platform/vt/terminal_output.hpp"

namespace vortanex::platform::web {

// What xterm.js is sent: an xterm with 16 colours whose writing of the last column waits for the
// next character before it wraps, without cursor shapes (the page draws the cursor mark).
TerminalCapabilities xterm_js_capabilities();

class BrowserConsole final : public Display, public KeySource, public FatalErrorConsole {
 public:
  // Takes the page's key presses from now on; only one console does at a time.
  BrowserConsole();
  ~BrowserConsole() override;
  BrowserConsole(const BrowserConsole&) = delete;
  BrowserConsole& operator=(const BrowserConsole&) = delete;

  // The run is over: the last screen stays, without a cursor mark, and the page offers to start
  // again.
  void end_run();

  // A key press from the page.
  void take_in(KeyPress key);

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
  bool is_interactive() override { return true; }
  void pause_briefly() override;
  void discard_typed_ahead() override { discard_waiting_keys(); }
  void await_key_without_echo() override;

 private:
  TerminalOutput output_;
  std::deque<KeyPress> keys_;
  ScreenPosition cursor_{};
  CursorMark shown_mark_ = CursorMark::hidden;
  bool plain_output_started_ = false;
  bool ended_ = false;
};

}  // namespace vortanex::platform::web
