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
#include "platform/vt/key_decoder.hpp"
#include "platform/posix/signals.hpp"
#include "platform/vt/terminal_output.hpp"

namespace vortanex::platform {

// A terminal's size in rows and columns.
struct WindowSize {
  int rows = 0;
  int columns = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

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
  // Termination, a stop request, a continue, a resize.
  void act_on_signals();
  // Takes in what the keyboard has sent, when it may have sent something.
  void read_input();
  void load_key_table();
  void check_size();
  // Sends the cursor to the far corner and asks where it went; nothing if no answer comes soon.
  std::optional<CursorReport> ask_cursor_at_far_corner();
  // The grid (or the size message) and, once the fatal error report has begun, its text.
  void draw_current();
  void draw_screen();
  void redraw_everything();
  void start_plain_on_terminal();
  // Waits in poll() until input, a signal, the key timeout or `deadline`.
  void wait_for_activity(std::optional<KeyClock::time_point> deadline);
  bool key_ready() const { return !too_small_ && keys_.has_key(); }
  // Job control: the terminal given back as it was, the process stopped; once continued, raw
  // mode again and the whole screen drawn anew.
  void suspend(int stop_signal);
  void take_again();
  // Gives the terminal back as it was: never waits long for a terminal whose output is stopped.
  void hand_back();
  // This process may set the terminal's modes: it is in the foreground (or the terminal is
  // gone, and nothing it does matters).
  bool owns_terminal() const;
  void prepare_fault_restore();
  void write_to_terminal(std::string_view bytes);
  void write_to_terminal_briefly(std::string_view bytes);
  bool write_to_standard_output(std::string_view text);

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
  bool taken_ = false;  // raw mode and our screen are on the terminal
  bool input_signalled_ = false;
  int rows_ = screen_rows;
  int columns_ = screen_columns;
  bool too_small_ = false;
  std::optional<WindowSize> size_without_window_size_;  // found once, when the terminal has none
  bool far_corner_answered_ = false;  // the size without a window size is the terminal's answer
  bool size_message_shown_ = false;
  std::optional<Grid> last_grid_;
  ScreenPosition last_cursor_{};
  CursorMark last_mark_ = CursorMark::hidden;
  std::optional<std::string> fault_restore_bytes_;  // what the fault restore is armed with
  bool standard_output_is_terminal_ = false;
  bool report_on_terminal_ = false;
  bool plain_output_started_ = false;
  ScreenPosition plain_output_start_{};
  std::string report_text_;        // as written, for standard output
  std::string report_on_screen_;   // as sent to the terminal, to draw it again
};

// The size of a terminal that does not know its own (TIOCGWINSZ gives 0 x 0, as on a serial
// console): where the terminal put the cursor when sent to its far corner, else $LINES and
// $COLUMNS, else 80 x 25.
WindowSize size_without_window_size(std::optional<CursorReport> far_corner, const char* lines,
                                    const char* columns);

}  // namespace vortanex::platform
