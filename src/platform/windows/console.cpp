#include "platform/windows/console.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/shared/cp437.hpp"
#include "platform/shared/last_screen.hpp"
#include "console/pc_keys.hpp"
#include "platform/shared/size_message.hpp"
#include "platform/windows/console_keys.hpp"
#include "platform/windows/console_output.hpp"

namespace vortanex::platform {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds fatal_report_pause{300};
constexpr WORD plain_attribute = 7;
// Ctrl-C as the PC gives it: the character 3 on the key C.
constexpr KeyPress ctrl_c{3, 46};

int width_of(const SMALL_RECT& window) { return window.Right - window.Left + 1; }
int height_of(const SMALL_RECT& window) { return window.Bottom - window.Top + 1; }

HANDLE open_console(const wchar_t* name) {
  return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, 0, nullptr);
}

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Keys arrive as events, one at a time: no line editing, no echo, and Ctrl-C as a key. Window
// input reports size changes.
DWORD raw_input_mode(DWORD mode) {
  mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                              ENABLE_VIRTUAL_TERMINAL_INPUT | ENABLE_MOUSE_INPUT);
  return mode | ENABLE_WINDOW_INPUT;
}

// The cell API draws the grid; text of the fatal error report goes through the ordinary output,
// with line ends and wrapping, and no escape sequences interpreted.
constexpr DWORD plain_output_mode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

DWORD milliseconds_until(Clock::time_point when) {
  const auto now = Clock::now();
  if (when <= now) return 0;
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(when - now).count();
  return wait > 1'000'000 ? 1'000'000 : static_cast<DWORD>(wait);
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error_message) {
  const HANDLE input = open_console(L"CONIN$");
  const HANDLE output = open_console(L"CONOUT$");
  if (!is_console(input) || !is_console(output)) {
    if (input != INVALID_HANDLE_VALUE) CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) CloseHandle(output);
    error_message = "no console to run in; start it from a console window (Command Prompt, PowerShell or "
                    "Windows Terminal)";
    return nullptr;
  }
  SavedState saved{};
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  if (!GetConsoleMode(input, &saved.input_mode) || !GetConsoleMode(output, &saved.output_mode) ||
      !GetConsoleCursorInfo(output, &saved.cursor) || !GetConsoleScreenBufferInfo(output, &buffer)) {
    error_message = "the console cannot be used (its modes cannot be read)";
    CloseHandle(input);
    CloseHandle(output);
    return nullptr;
  }
  saved.attributes = buffer.wAttributes;
  if (!install_ctrl_handling()) {
    error_message = "cannot watch for Ctrl-Break and the console's close";
    CloseHandle(input);
    CloseHandle(output);
    return nullptr;
  }
  std::unique_ptr<Terminal> terminal(new Terminal(input, output, saved));
  if (!SetConsoleMode(input, raw_input_mode(saved.input_mode)) || !SetConsoleMode(output, plain_output_mode)) {
    error_message = "cannot set the console's modes";
    terminal->restore();
    return nullptr;
  }
  Terminal* self = terminal.get();
  terminal->exit_action_ = add_exit_action([self] { self->restore(); });
  terminal->ask_for_screen_size();
  return terminal;
}

Terminal::Terminal(HANDLE input, HANDLE output, const SavedState& saved)
    : input_(input), output_(output), saved_(saved) {
  standard_output_is_console_ = is_console(GetStdHandle(STD_OUTPUT_HANDLE));
  check_size();
}

Terminal::~Terminal() {
  restore();
  CloseHandle(input_);
  CloseHandle(output_);
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  remove_exit_action(exit_action_);
  // After the fatal error report the cursor stands after its text, where it belongs.
  if (!plain_output_started_) leave_last_screen();
  give_size_back();
  SetConsoleCursorInfo(output_, &saved_.cursor);
  SetConsoleTextAttribute(output_, saved_.attributes);
  SetConsoleMode(input_, saved_.input_mode);
  SetConsoleMode(output_, saved_.output_mode);
}

void Terminal::ask_for_screen_size() {
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  if (!GetConsoleScreenBufferInfo(output_, &buffer)) return;
  if (width_of(buffer.srWindow) >= screen_columns && height_of(buffer.srWindow) >= screen_rows) return;
  // The buffer first (a window never reaches past it), then the window, each as far as the
  // console allows; what is not granted leaves the size message up.
  const ConsoleSize before{buffer.dwSize, buffer.srWindow};
  const ConsoleSize wanted = size_for_screen(before, GetLargestConsoleWindowSize(output_));
  if ((wanted.buffer.X != before.buffer.X || wanted.buffer.Y != before.buffer.Y) &&
      !SetConsoleScreenBufferSize(output_, wanted.buffer)) {
    return;
  }
  size_before_ = before;
  SetConsoleWindowInfo(output_, TRUE, &wanted.window);
  check_size();
}

void Terminal::give_size_back() {
  if (!size_before_) return;
  CONSOLE_SCREEN_BUFFER_INFO now{};
  if (!GetConsoleScreenBufferInfo(output_, &now)) return;
  // The old size, moved down where needed so that the cursor stays in sight; then the buffer,
  // which the smaller window now fits.
  const SMALL_RECT& before = size_before_->window;
  const SHORT rows = static_cast<SHORT>(height_of(before));
  const SHORT top = std::max<SHORT>(before.Top, static_cast<SHORT>(now.dwCursorPosition.Y - rows + 1));
  const SMALL_RECT window{before.Left, top, before.Right, static_cast<SHORT>(top + rows - 1)};
  SetConsoleWindowInfo(output_, TRUE, &window);
  SetConsoleScreenBufferSize(output_, size_before_->buffer);
}

void Terminal::leave_last_screen() {
  // The last screen stays; the cursor goes to the first column of the row below the last row
  // that holds anything, so what comes next starts on a line of its own. A line feed takes it
  // there, scrolling where that row is the console's last.
  const std::optional<int> last_row = last_row_left(last_grid_, too_small_, size_message_shown_);
  if (!last_row) return;  // nothing of ours is on the console
  SetConsoleCursorPosition(output_, window_position(std::max(*last_row, 1), 1));
  SetConsoleTextAttribute(output_, saved_.attributes);
  if (*last_row > 0) write_console(L"\r\n");
}

COORD Terminal::window_position(int row, int column) const {
  // The cursor of column 81 (past the last column) stands in column 80.
  const int shown_column = std::min(column, screen_columns);
  return COORD{static_cast<SHORT>(window_.Left + shown_column - 1), static_cast<SHORT>(window_.Top + row - 1)};
}

bool Terminal::check_size() {
  CONSOLE_SCREEN_BUFFER_INFO buffer{};
  if (!GetConsoleScreenBufferInfo(output_, &buffer)) return false;
  const bool moved = buffer.srWindow.Left != window_.Left || buffer.srWindow.Top != window_.Top ||
                     buffer.srWindow.Right != window_.Right || buffer.srWindow.Bottom != window_.Bottom;
  window_ = buffer.srWindow;
  const int rows = window_.Bottom - window_.Top + 1;
  const int columns = window_.Right - window_.Left + 1;
  const bool was_too_small = too_small_;
  too_small_ = rows < screen_rows || columns < screen_columns;
  if (!moved && was_too_small == too_small_) return false;
  shown_grid_.reset();
  shown_mark_.reset();
  shown_cursor_.reset();
  size_message_shown_ = false;
  return true;
}

void Terminal::clear_window() {
  const int rows = window_.Bottom - window_.Top + 1;
  const int columns = window_.Right - window_.Left + 1;
  for (int row = 0; row < rows; ++row) {
    const COORD start{window_.Left, static_cast<SHORT>(window_.Top + row)};
    DWORD written = 0;
    FillConsoleOutputCharacterW(output_, L' ', static_cast<DWORD>(columns), start, &written);
    FillConsoleOutputAttribute(output_, plain_attribute, static_cast<DWORD>(columns), start, &written);
  }
}

void Terminal::show_size_message() {
  if (size_message_shown_) return;
  clear_window();
  const int rows = window_.Bottom - window_.Top + 1;
  const int columns = window_.Right - window_.Left + 1;
  const std::string message = size_message(rows, columns);
  const std::wstring wide(message.begin(), message.end());
  DWORD written = 0;
  WriteConsoleOutputCharacterW(output_, wide.data(), static_cast<DWORD>(wide.size()),
                               COORD{window_.Left, window_.Top}, &written);
  SetConsoleCursorPosition(output_, COORD{window_.Left, window_.Top});
  size_message_shown_ = true;
}

void Terminal::draw_grid() {
  if (!shown_grid_) clear_window();
  // A cleared window shows blank cells of the plain colour: only what differs is written.
  const std::vector<CellBlock> blocks = changed_blocks(shown_grid_.value_or(Grid{}), *last_grid_);
  // The console sends its terminal every change as it comes: a cursor that hides goes before
  // the cells, one that shows after them, and the cursor stands in its place before the cells
  // are written, so that the terminal's cursor is not taken back to where it stood.
  if (last_mark_ == CursorMark::hidden) show_mark();
  if (shown_cursor_ != last_cursor_) {
    SetConsoleCursorPosition(output_, window_position(last_cursor_.row, last_cursor_.column));
    shown_cursor_ = last_cursor_;
  }
  if (!blocks.empty()) {
    const ConsoleCells cells = console_cells_of(*last_grid_);
    for (const CellBlock& block : blocks) {
      SMALL_RECT region{static_cast<SHORT>(window_.Left + block.left), static_cast<SHORT>(window_.Top + block.top),
                        static_cast<SHORT>(window_.Left + block.right), static_cast<SHORT>(window_.Top + block.bottom)};
      const ConsoleCells* written = &cells;
      ConsoleCells blanked;
      if (block.blank_from <= block.right) {
        blanked = cells;
        for (int row = block.top; row <= block.bottom; ++row) {
          for (int column = block.blank_from; column <= block.right; ++column) {
            CHAR_INFO& cell = blanked[static_cast<std::size_t>(row * screen_columns + column)];
            cell.Char.UnicodeChar = L' ';
            cell.Attributes = plain_attribute;
          }
        }
        written = &blanked;
      }
      WriteConsoleOutputW(output_, written->data(), COORD{screen_columns, screen_rows},
                          COORD{static_cast<SHORT>(block.left), static_cast<SHORT>(block.top)}, &region);
    }
  }
  shown_grid_ = *last_grid_;
  show_mark();
}

void Terminal::show_mark() {
  if (shown_mark_ == last_mark_) return;
  const CONSOLE_CURSOR_INFO info = cursor_info_of(last_mark_);
  SetConsoleCursorInfo(output_, &info);
  shown_mark_ = last_mark_;
}

void Terminal::draw_current() {
  if (plain_output_started_) return;  // the fatal error report owns the console from there
  if (too_small_) {
    show_size_message();
    return;
  }
  if (last_grid_) draw_grid();
}

void Terminal::service() {
  // The wake-up is reset before anything is looked at, so nothing that arrives meanwhile is missed.
  for (int breaks = take_break_requests(); breaks > 0; --breaks) keys_.push_back(ctrl_c);
  end_if_termination_pending();
  read_input();
  // The size is asked at every wake-up: a size event wakes the wait, and nothing is missed if a
  // console changes its window without one.
  if (check_size()) draw_current();
  // While the screen cannot be seen the keys are held for the dialogue, but Q and Ctrl-C end
  // the run, as the size message says.
  if (too_small_ && !plain_output_started_ && std::any_of(keys_.begin(), keys_.end(), is_quit_key)) {
    throw RunEnded{0};
  }
}

void Terminal::read_input() {
  for (;;) {
    DWORD waiting = 0;
    if (!GetNumberOfConsoleInputEvents(input_, &waiting) || waiting == 0) return;
    INPUT_RECORD records[64];
    DWORD count = 0;
    if (!ReadConsoleInputW(input_, records, static_cast<DWORD>(std::size(records)), &count)) return;
    // Size events only wake the wait: service() looks at the size itself.
    for (DWORD index = 0; index < count; ++index) {
      const INPUT_RECORD& record = records[index];
      if (record.EventType != KEY_EVENT) continue;
      const auto key = pc_key_of(record.Event.KeyEvent);
      if (!key) continue;
      for (WORD repeat = std::max<WORD>(1, record.Event.KeyEvent.wRepeatCount); repeat > 0; --repeat) {
        keys_.push_back(*key);
      }
    }
  }
}

void Terminal::wait_for_activity(std::optional<Clock::time_point> deadline) {
  const HANDLE watched[2] = {input_, ctrl_event_wakeup()};
  WaitForMultipleObjects(2, watched, FALSE, deadline ? milliseconds_until(*deadline) : INFINITE);
}

void Terminal::show(const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  last_grid_ = grid;
  last_cursor_ = cursor;
  last_mark_ = mark;
  check_size();
  draw_current();
}

void Terminal::write_console(std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteConsoleW(output_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) || written == 0) {
      return;
    }
    text.remove_prefix(written);
  }
}

void Terminal::bell() { write_console(L"\a"); }

std::optional<KeyPress> Terminal::take_key() {
  service();
  if (too_small_ || keys_.empty()) return std::nullopt;  // the program waits until its screen can be seen
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

bool Terminal::wait_for_key(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<Clock::time_point> deadline;
  if (timeout) deadline = Clock::now() + *timeout;
  for (;;) {
    service();
    if (key_ready()) return true;
    if (deadline && Clock::now() >= *deadline) return false;
    wait_for_activity(deadline);
  }
}

void Terminal::discard_waiting_keys() {
  service();
  FlushConsoleInputBuffer(input_);
  keys_.clear();
}

void Terminal::begin_plain_output() {
  report_on_console_ = standard_output_is_console_;
  if (report_on_console_) start_plain_on_console();
}

void Terminal::start_plain_on_console() {
  draw_current();
  const ScreenPosition cursor = (last_grid_ && !too_small_) ? last_cursor_ : ScreenPosition{};
  SetConsoleCursorPosition(output_, window_position(cursor.row, cursor.column));
  SetConsoleTextAttribute(output_, plain_attribute);
  SetConsoleCursorInfo(output_, &saved_.cursor);
  plain_output_started_ = true;
}

bool Terminal::write_to_standard_output(std::string_view text) {
  const HANDLE standard_output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (standard_output == nullptr || standard_output == INVALID_HANDLE_VALUE) return false;
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(standard_output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

void Terminal::write_plain(std::string_view text) {
  report_text_ += text;
  if (!report_on_console_) {
    if (write_to_standard_output(text)) return;
    // Standard output is gone (a closed pipe, a full disk, no handle): the report goes to the
    // console, whole, so that it is not lost.
    report_on_console_ = true;
    start_plain_on_console();
    text = report_text_;
  }
  std::wstring shown;
  for (char c : text) {
    if (c == '\n') {
      shown += L"\r\n";
    } else {
      shown.push_back(static_cast<wchar_t>(cp437_to_unicode(static_cast<std::uint8_t>(c))));
    }
  }
  write_console(shown);
}

bool Terminal::is_interactive() {
  return is_console(GetStdHandle(STD_INPUT_HANDLE)) && is_console(GetStdHandle(STD_OUTPUT_HANDLE));
}

void Terminal::pause_briefly() {
  const auto deadline = Clock::now() + fatal_report_pause;
  while (Clock::now() < deadline) {
    end_if_termination_pending();
    WaitForSingleObject(ctrl_event_wakeup(), milliseconds_until(deadline));
    // A break typed now is a key typed ahead, discarded with the others.
    take_break_requests();
  }
  end_if_termination_pending();
}

void Terminal::discard_typed_ahead() { discard_waiting_keys(); }

void Terminal::await_key_without_echo() {
  // Any key will do, whatever the console's size: the report is plain text and is not redrawn.
  for (;;) {
    service();
    if (!keys_.empty()) {
      keys_.clear();
      return;
    }
    wait_for_activity(std::nullopt);
  }
}

}  // namespace vortanex::platform
