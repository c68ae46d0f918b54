// The display's capabilities, apart from terminfo.cpp: the library's header there defines macros
// named like the fields (bold, bell, clear_screen...).
#include <algorithm>

#include "platform/terminfo.hpp"

namespace vortanex::platform::terminfo {

TerminalCapabilities display_capabilities() {
  TerminalCapabilities caps;
  if (!raw_string_capability("cup").empty()) {
    caps.move_cursor = [](int row, int column) { return with_parameters("cup", row, column); };
  }
  if (!raw_string_capability("setaf").empty()) {
    caps.set_foreground = [](int colour) { return with_parameters("setaf", colour); };
  } else if (!raw_string_capability("setf").empty()) {
    // setf numbers the colours as the PC does, with blue and red the other way round.
    caps.set_foreground = [](int colour) { return with_parameters("setf", terminal_colour_of(colour)); };
  }
  if (!raw_string_capability("Ss").empty()) {
    caps.set_cursor_style = [](int style) { return with_parameters("Ss", style); };
  }
  caps.reset_cursor_style = string_capability("Se");
  caps.clear_screen = string_capability("clear");
  caps.reset_attributes = string_capability("sgr0");
  caps.bold = string_capability("bold");
  caps.hide_cursor = string_capability("civis");
  caps.show_cursor = string_capability("cnorm");
  caps.very_visible_cursor = string_capability("cvvis");
  caps.bell = string_capability("bel");
  caps.auto_margins_off = string_capability("rmam");
  caps.auto_margins_on = string_capability("smam");
  caps.colour_count = std::max(0, number_capability("colors"));
  caps.last_column_wraps_at_once = flag_capability("am") && !flag_capability("xenl");
  return caps;
}

}  // namespace vortanex::platform::terminfo
