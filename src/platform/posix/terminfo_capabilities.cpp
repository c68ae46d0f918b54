// The display's capabilities and the key decoder's table from a loaded terminfo description:
// each capability only if it is there, and each stored string looked up once.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/terminfo.hpp"

namespace vortanex::platform::terminfo {
namespace {

// The PC's text palette in the terminal's colour order (blue and red swapped into place), as
// 0xRRGGBB.
constexpr std::array<int, 16> pc_palette_rgb = {
    0x000000, 0xAA0000, 0x00AA00, 0xAA5500, 0x0000AA, 0xAA00AA, 0x00AAAA, 0xAAAAAA,
    0x555555, 0xFF5555, 0x55FF55, 0xFFFF55, 0x5555FF, 0xFF55FF, 0x55FFFF, 0xFFFFFF};

// A capability with one parameter; none when the description lacks it or it cannot be filled.
std::function<std::string(int)> with_one_parameter(const Description& description, const char* name) {
  std::string stored = description.raw_string_capability(name);
  if (stored.empty() || !fills_safely(stored)) return nullptr;
  return [stored](int value) { return filled_vetted(stored, value); };
}

// Whether the description's colours are RGB values (direct colour): the RGB capability (a flag,
// number or string), or 2^24 colours with a setaf that takes its value.
bool has_direct_colour(const Description& description, const std::string& setaf) {
  const bool rgb = description.flag_capability("RGB") || description.number_capability("RGB") > 0 ||
                   !description.raw_string_capability("RGB").empty();
  const bool colours_are_values = description.number_capability("colors") >= (1 << 24) &&
                                  setaf.find("%p1") != std::string::npos;
  return rgb || colours_are_values;
}

// Whether the last three numbers of `sequence` (before its final letter) are the components of
// `rgb` (38;2;R;G;Bm, 38:2::R:G:Bm...). Direct-colour descriptions send small values (below 8, 16
// or 256) as the terminal's palette colours instead.
bool carries_rgb(std::string_view sequence, int rgb) {
  const std::array<int, 3> components = {(rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255};
  std::array<int, 3> found{};
  if (sequence.empty()) return false;
  std::size_t end = sequence.size() - 1;
  for (std::size_t index = 3; index-- > 0;) {
    std::size_t start = end;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(sequence[start - 1]))) --start;
    if (start == end || start == 0 || (sequence[start - 1] != ':' && sequence[start - 1] != ';')) return false;
    std::from_chars(sequence.data() + start, sequence.data() + end, found[index]);
    end = start - 1;
  }
  return found == components;
}

// setaf of a direct-colour description: each of the sixteen colours as its exact RGB value,
// or where the description sends that value as a palette colour, the palette colour of the same
// name.
std::function<std::string(int)> direct_foreground(const std::string& setaf) {
  std::array<std::string, 16> sequences;
  for (int colour = 0; colour < 16; ++colour) {
    const int rgb = pc_palette_rgb[static_cast<std::size_t>(colour)];
    std::string as_rgb = filled_vetted(setaf, rgb);
    sequences[static_cast<std::size_t>(colour)] =
        carries_rgb(as_rgb, rgb) ? std::move(as_rgb) : filled_vetted(setaf, colour);
  }
  return [sequences](int colour) { return sequences[static_cast<std::size_t>(colour & 15)]; };
}

}  // namespace

TerminalCapabilities Description::display_capabilities() const {
  TerminalCapabilities caps;
  if (std::string cup = raw_string_capability("cup"); !cup.empty() && fills_safely(cup)) {
    caps.move_cursor = [cup](int row, int column) { return filled_vetted(cup, row, column); };
  }
  const std::string setaf = raw_string_capability("setaf");
  caps.colour_count = std::max(0, number_capability("colors"));
  if (!setaf.empty() && fills_safely(setaf) && has_direct_colour(*this, setaf)) {
    caps.set_foreground = direct_foreground(setaf);
    caps.colour_count = std::max(caps.colour_count, 16);
  } else {
    caps.set_foreground = with_one_parameter(*this, "setaf");
  }
  if (!caps.set_foreground) {
    if (std::string setf = raw_string_capability("setf"); !setf.empty() && fills_safely(setf)) {
      // setf numbers the colours as the PC does, with blue and red the other way round.
      caps.set_foreground = [setf](int colour) { return filled_vetted(setf, terminal_colour_of(colour)); };
    }
  }
  caps.set_cursor_style = with_one_parameter(*this, "Ss");
  caps.move_to_column = with_one_parameter(*this, "hpa");
  caps.move_right = with_one_parameter(*this, "cuf");
  caps.move_left = with_one_parameter(*this, "cub");
  caps.erase_characters = with_one_parameter(*this, "ech");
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
  const bool auto_margins = flag_capability("am");
  const bool newline_glitch = flag_capability("xenl");
  caps.last_column_wraps_at_once = auto_margins && !newline_glitch;
  caps.last_column_waits_to_wrap = auto_margins && newline_glitch;
  return caps;
}

std::vector<KeySequence> Description::key_sequences() const {
  std::vector<KeySequence> sequences;
  for (const auto& capability : terminfo_key_capability_names()) {
    std::string bytes = raw_string_capability(capability.name.c_str());
    if (!bytes.empty()) sequences.push_back({std::move(bytes), capability.key});
  }
  for (auto& sequence : common_key_sequences()) sequences.push_back(std::move(sequence));
  return sequences;
}

}  // namespace vortanex::platform::terminfo
