// The display's capabilities from the loaded terminfo description: each one only if it is there,
// and each stored string looked up once.
#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/posix/terminfo.hpp"

namespace vortanex::platform::terminfo {
namespace {

// A capability with one parameter; none when the description lacks it.
std::function<std::string(int)> with_one_parameter(const char* name) {
  std::string stored = raw_string_capability(name);
  if (stored.empty()) return nullptr;
  return [stored](int value) { return filled(stored, value); };
}

}  // namespace

TerminalCapabilities display_capabilities() {
  TerminalCapabilities caps;
  if (std::string cup = raw_string_capability("cup"); !cup.empty()) {
    caps.move_cursor = [cup](int row, int column) { return filled(cup, row, column); };
  }
  caps.set_foreground = with_one_parameter("setaf");
  if (!caps.set_foreground) {
    if (std::string setf = raw_string_capability("setf"); !setf.empty()) {
      // setf numbers the colours as the PC does, with blue and red the other way round.
      caps.set_foreground = [setf](int colour) { return filled(setf, terminal_colour_of(colour)); };
    }
  }
  caps.set_cursor_style = with_one_parameter("Ss");
  caps.move_to_column = with_one_parameter("hpa");
  caps.move_right = with_one_parameter("cuf");
  caps.move_left = with_one_parameter("cub");
  caps.erase_characters = with_one_parameter("ech");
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
  caps.move_right_one = string_capability("cuf1");
  caps.move_left_one = string_capability("cub1");
  caps.move_down_one = string_capability("cud1");
  caps.carriage_return = string_capability("cr");
  caps.erase_to_line_end = string_capability("el");
  caps.colour_count = std::max(0, number_capability("colors"));
  const bool auto_margins = flag_capability("am");
  const bool newline_glitch = flag_capability("xenl");
  caps.last_column_wraps_at_once = auto_margins && !newline_glitch;
  caps.last_column_waits_to_wrap = auto_margins && newline_glitch;
  return caps;
}

std::vector<KeySequence> key_sequences() {
  std::vector<KeySequence> sequences;
  for (const auto& capability : terminfo_key_capability_names()) {
    std::string bytes = raw_string_capability(capability.name.c_str());
    if (!bytes.empty()) sequences.push_back({std::move(bytes), capability.key});
  }
  for (auto& sequence : common_key_sequences()) sequences.push_back(std::move(sequence));
  return sequences;
}

}  // namespace vortanex::platform::terminfo
