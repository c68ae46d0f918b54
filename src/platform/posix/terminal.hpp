#pragma once
// The controlling terminal as the PC's screen and keyboard: terminfo output of the grid, raw
// keyboard input decoded into PC key pairs, and the plain console of the fatal error report.
#include <termios.h>

#include <chrono>
#include <deque>
#include <functional>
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

// The fatal error report as plain text: the text as written (for standard output) and, once it
// goes to the terminal, the bytes that show it there (to draw it again after a stop).
class PlainReport {
 public:
  // Where the report goes: standard output, or the terminal when standard output is the
  // terminal or has failed.
  enum class Destination { undecided, standard_output, terminal };
  Destination destination() const { return destination_; }
  void send_to(Destination destination) { destination_ = destination; }

  // Where on the screen its text began; empty until it has begun there.
  std::optional<ScreenPosition> start() const { return start_; }
  void begin_at(ScreenPosition at) { start_ = at; }

  void add(std::string_view text) { written_ += text; }
  const std::string& written() const { return written_; }
  // The terminal's bytes for `text` (raw mode: a line end with its carriage return, code page
  // 437 as UTF-8), kept with what the terminal was sent before.
  std::string add_to_screen(std::string_view text);
  const std::string& on_screen() const { return on_screen_; }

 private:
  Destination destination_ = Destination::undecided;
  std::optional<ScreenPosition> start_;
  std::string written_;
  std::string on_screen_;
};

class Terminal final : public Display, public KeySource, public FatalErrorConsole {
 public:
  // Opens /dev/tty, reads its terminfo description, enters raw mode and installs the signal
  // handling. Null, with a message for the user, when there is no usable terminal.
  static std::unique_ptr<Terminal> open(std::string& error_message);
  ~Terminal() override;
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Leaves the last screen visible with the cursor at the start of the row below everything on
  // it (after the fatal error report: after its text), the cursor shown in its normal shape, the
  // window at the size it had if it was asked to grow, and the terminal modes as they were
  // before open(). Only the first call acts.
  void restore();

  // Display
  void show(const Grid& grid, ScreenPosition cursor, CursorMark mark) override;
  // Sent with the next write, or before the next wait: a paste that overflows the answer makes
  // no write of its own for each bell.
  void bell() override;

  // KeySource. While the size message shows, keys are held for the dialogue, but Q, q and
  // Ctrl-C end the run at once (RunEnded, exit status 0).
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
  // Whose the terminal is: not yet ours; ours (raw mode, our screen); given back while the
  // process is stopped or in the background; given back for good.
  enum class Hold { untaken, taken, stopped, restored };
  // What a read() may find: nothing known; maybe input (a key is asked for); input poll() saw,
  // so that a read finding none means the terminal has hung up.
  enum class PendingInput { none, maybe, seen };
  // The size of a terminal without a window size, found once, and whether the terminal said it
  // (rather than the environment or the default).
  struct GuessedSize {
    WindowSize size;
    bool measured = false;
  };
  // The window asked to grow at the start (xterm's window operation), for the size it had then
  // to be given back at the end; `granted` is the first other size it took after the request.
  struct WindowRequest {
    WindowSize before;
    std::optional<WindowSize> granted;
  };

  Terminal(int fd, const termios& saved_modes, TerminalCapabilities capabilities);

  // Acts on what signals reported, then takes in whatever the keyboard has sent.
  void service();
  // Termination, a stop request, a continue, a resize.
  void act_on_signals();
  // Takes in what the keyboard has sent, when it may have sent something.
  void read_input();
  void load_key_table();
  void check_size();
  bool too_small() const { return size_.rows < screen_rows || size_.columns < screen_columns; }
  // Asks a window smaller than the grid to grow, where the terminal speaks ECMA-48 controls.
  void ask_window_to_grow();
  // The request that gives the window its old size back, when it grew as asked and `now` is
  // still that size; else nothing.
  std::string window_size_given_back(WindowSize now) const;
  // Moves the keys typed while the size message shows out of the decoder; a quit key among
  // them ends the run.
  void hold_keys_while_too_small();
  // Sends the cursor to the far corner and asks where it went; nothing if no answer comes soon.
  std::optional<CursorReport> ask_cursor_at_far_corner();
  // The grid (or the size message) and, once the fatal error report has begun, its text.
  void draw_current();
  void draw_screen();
  void redraw_everything();
  void start_plain_on_terminal();
  PlainReport::Destination report_destination();
  // Waits in poll() until input, a signal, the key timeout or `deadline`.
  void wait_for_activity(std::optional<KeyClock::time_point> deadline);
  bool key_ready() const { return !too_small() && (!held_keys_.empty() || keys_.has_key()); }
  // Job control: the terminal given back as it was, the process stopped; once continued, raw
  // mode again and the whole screen drawn anew.
  void suspend(int stop_signal);
  void take_again();
  // Gives the terminal back as it was: never waits long for a terminal whose output is stopped.
  void hand_back(std::string_view last_bytes = {});
  // Where the cursor goes when the terminal is given back (nowhere: it stays), and whether a line
  // feed follows, for a row of its own below the last screen's last row that holds anything.
  struct CursorPlace {
    std::optional<ScreenPosition> cursor;
    bool line_feed = false;
  };
  CursorPlace cursor_place_at_hand_back() const;
  // This process may set the terminal's modes: it is in the foreground (or the terminal is
  // gone, and nothing it does matters).
  bool owns_terminal() const;
  void prepare_fault_restore();
  // Writes `bytes`, after any bell that is waiting to be sent.
  void write_to_terminal(std::string_view bytes);
  void write_to_terminal_briefly(std::string_view bytes);
  bool write_to_standard_output(std::string_view text);

  int fd_;
  termios saved_modes_;
  Hold hold_ = Hold::untaken;
  std::function<std::string(int row, int column)> move_cursor_;  // for the fault restore's bytes
  TerminalOutput output_;
  KeyDecoder keys_;  // its table is built at the first screen or the first read
  bool key_table_loaded_ = false;
  std::deque<KeyPress> held_keys_;  // typed while the size message showed
  PendingInput pending_input_ = PendingInput::none;
  // A wait has looked at the terminal since take_key() was last called.
  bool waited_since_key_asked_ = false;
  std::string pending_bells_;
  ExitActionHandle exit_action_ = 0;
  WindowSize size_{screen_rows, screen_columns};
  std::optional<GuessedSize> size_without_window_size_;
  std::optional<WindowRequest> window_request_;
  bool size_message_shown_ = false;
  std::optional<Grid> last_grid_;
  ScreenPosition last_cursor_{};
  CursorMark last_mark_ = CursorMark::hidden;
  std::optional<std::string> fault_restore_bytes_;  // what the fault restore is armed with
  PlainReport report_;
};

// The size of a terminal that does not know its own (TIOCGWINSZ gives 0 x 0, as on a serial
// console): where the terminal put the cursor when sent to its far corner, else $LINES and
// $COLUMNS, else 80 x 25.
WindowSize size_without_window_size(std::optional<CursorReport> far_corner, const char* lines,
                                    const char* columns);

}  // namespace vortanex::platform
