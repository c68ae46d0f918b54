#include "platform/terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/cp437.hpp"
#include "platform/terminfo.hpp"

namespace vortanex::platform {
namespace {

constexpr std::chrono::milliseconds fatal_report_pause{300};

std::vector<KeySequence> key_sequences_from_terminfo() {
  std::vector<KeySequence> sequences;
  for (const auto& capability : terminfo_key_capability_names()) {
    std::string bytes = terminfo::raw_string_capability(capability.name.c_str());
    if (!bytes.empty()) sequences.push_back({std::move(bytes), capability.key});
  }
  for (auto& sequence : common_key_sequences()) sequences.push_back(std::move(sequence));
  return sequences;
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

// /dev/tty has a device number of its own, so the controlling terminal is told by its session.
bool is_controlling_terminal(int fd) {
  if (!isatty(fd)) return false;
  const pid_t session = tcgetsid(fd);
  return session >= 0 && session == getsid(0);
}

int milliseconds_until(KeyClock::time_point when, KeyClock::time_point now) {
  if (when <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return wait > 1'000'000 ? 1'000'000 : static_cast<int>(wait);
}

}  // namespace

TerminalCapabilities capabilities_from_terminfo() {
  // A parameterised capability, with its stored string looked up once; none when absent.
  auto with_one = [](const char* name) -> std::function<std::string(int)> {
    std::string stored = terminfo::raw_string_capability(name);
    if (stored.empty()) return nullptr;
    return [stored](int value) { return terminfo::filled(stored, value); };
  };
  TerminalCapabilities caps;
  if (std::string cup = terminfo::raw_string_capability("cup"); !cup.empty()) {
    caps.move_cursor = [cup](int row, int column) { return terminfo::filled(cup, row, column); };
  }
  caps.set_foreground = with_one("setaf");
  caps.set_cursor_style = with_one("Ss");
  caps.move_to_column = with_one("hpa");
  caps.move_right = with_one("cuf");
  caps.move_left = with_one("cub");
  caps.erase_characters = with_one("ech");
  caps.reset_cursor_style = terminfo::string_capability("Se");
  caps.clear_screen = terminfo::string_capability("clear");
  caps.reset_attributes = terminfo::string_capability("sgr0");
  caps.bold = terminfo::string_capability("bold");
  caps.hide_cursor = terminfo::string_capability("civis");
  caps.show_cursor = terminfo::string_capability("cnorm");
  caps.very_visible_cursor = terminfo::string_capability("cvvis");
  caps.bell = terminfo::string_capability("bel");
  caps.auto_margins_off = terminfo::string_capability("rmam");
  caps.auto_margins_on = terminfo::string_capability("smam");
  caps.move_right_one = terminfo::string_capability("cuf1");
  caps.move_left_one = terminfo::string_capability("cub1");
  caps.move_down_one = terminfo::string_capability("cud1");
  caps.carriage_return = terminfo::string_capability("cr");
  caps.erase_to_line_end = terminfo::string_capability("el");
  caps.colour_count = std::max(0, terminfo::number_capability("colors"));
  const bool auto_margins = terminfo::flag_capability("am");
  const bool newline_glitch = terminfo::flag_capability("xenl");
  caps.last_column_wraps_at_once = auto_margins && !newline_glitch;
  caps.last_column_waits_to_wrap = auto_margins && newline_glitch;
  return caps;
}

std::string size_message(int rows, int columns) {
  std::string message = "Please enlarge the terminal to " + std::to_string(screen_columns) + " x " +
                        std::to_string(screen_rows) + " (it is " + std::to_string(columns) + " x " +
                        std::to_string(rows) + ")";
  // One line, even on a very narrow terminal: what to do comes first.
  if (columns > 0 && message.size() > static_cast<std::size_t>(columns)) message.resize(static_cast<std::size_t>(columns));
  return message;
}

std::unique_ptr<Terminal> Terminal::open(std::string& error_message) {
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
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
  TerminalCapabilities caps = capabilities_from_terminfo();
  if (!caps.move_cursor || caps.move_cursor(0, 0).empty() || caps.clear_screen.empty()) {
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
  const termios raw = raw_modes_of(saved);
  int set_result = 0;
  while ((set_result = tcsetattr(fd, TCSANOW, &raw)) != 0 && errno == EINTR) {
  }
  if (set_result != 0) {
    error_message = std::string("cannot set the terminal's modes: ") + std::strerror(errno);
    terminal->restored_ = true;  // nothing was changed
    return nullptr;
  }
  Terminal* self = terminal.get();
  terminal->exit_action_ = add_exit_action([self] { self->restore(); });
  return terminal;
}

Terminal::Terminal(int fd, const termios& saved_modes, TerminalCapabilities capabilities)
    : fd_(fd), saved_modes_(saved_modes), output_(std::move(capabilities)), keys_({}, 127) {
  standard_output_is_terminal_ = is_controlling_terminal(STDOUT_FILENO);
  check_size();
}

Terminal::~Terminal() {
  restore();
  ::close(fd_);
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  restoring_ = true;
  remove_exit_action(exit_action_);
  std::optional<ScreenPosition> cursor;
  // After the fatal error report the terminal cursor stands after its text, where it belongs.
  if (last_grid_ && !too_small_ && !plain_output_started_) cursor = last_cursor_;
  write_to(fd_, output_.hand_back(cursor));
  // A signal arriving now must not cost the user the terminal's modes.
  while (tcsetattr(fd_, TCSADRAIN, &saved_modes_) != 0 && errno == EINTR) {
  }
  restoring_ = false;
}

void Terminal::write_to(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      if (!restoring_) end_if_termination_pending();
    } else {
      // The terminal or the pipe is gone; its signal (SIGHUP, SIGPIPE) ends the run.
      if (!restoring_) end_if_termination_pending();
      return;
    }
  }
}

void Terminal::check_size() {
  winsize size{};
  if (ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    columns_ = size.ws_col;
  } else {
    // A terminal that does not know its size: take the description's, or trust it is big enough.
    const int rows = terminfo::number_capability("lines");
    const int columns = terminfo::number_capability("cols");
    rows_ = rows > 0 ? rows : screen_rows;
    columns_ = columns > 0 ? columns : screen_columns;
  }
  too_small_ = rows_ < screen_rows || columns_ < screen_columns;
  output_.set_terminal_size(rows_, columns_);
}

void Terminal::draw_current() {
  if (plain_output_started_) return;  // the fatal error report owns the terminal from there
  if (too_small_) {
    if (!size_message_shown_) {
      write_to(fd_, output_.message_screen(size_message(rows_, columns_)));
      size_message_shown_ = true;
    }
    return;
  }
  if (last_grid_) write_to(fd_, output_.update(*last_grid_, last_cursor_, last_mark_));
}

void Terminal::service() {
  end_if_termination_pending();
  if (take_resize_notice()) {
    check_size();
    output_.forget_shown();
    size_message_shown_ = false;
    draw_current();
  }
  read_input();
  keys_.advance(KeyClock::now());
}

void Terminal::load_key_table() {
  if (key_table_loaded_) return;
  key_table_loaded_ = true;
  const auto erase = static_cast<std::uint8_t>(saved_modes_.c_cc[VERASE]);
  keys_ = KeyDecoder(key_sequences_from_terminfo(), erase == _POSIX_VDISABLE ? 127 : erase);
}

void Terminal::read_input() {
  if (!input_may_be_waiting_) return;
  load_key_table();
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::read(fd_, buffer, sizeof buffer);
    if (count > 0) {
      keys_.feed(std::string_view(buffer, static_cast<std::size_t>(count)), KeyClock::now());
      // A short read took all there was: asking again would only find nothing.
      if (static_cast<std::size_t>(count) < sizeof buffer) break;
      continue;
    }
    if (count < 0 && errno == EINTR) {
      end_if_termination_pending();
      continue;
    }
    if (count < 0 && errno == EIO) terminal_lost();
    break;
  }
  input_may_be_waiting_ = false;
}

void Terminal::terminal_lost() {
  // As if the terminal had hung up: the hangup signal's handling restores and ends the run.
  std::raise(SIGHUP);
  end_if_termination_pending();
  restore();
  throw RunEnded{1};  // the hangup signal is ignored (nohup): nobody is left to answer
}

void Terminal::wait_for_activity(std::optional<KeyClock::time_point> deadline) {
  const auto now = KeyClock::now();
  int timeout = -1;
  if (deadline) timeout = milliseconds_until(*deadline, now);
  if (const auto settle = keys_.settle_time()) {
    const int until_settled = milliseconds_until(*settle, now);
    timeout = timeout < 0 ? until_settled : std::min(timeout, until_settled);
  }
  pollfd watched[2] = {{fd_, POLLIN, 0}, {signal_wakeup_fd(), POLLIN, 0}};
  const int ready = ::poll(watched, 2, timeout);
  if (ready < 0) return;  // EINTR: service() acts on the signal
  if (watched[1].revents != 0) drain_signal_wakeups();
  // What the wait saw waiting is read next; what arrives later, the next wait sees.
  if ((watched[0].revents & POLLIN) != 0) input_may_be_waiting_ = true;
  waited_since_key_asked_ = true;
  if ((watched[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 && (watched[0].revents & POLLIN) == 0) {
    terminal_lost();
  }
}

void Terminal::show(const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  last_grid_ = grid;
  last_cursor_ = cursor;
  last_mark_ = mark;
  draw_current();
  load_key_table();  // after the first screen is out: it does not need the keys
}

void Terminal::bell() { write_to(fd_, output_.bell()); }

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
  tcflush(fd_, TCIFLUSH);
  keys_.clear();
}

void Terminal::begin_plain_output() {
  if (!standard_output_is_terminal_) return;
  draw_current();
  const ScreenPosition cursor = (last_grid_ && !too_small_) ? last_cursor_ : ScreenPosition{};
  write_to(fd_, output_.plain_output_at(cursor));
  plain_output_started_ = true;
}

void Terminal::write_plain(std::string_view text) {
  if (!standard_output_is_terminal_) {
    write_to(STDOUT_FILENO, text);
    return;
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
  write_to(STDOUT_FILENO, shown);
}

bool Terminal::is_interactive() { return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO); }

void Terminal::pause_briefly() {
  const auto deadline = KeyClock::now() + fatal_report_pause;
  while (KeyClock::now() < deadline) {
    end_if_termination_pending();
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
