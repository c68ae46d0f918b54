#include "platform/web/browser_console.hpp"

#include <emscripten.h>

#include <algorithm>
#include <string>
#include <utility>

#include "platform/shared/cp437.hpp"
#include "platform/web/browser_keys.hpp"

// The page's side (src/platform/web/page/vortanex-page.js) is Module.page.
EM_JS(void, page_write, (const char* bytes, int length), {
  Module.page.write(HEAPU8.slice(bytes, bytes + length));
});
// The page draws the cursor mark itself, the PC's blinking underline and lower half block: 0
// hidden, 1 underline, 2 half block.
EM_JS(void, page_cursor, (int shape), { Module.page.cursor(shape); });
EM_JS(void, page_run_ended, (), { Module.page.runEnded(); });
// Both return to the browser until they are done; a negative time-out waits for a key alone.
EM_ASYNC_JS(void, page_wait_for_key, (int milliseconds), { await Module.page.waitForKey(milliseconds); });
EM_ASYNC_JS(void, page_sleep, (int milliseconds), { await Module.page.sleep(milliseconds); });
EM_JS(void, page_key_waiting, (), { Module.page.keyWaiting(); });

namespace vortanex::platform::web {
namespace {

constexpr std::chrono::milliseconds fatal_report_pause{300};

BrowserConsole* active_console = nullptr;

int shape_number(CursorMark mark) {
  switch (mark) {
    case CursorMark::hidden: return 0;
    case CursorMark::underline: return 1;
    case CursorMark::half_block: return 2;
  }
  return 0;
}

void write_to_page(std::string_view bytes) {
  if (!bytes.empty()) page_write(bytes.data(), static_cast<int>(bytes.size()));
}

}  // namespace

BrowserConsole::BrowserConsole() : output_(xterm_js_capabilities()) { active_console = this; }

BrowserConsole::~BrowserConsole() {
  if (active_console == this) active_console = nullptr;
}

void BrowserConsole::take_in(KeyPress key) {
  if (ended_) return;
  keys_.push_back(key);
  page_key_waiting();
}

void BrowserConsole::end_run() {
  if (ended_) return;
  ended_ = true;
  keys_.clear();
  std::optional<ScreenPosition> cursor;
  // After the fatal error report the cursor stands after its text, where it belongs.
  if (!plain_output_started_) cursor = cursor_;
  write_to_page(output_.hand_back(cursor));
  page_run_ended();  // the page leaves no cursor mark on the last screen
}

void BrowserConsole::show(const Grid& grid, ScreenPosition cursor, CursorMark mark) {
  if (plain_output_started_) return;  // the fatal error report owns the screen from there
  cursor_ = cursor;
  write_to_page(output_.update(grid, cursor, mark));
  if (mark != shown_mark_) page_cursor(shape_number(mark));
  shown_mark_ = mark;
}

void BrowserConsole::bell() { write_to_page(output_.bell()); }

std::optional<KeyPress> BrowserConsole::take_key() {
  if (keys_.empty()) return std::nullopt;
  const KeyPress key = keys_.front();
  keys_.pop_front();
  return key;
}

bool BrowserConsole::wait_for_key(std::optional<std::chrono::milliseconds> timeout) {
  if (!keys_.empty()) return true;
  if (timeout) {
    page_wait_for_key(static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, timeout->count())));
    return !keys_.empty();
  }
  while (keys_.empty()) page_wait_for_key(-1);
  return true;
}

void BrowserConsole::discard_waiting_keys() { keys_.clear(); }

void BrowserConsole::begin_plain_output() {
  write_to_page(output_.plain_output_at(cursor_));
  plain_output_started_ = true;
}

void BrowserConsole::write_plain(std::string_view text) {
  std::string shown;
  for (const char c : text) {
    if (c == '\n') {
      shown += "\r\n";  // the terminal moves down only: back to the first column too
    } else {
      shown += cp437_to_utf8(static_cast<std::uint8_t>(c));
    }
  }
  write_to_page(shown);
}

void BrowserConsole::pause_briefly() { page_sleep(static_cast<int>(fatal_report_pause.count())); }

void BrowserConsole::await_key_without_echo() {
  wait_for_key(std::nullopt);
  take_key();
}

}  // namespace vortanex::platform::web

// What the page calls for each key press and each piece of text that arrives without one (a
// paste, an input method). 1 when the program takes the key, so that the browser does not act on
// it as well.
extern "C" EMSCRIPTEN_KEEPALIVE int vortanex_web_key(const char* key, const char* code, int modifiers) {
  using namespace vortanex::platform::web;
  if (active_console == nullptr) return 0;
  const BrowserKey pressed{key, code, (modifiers & 1) != 0, (modifiers & 2) != 0, (modifiers & 4) != 0,
                           (modifiers & 8) != 0};
  const std::optional<vortanex::KeyPress> pc_key = pc_key_of(pressed);
  if (!pc_key) return 0;
  active_console->take_in(*pc_key);
  return 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE void vortanex_web_text(const char* utf8) {
  using namespace vortanex::platform::web;
  if (active_console == nullptr) return;
  for (const vortanex::KeyPress key : pc_keys_of_text(utf8)) active_console->take_in(key);
}
