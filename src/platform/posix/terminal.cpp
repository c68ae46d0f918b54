#include "platform/posix/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/posix/controlling_terminal.hpp"
#include "platform/shared/cp437.hpp"
#include "platform/shared/last_screen.hpp"
#include "platform/posix/posix_calls.hpp"
#include "platform/shared/size_message.hpp"
#include "platform/posix/terminfo.hpp"

namespace vortanex::platform {
namespace {

constexpr std::chrono::milliseconds fatal_report_pause{300};
// How long giving the terminal back may wait for output that does not move (flow stopped).
constexpr std::chrono::milliseconds hand_back_limit{500};
// How long a terminal without a window size has to answer where its cursor is.
constexpr std::chrono::milliseconds cursor_report_timeout{250};

// The terminal's erase character (VERASE), which is the Backspace key; DEL when it has none.
std::uint8_t erase_character_of(const termios& modes) {
  const auto erase = static_cast<std::uint8_t>(modes.c_cc[VERASE]);
  return erase == _POSIX_VDISABLE ? 127 : erase;
}

termios raw_modes_of(termios modes) {
  modes.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  // Reads never wait: poll() does the waiting.
  modes.c_cc[VMIN] = 0;
  modes.c_cc[VTIME] = 0;
  return modes;
}

// A closed standard descriptor would be taken by the next open (the terminal, a printer) and
// the report written there: a read-only placeholder keeps it failing as a closed one does.
void occupy_closed_standard_descriptors() {
  // One poll() tells all three apart: a closed one is POLLNVAL.
  pollfd standard[3] = {{STDIN_FILENO, 0, 0}, {STDOUT_FILENO, 0, 0}, {STDERR_FILENO, 0, 0}};
  if (::poll(standard, 3, 0) <= 0) return;
  for (const pollfd& descriptor : standard) {
    if ((descriptor.revents & POLLNVAL) != 0) {
      const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (placeholder >= 0 && placeholder != descriptor.fd) ::close(placeholder);
    }
  }
}

// Whether the terminal reads ECMA-48 control sequences (it places the cursor with one): there
// a control it does not know, such as xterm's window operations, is read whole and ignored.
bool speaks_control_sequences(const TerminalCapabilities& capabilities) {
  if (!capabilities.move_cursor) return false;
  const std::string home = capabilities.move_cursor(0, 0);
  return home.starts_with("\x1b[") || home.starts_with("\x9b");
}

// xterm's window operation 8: resize the text area to `size`.
std::string window_size_request(WindowSize size) {
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

bool set_modes(int fd, const termios& modes) {
  while (!set_terminal_modes_now(fd, modes)) {
    if (errno != EINTR) return false;
    // A program in the background that sets the modes is sent SIGTTOU: it stops as the shell
    // expects, and tries again once it is continued (in the foreground, by fg).
    end_if_termination_pending();
    if (const int stop = take_stop_request()) stop_by_default_action(stop);
  }
  return true;
}

int milliseconds_until(KeyClock::time_point when, KeyClock::time_point now) {
  if (when <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return wait > 1'000'000 ? 1'000'000 : static_cast<int>(wait);
}

}  // namespace

WindowSize size_without_window_size(std::optional<CursorReport> far_corner, const char* lines,
                                    const char* columns) {
  if (far_corner && far_corner->row > 0 && far_corner->column > 0) return {far_corner->row, far_corner->column};
  auto count_in = [](const char* text, int otherwise) {
    if (text == nullptr || *text == '\0') return otherwise;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value <= 0 || value > 9999) return otherwise;
    return static_cast<int>(value);
  };
  return {count_in(lines, screen_rows), count_in(columns, screen_columns)};
}

std::unique_ptr<Terminal> Terminal::open(std::string& error_message) {
  // Non-blocking: no write waits where a signal could not cut it short.
  auto open_terminal = [] { return ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); };
  int fd = open_terminal();
  // An open takes the lowest free descriptor: above the standard three, all three are open.
  if (fd >= 0 && fd <= STDERR_FILENO) {
    ::close(fd);
    occupy_closed_standard_descriptors();
    fd = open_terminal();
  }
  if (fd < 0) {
    error_message = std::string("no terminal to run in (/dev/tty: ") + std::strerror(errno) +
                    "); start it from a terminal window";
    return nullptr;
  }
  termios saved{};
  if (tcgetattr(fd, &saved) != 0) {
    error_message = std::string("/dev/tty cannot be used as a terminal: ") + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::string terminfo_error;
  std::optional<terminfo::Description> description = terminfo::load(terminfo_error);
  if (!description) {
    error_message = terminfo_error;
    ::close(fd);
    return nullptr;
  }
  TerminalCapabilities caps = description->display_capabilities();
  if (!can_draw(caps)) {
    error_message = "the terminal type (TERM) cannot place the cursor or clear the screen; set TERM to "
                    "your terminal's type";
    ::close(fd);
    return nullptr;
  }
  // The other handlers follow once the first screen is out; their signals wait till then.
  if (!begin_signal_handling()) {
    error_message = std::string("cannot watch for signals: ") + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  const bool asks_window_size = speaks_control_sequences(caps);
  std::unique_ptr<Terminal> terminal(new Terminal(fd, saved, std::move(*description), std::move(caps)));
  if (!set_modes(fd, raw_modes_of(saved))) {
    error_message = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    terminal->hold_ = Hold::restored;  // nothing was changed
    return nullptr;
  }
  terminal->hold_ = Hold::taken;
  terminal->prepare_fault_restore();
  Terminal* self = terminal.get();
  terminal->exit_action_ = add_exit_action([self] { self->restore(); });
  // The printer's waits stop and continue through the terminal, as its own waits do.
  set_job_control_handler([self] { self->act_on_signals(); });
  terminal->check_size();  // in raw mode: a terminal without a window size is asked for it
  if (asks_window_size) terminal->ask_window_to_grow();
  return terminal;
}

Terminal::Terminal(int fd, const termios& saved_modes, terminfo::Description description,
                   TerminalCapabilities capabilities)
    : fd_(fd),
      saved_modes_(saved_modes),
      terminfo_(std::move(description)),
      move_cursor_(capabilities.move_cursor),
      output_(std::move(capabilities)),
      keys_({}, erase_character_of(saved_modes)) {}

Terminal::~Terminal() {
  restore();
  ::close(fd_);
}

void Terminal::restore() {
  if (hold_ == Hold::restored) return;
  const Hold hold = std::exchange(hold_, Hold::restored);
  remove_exit_action(exit_action_);
  set_job_control_handler(nullptr);
  if (hold == Hold::taken && owns_terminal()) {
    // A resize not yet acted on counts: the window may have been sized by hand since.
    winsize now{};
    const bool asked = window_request_ && window_request_->granted && ioctl(fd_, TIOCGWINSZ, &now) == 0;
    hand_back(asked ? window_size_given_back({now.ws_row, now.ws_col}) : std::string());
  }
}

void Terminal::hand_back(std::string_view last_bytes) {
  disarm_fault_restore();
  fault_restore_bytes_.reset();
  const CursorPlace place = cursor_place_at_hand_back();
  std::string bytes = std::exchange(pending_bells_, {});
  bytes += output_.hand_back(place.cursor);
  if (place.line_feed) bytes.push_back('\n');
  bytes += last_bytes;
  write_to_terminal_briefly(bytes);
  // At once: output that is stopped must not hold the modes back.
  set_modes(fd_, saved_modes_);
}

Terminal::CursorPlace Terminal::cursor_place_at_hand_back() const {
  // After the fatal error report the terminal cursor stands after its text, where it belongs.
  if (report_.start()) return {};
  const std::optional<int> last_row = last_row_left(last_grid_, too_small(), size_message_shown_);
  if (!last_row) return {};  // nothing of ours is on the screen
  // A line feed from that row: the row below, scrolling the screen where that row is the
  // terminal's last (raw mode sends it as it is, so the column stays the first).
  return {ScreenPosition{std::max(*last_row, 1), 1}, *last_row > 0};
}

bool Terminal::owns_terminal() const {
  const pid_t foreground = tcgetpgrp(fd_);
  return foreground < 0 || foreground == getpgrp();
}

void Terminal::prepare_fault_restore() {
  std::string bytes = output_.hand_back_sequence();
  // The cursor goes where giving the terminal back would put it.
  const CursorPlace place = cursor_place_at_hand_back();
  if (place.cursor) bytes += move_cursor_(place.cursor->row - 1, place.cursor->column - 1);
  if (place.line_feed) bytes.push_back('\n');
  bytes += window_size_given_back(size_);
  // Armed with these bytes already. A terminal with nothing to send back still needs its modes.
  if (fault_restore_bytes_ == bytes) return;
  arm_fault_restore(fd_, saved_modes_, bytes);
  fault_restore_bytes_ = std::move(bytes);
}

void Terminal::write_to_terminal(std::string_view new_bytes) {
  std::string with_bells;
  std::string_view bytes = new_bytes;
  if (!pending_bells_.empty()) {
    with_bells = std::exchange(pending_bells_, {});
    with_bells += new_bytes;
    bytes = with_bells;
  }
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno != EAGAIN && errno != EINTR) end_as_hung_up();  // EIO: it is gone
    // The terminal takes no more for now (its output may be stopped): wait for room or a signal.
    pollfd watched[2] = {{fd_, POLLOUT, 0}, {signal_wakeup_fd(), POLLIN, 0}};
    if (poll_terminal(watched, 2, -1) > 0 && watched[1].revents != 0) drain_signal_wakeups();
    if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) end_as_hung_up();
    end_if_termination_pending();
    if (const int stop = take_stop_request()) {
      suspend(stop);
      return;  // the whole screen has been drawn anew
    }
  }
}

void Terminal::write_to_terminal_briefly(std::string_view bytes) {
  const auto deadline = KeyClock::now() + hand_back_limit;
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    const auto now = KeyClock::now();
    if ((written < 0 && errno != EAGAIN && errno != EINTR) || now >= deadline) return;
    pollfd watched{fd_, POLLOUT, 0};
    poll_terminal(&watched, 1, milliseconds_until(deadline, now));
  }
}

bool Terminal::write_to_standard_output(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write_without_broken_pipe_signal(STDOUT_FILENO, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      end_if_termination_pending();
    } else {
      return false;
    }
  }
  return true;
}

void Terminal::check_size() {
  winsize size{};
  bool measured = true;  // the terminal's own word rather than a guess
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    size_ = {size.ws_row, size.ws_col};
    if (window_request_ && !window_request_->granted && size_ != window_request_->before) {
      window_request_->granted = size_;
    }
  } else {
    if (!size_without_window_size_) {
      const std::optional<CursorReport> far_corner = ask_cursor_at_far_corner();
      size_without_window_size_ = {size_without_window_size(far_corner, std::getenv("LINES"), std::getenv("COLUMNS")),
                                   far_corner && far_corner->row > 0 && far_corner->column > 0};
    }
    size_ = size_without_window_size_->size;
    measured = size_without_window_size_->measured;
  }
  output_.set_terminal_size(size_.rows, size_.columns, measured);
}

void Terminal::ask_window_to_grow() {
  // Once, at the start, and only for a window that says its size: a window made small later
  // was made so on purpose. The answer, if any, is a SIGWINCH.
  if (!too_small() || size_without_window_size_) return;
  window_request_ = WindowRequest{size_, std::nullopt};
  write_to_terminal(window_size_request({std::max(size_.rows, screen_rows), std::max(size_.columns, screen_columns)}));
}

std::string Terminal::window_size_given_back(WindowSize now) const {
  // Only the size the request gave: one the user has chosen since stays.
  if (!window_request_ || !window_request_->granted || now != *window_request_->granted) return {};
  return window_size_request(window_request_->before);
}

void Terminal::hold_keys_while_too_small() {
  while (std::optional<KeyPress> key = keys_.take_key()) {
    if (is_quit_key(*key)) throw RunEnded{0};
    held_keys_.push_back(*key);
  }
}

std::optional<CursorReport> Terminal::ask_cursor_at_far_corner() {
  complete_signal_handling();  // it reads and waits: a read in the background must stop us (SIGTTIN)
  const std::string ask = terminfo_.string_capability("u7");
  const std::string far_corner = terminfo_.with_parameters("cup", 998, 998);
  if (ask.empty() || far_corner.empty()) return std::nullopt;
  keys_.expect_cursor_report();
  // Where the cursor stood is kept (sc, rc) where the terminal can.
  write_to_terminal(terminfo_.string_capability("sc") + far_corner + ask + terminfo_.string_capability("rc"));
  const auto deadline = KeyClock::now() + cursor_report_timeout;
  std::optional<CursorReport> report;
  for (;;) {
    end_if_termination_pending();
    read_input();  // keys typed meanwhile stay in the decoder
    report = keys_.take_cursor_report();
    if (report || KeyClock::now() >= deadline) break;
    wait_for_activity(deadline);
  }
  keys_.expect_cursor_report(false);  // a late answer is dropped like any unasked report
  output_.forget_shown();             // the cursor may stand anywhere now
  return report;
}

void Terminal::draw_current() {
  if (report_.start()) return;  // the fatal error report owns the terminal from there
  draw_screen();
}

void Terminal::draw_screen() {
  if (hold_ != Hold::taken) return;  // given back while the process is stopped
  if (too_small()) {
    if (!size_message_shown_) {
      write_to_terminal(output_.message_screen(size_message(size_.rows, size_.columns)));
      size_message_shown_ = true;
    }
  } else if (last_grid_) {
    write_to_terminal(output_.update(*last_grid_, last_cursor_, last_mark_));
  }
  prepare_fault_restore();
}

void Terminal::redraw_everything() {
  check_size();
  output_.forget_shown();
  size_message_shown_ = false;
  if (!report_.start()) {
    draw_current();
    return;
  }
  draw_screen();
  write_to_terminal(output_.plain_output_at(*report_.start()) + report_.on_screen());
}

void Terminal::service() {
  act_on_signals();
  read_input();
  keys_.advance(KeyClock::now());
}

void Terminal::act_on_signals() {
  end_if_termination_pending();
  if (const int stop = take_stop_request()) suspend(stop);
  // A continue without a stop of ours (after SIGSTOP): another program may have used the
  // terminal meanwhile.
  if (take_continue_notice()) take_again();
  if (take_resize_notice() && hold_ == Hold::taken) redraw_everything();
}

void Terminal::suspend(int stop_signal) {
  // In the background nothing of ours is on the terminal to give back.
  if (hold_ == Hold::taken && owns_terminal()) hand_back();
  if (hold_ == Hold::taken) hold_ = Hold::stopped;
  stop_by_default_action(stop_signal);
  take_continue_notice();
  end_if_termination_pending();
  take_again();
}

void Terminal::take_again() {
  if (hold_ == Hold::restored) return;
  // Continued in the background: stop as a background program that writes is stopped, until
  // the shell brings us to the foreground.
  if (!owns_terminal()) stop_by_default_action(SIGTTOU);
  if (!owns_terminal()) {
    hold_ = Hold::stopped;
    return;
  }
  if (!set_modes(fd_, raw_modes_of(saved_modes_))) {
    // Without raw mode no key would arrive as typed nor the screen be drawn as meant: the run
    // ends as on a hang-up, with the reason for the user, whose shell has the terminal back.
    const std::string reason =
        std::string("vortanex: the terminal cannot be taken again: ") + std::strerror(errno) + "\n";
    [[maybe_unused]] const ssize_t written =
        write_without_broken_pipe_signal(STDERR_FILENO, reason.data(), reason.size());
    end_as_hung_up();
  }
  hold_ = Hold::taken;
  pending_input_ = PendingInput::none;  // what poll() said before the stop: the shell may have read it since
  redraw_everything();
  prepare_fault_restore();
}

void Terminal::load_key_table() {
  if (key_table_loaded_) return;
  key_table_loaded_ = true;
  keys_.use_sequences(terminfo_.key_sequences());
}

void Terminal::read_input() {
  if (pending_input_ == PendingInput::none) return;
  load_key_table();
  // poll() said there was input: a read that then finds none means the terminal has hung up.
  const bool input_signalled = std::exchange(pending_input_, PendingInput::none) == PendingInput::seen;
  char buffer[longest_escape_sequence];
  bool got_input = false;
  while (hold_ == Hold::taken) {
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count > 0) {
      keys_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), KeyClock::now());
      got_input = true;
      // A short read took all there was: asking again would only find nothing.
      if (static_cast<std::size_t>(count) < sizeof buffer) break;
      continue;
    }
    if (count == 0 && input_signalled && !got_input) end_as_hung_up();
    if (count < 0 && errno == EIO) end_as_hung_up();
    // EINTR included: the next wait acts on the signal and tells afresh whether input waits.
    break;
  }
}

void Terminal::wait_for_activity(std::optional<KeyClock::time_point> deadline) {
  if (!pending_bells_.empty()) write_to_terminal({});
  const auto now = KeyClock::now();
  int timeout = -1;
  if (deadline) timeout = milliseconds_until(*deadline, now);
  if (const auto settle = keys_.settle_time()) {
    const int until_settled = milliseconds_until(*settle, now);
    timeout = timeout < 0 ? until_settled : std::min(timeout, until_settled);
  }
  // Given back while stopped, the terminal is not ours to read: only a signal can wake us.
  pollfd watched[2] = {{hold_ == Hold::taken ? fd_ : -1, POLLIN, 0}, {signal_wakeup_fd(), POLLIN, 0}};
  const int ready = poll_terminal(watched, 2, timeout);
  if (ready < 0) return;  // EINTR: service() acts on the signal
  if (watched[1].revents != 0) drain_signal_wakeups();
  // Hung up, with or without POLLIN alongside.
  if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) end_as_hung_up();
  // What the wait saw waiting is read next; what arrives later, the next wait sees.
  if ((watched[0].revents & POLLIN) != 0) {
    pending_input_ = PendingInput::seen;
  } else if (pending_input_ == PendingInput::seen) {
    pending_input_ = PendingInput::maybe;
  }
  waited_since_key_asked_ = true;
}

void Terminal::show(const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  last_grid_ = grid;
  last_cursor_ = cursor;
  last_mark_ = mark;
  draw_current();
  // After the first screen is out: it needs neither the keys nor most of the signals.
  load_key_table();
  complete_signal_handling();
}

void Terminal::bell() {
  if (hold_ == Hold::taken) pending_bells_ += output_.bell();
}

std::optional<KeyPress> Terminal::take_key() {
  // Asks the terminal only when no key is queued and no wait has looked since the last key was
  // asked for: a key typed after that look is seen by the next wait.
  if (!keys_.has_key() && !waited_since_key_asked_ && pending_input_ == PendingInput::none) {
    pending_input_ = PendingInput::maybe;
  }
  waited_since_key_asked_ = false;
  service();
  if (too_small()) {  // the program waits until its screen can be seen
    hold_keys_while_too_small();
    return std::nullopt;
  }
  if (!held_keys_.empty()) {
    const KeyPress key = held_keys_.front();
    held_keys_.pop_front();
    return key;
  }
  return keys_.take_key();
}

bool Terminal::wait_for_key(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<KeyClock::time_point> deadline;
  if (timeout) deadline = KeyClock::now() + *timeout;
  for (;;) {
    service();
    if (too_small()) hold_keys_while_too_small();
    if (key_ready()) return true;
    if (deadline && KeyClock::now() >= *deadline) return false;
    wait_for_activity(deadline);
  }
}

void Terminal::discard_waiting_keys() {
  service();
  if (hold_ == Hold::taken) tcflush(fd_, TCIFLUSH);
  keys_.clear();
  held_keys_.clear();
}

std::string PlainReport::add_to_screen(std::string_view text) {
  // Raw mode sends line ends as they are, so the terminal needs its carriage return too.
  std::string shown;
  for (char c : text) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == '\n') {
      shown += "\r\n";
    } else if (code >= 32 && code < 127) {
      shown.push_back(c);
    } else {
      shown += cp437_to_utf8(code);
    }
  }
  on_screen_ += shown;
  return shown;
}

PlainReport::Destination Terminal::report_destination() {
  // Asked only when a report is written: the start-up makes no call it does not need.
  if (report_.destination() == PlainReport::Destination::undecided) {
    report_.send_to(is_controlling_terminal(STDOUT_FILENO) ? PlainReport::Destination::terminal
                                                           : PlainReport::Destination::standard_output);
  }
  return report_.destination();
}

void Terminal::begin_plain_output() {
  if (report_destination() != PlainReport::Destination::terminal) return;
  draw_current();
  start_plain_on_terminal();
}

void Terminal::start_plain_on_terminal() {
  report_.begin_at((last_grid_ && !too_small()) ? last_cursor_ : ScreenPosition{});
  if (hold_ == Hold::taken) write_to_terminal(output_.plain_output_at(*report_.start()));
}

void Terminal::write_plain(std::string_view text) {
  report_.add(text);
  if (report_destination() != PlainReport::Destination::terminal) {
    if (write_to_standard_output(text)) return;
    // Standard output is gone (a closed pipe, a full disk, a closed descriptor): the report goes
    // to the terminal, whole, so that it is not lost.
    report_.send_to(PlainReport::Destination::terminal);
    draw_current();
    start_plain_on_terminal();
    text = report_.written();
  }
  const std::string shown = report_.add_to_screen(text);
  if (hold_ == Hold::taken) write_to_terminal(shown);
}

bool Terminal::is_interactive() {
  return is_controlling_terminal(STDIN_FILENO) && is_controlling_terminal(STDOUT_FILENO);
}

void Terminal::pause_briefly() {
  if (!pending_bells_.empty()) write_to_terminal({});
  const auto deadline = KeyClock::now() + fatal_report_pause;
  while (KeyClock::now() < deadline) {
    act_on_signals();
    pollfd watched{signal_wakeup_fd(), POLLIN, 0};
    if (::poll(&watched, 1, milliseconds_until(deadline, KeyClock::now())) > 0) drain_signal_wakeups();
  }
}

void Terminal::discard_typed_ahead() { discard_waiting_keys(); }

void Terminal::await_key_without_echo() {
  // Any key will do, whatever the terminal's size: the report is plain text and is not redrawn.
  for (;;) {
    service();
    if (keys_.take_key()) return;
    wait_for_activity(std::nullopt);
  }
}

}  // namespace vortanex::platform
