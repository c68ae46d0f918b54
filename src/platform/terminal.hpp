#pragma once
// The controlling terminal as the PC's screen and keyboard: terminfo output of the grid, raw
// keyboard input decoded into PC key pairs, and the plain console of the fatal error report.
#include <termios.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/display.hpp"
#include "console/fatal_error.hpp"
#include "console/key_source.hpp"
#include "platform/key_decoder.hpp"
#include "platform/signals.hpp"
#include "platform/terminal_output.hpp"

namespace vortanex::platform {

class Terminal final : public Display, public KeySource, public FatalErrorConsole {
 public:
  // Opens /dev/tty, reads its terminfo description, enters raw mode and installs the signal
  // handling. Null, with a message for the user, when there is no usable terminal.
  static std::unique_ptr<Terminal> open(std::string& error_message);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Leaves the last screen visible, the cursor where the grid cursor is and shown in its normal
  // shape, and the terminal modes as they were before open(). Only the first call acts.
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
  Terminal(int fd, const termios& saved_modes, TerminalCapabilities capabilities);

  // Acts on what signals reported, then takes in whatever the keyboard has sent.
  void service();
  // Takes in what the keyboard has sent, when it may have sent something.
  void read_input();
  void load_key_table();
  void check_size();
  void draw_current();
  // Waits in poll() until input, a signal, the key timeout or `deadline`.
  void wait_for_activity(std::optional<KeyClock::time_point> deadline);
  bool key_ready() const { return !too_small_ && keys_.has_key(); }
  [[noreturn]] void terminal_lost();
  void write_to(int fd, std::string_view bytes);

  int fd_;
  termios saved_modes_;
  TerminalOutput output_;
  KeyDecoder keys_;  // its table is built at the first screen or the first read
  bool key_table_loaded_ = false;
  // Whether read() may find input: after poll() saw some, or when a key is asked for.
  bool input_may_be_waiting_ = false;
  // A wait has looked at the terminal since take_key() was last called.
  bool waited_since_key_asked_ = false;
  ExitActionHandle exit_action_ = 0;
  bool restored_ = false;
  bool restoring_ = false;
  int rows_ = screen_rows;
  int columns_ = screen_columns;
  bool too_small_ = false;
  bool size_message_shown_ = false;
  std::optional<Grid> last_grid_;
  ScreenPosition last_cursor_{};
  CursorMark last_mark_ = CursorMark::hidden;
  bool standard_output_is_terminal_ = false;
  bool plain_output_started_ = false;
};

// The display's escape sequences from the terminfo description loaded by terminfo::load().
TerminalCapabilities capabilities_from_terminfo();

// The one-line message shown while the terminal is smaller than the grid.
std::string size_message(int rows, int columns);

}  // namespace vortanex::platform
