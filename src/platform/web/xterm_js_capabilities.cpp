// The fixed capabilities of xterm.js: the xterm moves and erases it takes (those of
// xterm-256color's terminfo entry), without cursor shapes, which the page draws itself. Plain
// code, so the display's byte counts are tested with it natively.
#include <string>

#include "platform/web/browser_console.hpp"

namespace vortanex::platform::web {
namespace {

using namespace std::string_literals;  // moved in whole: g++ 12 misjudges short copies (-Wrestrict)

std::string control_sequence(int parameter, char final) { return "\x1b[" + std::to_string(parameter) + final; }

}  // namespace

TerminalCapabilities xterm_js_capabilities() {
  TerminalCapabilities caps;
  caps.move_cursor = [](int row, int column) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
  };
  caps.set_foreground = [](int colour) { return control_sequence(colour < 8 ? 30 + colour : 90 + colour - 8, 'm'); };
  caps.move_to_column = [](int column) { return control_sequence(column + 1, 'G'); };
  caps.move_right = [](int count) { return control_sequence(count, 'C'); };
  caps.move_left = [](int count) { return control_sequence(count, 'D'); };
  caps.erase_characters = [](int count) { return control_sequence(count, 'X'); };
  caps.move_right_one = "\x1b[C"s;
  caps.move_left_one = "\b"s;
  caps.move_down_one = "\n"s;
  caps.carriage_return = "\r"s;
  caps.erase_to_line_end = "\x1b[K"s;
  caps.clear_screen = "\x1b[H\x1b[2J"s;
  caps.reset_attributes = "\x1b[0m"s;
  caps.bold = "\x1b[1m"s;
  caps.hide_cursor = "\x1b[?25l"s;
  caps.show_cursor = "\x1b[?25h"s;
  caps.bell = "\a"s;
  caps.auto_margins_off = "\x1b[?7l"s;
  caps.auto_margins_on = "\x1b[?7h"s;
  caps.colour_count = 16;
  // Auto margins with xterm's wrap: after the last column the cursor waits for the next glyph.
  caps.last_column_waits_to_wrap = true;
  return caps;
}

}  // namespace vortanex::platform::web
