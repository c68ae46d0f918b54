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
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int placeholder = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
      if (placeholder >= 0 && placeholder != fd) ::close(placeholder);
    }
  }
}

bool set_modes(int fd, const termios& modes) {
  while (tcsetattr(fd, TCSANOW, &modes) != 0) {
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
  occupy_closed_standard_descriptors();
  // Non-blocking: no write waits where a signal could not cut it short.
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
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
  if (!terminfo::load(fd, terminfo_error)) {
    error_message = terminfo_error;
    ::close(fd);
    return nullptr;
  }
  TerminalCapabilities caps = terminfo::display_capabilities();
  if (!can_draw(caps)) {
    error_message = "the terminal type (TERM) cannot place the cursor or clear the screen; set TERM to "
                    "your terminal's type";
    ::close(fd);
    return nullptr;
  }
  if (!install_signal_handling()) {
    error_message = std::string("cannot watch for signals: ") + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<Terminal> terminal(new Terminal(fd, saved, std::move(caps)));
  if (!set_modes(fd, raw_modes_of(saved))) {
    error_message = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    terminal->restored_ = true;  // nothing was changed
    return nullptr;
  }
  terminal->taken_ = true;
  terminal->prepare_fault_restore();
  Terminal* self = terminal.get();
  terminal->exit_action_ = add_exit_action([self] { self->restore(); });
  terminal->check_size();  // in raw mode: a terminal without a window size is asked for it
  return terminal;
}

Terminal::Terminal(int fd, const termios& saved_modes, TerminalCapabilities capabilities)
    : fd_(fd),
      saved_modes_(saved_modes),
      output_(std::move(capabilities)),
      keys_({}, erase_character_of(saved_modes)) {
  standard_output_is_terminal_ = is_controlling_terminal(STDOUT_FILENO);
  report_on_terminal_ = standard_output_is_terminal_;
}

Terminal::~Terminal() {
  restore();
  ::close(fd_);
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  remove_exit_action(exit_action_);
  if (taken_ && owns_terminal()) hand_back();
}

void Terminal::hand_back() {
  disarm_fault_restore();
  fault_restore_bytes_.reset();
  taken_ = false;
  std::optional<ScreenPosition> cursor;
  // After the fatal error report the terminal cursor stands after its text, where it belongs.
  if (last_grid_ && !too_small_ && !plain_output_started_) cursor = last_cursor_;
  write_to_terminal_briefly(output_.hand_back(cursor));
  // At once: output that is stopped must not hold the modes back.
  set_modes(fd_, saved_modes_);
}

bool Terminal::owns_terminal() const {
  const pid_t foreground = tcgetpgrp(fd_);
  return foreground < 0 || foreground == getpgrp();
}

void Terminal::prepare_fault_restore() {
  std::string bytes = output_.hand_back_sequence();
  // Armed with these bytes already. A terminal with nothing to send back still needs its modes.
  if (fault_restore_bytes_ == bytes) return;
  arm_fault_restore(fd_, saved_modes_, bytes);
  fault_restore_bytes_ = std::move(bytes);
}

void Terminal::write_to_terminal(std::string_view bytes) {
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
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    if (!size_without_window_size_) {
      const std::optional<CursorReport> far_corner = ask_cursor_at_far_corner();
      far_corner_answered_ = far_corner && far_corner->row > 0 && far_corner->column > 0;
      size_without_window_size_ =
          size_without_window_size(far_corner, std::getenv("LINES"), std::getenv("COLUMNS"));
    }
    rows_ = size_without_window_size_->rows;
    columns_ = size_without_window_size_->columns;
    measured = far_corner_answered_;
  }
  too_small_ = rows_ < screen_rows || columns_ < screen_columns;
  output_.set_terminal_size(rows_, columns_, measured);
}

std::optional<CursorReport> Terminal::ask_cursor_at_far_corner() {
  const std::string ask = terminfo::string_capability("u7");
  const std::string far_corner = terminfo::with_parameters("cup", 998, 998);
  if (ask.empty() || far_corner.empty()) return std::nullopt;
  keys_.expect_cursor_report();
  // Where the cursor stood is kept (sc, rc) where the terminal can.
  write_to_terminal(terminfo::string_capability("sc") + far_corner + ask + terminfo::string_capability("rc"));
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
  if (plain_output_started_) return;  // the fatal error report owns the terminal from there
  draw_screen();
}

void Terminal::draw_screen() {
  if (!taken_) return;  // given back while the process is stopped
  if (too_small_) {
    if (!size_message_shown_) {
      write_to_terminal(output_.message_screen(size_message(rows_, columns_)));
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
  if (!plain_output_started_) {
    draw_current();
    return;
  }
  draw_screen();
  write_to_terminal(output_.plain_output_at(plain_output_start_) + report_on_screen_);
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
  if (take_resize_notice() && taken_) redraw_everything();
}

void Terminal::suspend(int stop_signal) {
  // In the background nothing of ours is on the terminal to give back.
  if (taken_ && owns_terminal()) hand_back();
  stop_by_default_action(stop_signal);
  take_continue_notice();
  end_if_termination_pending();
  take_again();
}

void Terminal::take_again() {
  if (restored_) return;
  // Continued in the background: stop as a background program that writes is stopped, until
  // the shell brings us to the foreground.
  if (!owns_terminal()) stop_by_default_action(SIGTTOU);
  if (!owns_terminal()) {
    taken_ = false;
    return;
  }
  set_modes(fd_, raw_modes_of(saved_modes_));
  taken_ = true;
  input_signalled_ = false;  // what poll() said before the stop: the shell may have read it since
  input_may_be_waiting_ = false;
  redraw_everything();
  prepare_fault_restore();
}

void Terminal::load_key_table() {
  if (key_table_loaded_) return;
  key_table_loaded_ = true;
  keys_.use_sequences(terminfo::key_sequences());
}

void Terminal::read_input() {
  if (!input_may_be_waiting_) return;
  load_key_table();
  // poll() said there was input: a read that then finds none means the terminal has hung up.
  const bool input_signalled = std::exchange(input_signalled_, false);
  char buffer[4096];
  bool got_input = false;
  while (taken_) {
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
  input_may_be_waiting_ = false;
}

void Terminal::wait_for_activity(std::optional<KeyClock::time_point> deadline) {
  const auto now = KeyClock::now();
  int timeout = -1;
  if (deadline) timeout = milliseconds_until(*deadline, now);
  if (const auto settle = keys_.settle_time()) {
    const int until_settled = milliseconds_until(*settle, now);
    timeout = timeout < 0 ? until_settled : std::min(timeout, until_settled);
  }
  // Given back while stopped, the terminal is not ours to read: only a signal can wake us.
  pollfd watched[2] = {{taken_ ? fd_ : -1, POLLIN, 0}, {signal_wakeup_fd(), POLLIN, 0}};
  const int ready = poll_terminal(watched, 2, timeout);
  if (ready < 0) return;  // EINTR: service() acts on the signal
  if (watched[1].revents != 0) drain_signal_wakeups();
  // Hung up, with or without POLLIN alongside.
  if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) end_as_hung_up();
  input_signalled_ = (watched[0].revents & POLLIN) != 0;
  // What the wait saw waiting is read next; what arrives later, the next wait sees.
  if (input_signalled_) input_may_be_waiting_ = true;
  waited_since_key_asked_ = true;
}

void Terminal::show(const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  last_grid_ = grid;
  last_cursor_ = cursor;
  last_mark_ = mark;
  draw_current();
  load_key_table();  // after the first screen is out: it does not need the keys
}

void Terminal::bell() {
  if (taken_) write_to_terminal(output_.bell());
}

std::optional<KeyPress> Terminal::take_key() {
  // Asks the terminal only when no key is queued and no wait has looked since the last key was
  // asked for: a key typed after that look is seen by the next wait.
  if (!keys_.has_key() && !waited_since_key_asked_) input_may_be_waiting_ = true;
  waited_since_key_asked_ = false;
  service();
  if (too_small_) return std::nullopt;  // the program waits until its screen can be seen
  return keys_.take_key();
}

bool Terminal::wait_for_key(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<KeyClock::time_point> deadline;
  if (timeout) deadline = KeyClock::now() + *timeout;
  for (;;) {
    service();
    if (key_ready()) return true;
    if (deadline && KeyClock::now() >= *deadline) return false;
    wait_for_activity(deadline);
  }
}

void Terminal::discard_waiting_keys() {
  service();
  if (taken_) tcflush(fd_, TCIFLUSH);
  keys_.clear();
}

void Terminal::begin_plain_output() {
  if (!report_on_terminal_) return;
  draw_current();
  start_plain_on_terminal();
}

void Terminal::start_plain_on_terminal() {
  plain_output_start_ = (last_grid_ && !too_small_) ? last_cursor_ : ScreenPosition{};
  plain_output_started_ = true;
  if (taken_) write_to_terminal(output_.plain_output_at(plain_output_start_));
}

void Terminal::write_plain(std::string_view text) {
  report_text_ += text;
  if (!report_on_terminal_) {
    if (write_to_standard_output(text)) return;
    // Standard output is gone (a closed pipe, a full disk, a closed descriptor): the report goes
    // to the terminal, whole, so that it is not lost.
    report_on_terminal_ = true;
    draw_current();
    start_plain_on_terminal();
    text = report_text_;
  }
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
  report_on_screen_ += shown;
  if (taken_) write_to_terminal(shown);
}

bool Terminal::is_interactive() {
  return is_controlling_terminal(STDIN_FILENO) && standard_output_is_terminal_;
}

void Terminal::pause_briefly() {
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
