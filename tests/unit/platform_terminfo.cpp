#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/shared/cp437.hpp"
#include "platform/vt/terminal_output.hpp"
#include "platform/posix/terminfo.hpp"

namespace vortanex::platform {
namespace {

// Every entry of the installed terminfo database, by the name of its file (aliases are links).
std::vector<std::string> installed_terminal_types() {
  std::set<std::string> types;
  for (const char* root : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"}) {
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
      if (entry.is_regular_file() && !entry.is_symlink()) types.insert(entry.path().filename().string());
    }
  }
  return {types.begin(), types.end()};
}

// Sixteen glyphs that no escape sequence holds (box-drawing characters, sent as UTF-8), each in
// one of the sixteen colours, down the first column.
constexpr std::uint8_t first_glyph = 0xB3;

Grid sixteen_colours() {
  Grid grid{};
  for (auto& row : grid) row.fill(Cell{32, 7});
  for (int colour = 0; colour < 16; ++colour) {
    grid[static_cast<std::size_t>(colour)][0] =
        Cell{static_cast<std::uint8_t>(first_glyph + colour), static_cast<std::uint8_t>(colour)};
  }
  return grid;
}

std::string one_letter_in(const terminfo::Description& description, int colour) {
  Grid grid{};
  for (auto& row : grid) row.fill(Cell{32, 7});
  grid[0][0] = Cell{'X', static_cast<std::uint8_t>(colour)};
  return TerminalOutput(description.display_capabilities()).update(grid, {1, 1}, CursorMark::hidden);
}

// Whatever a terminal description lacks, the display draws with what is there: every update,
// cursor mark, message and hand-back on every installed entry that can place the cursor and clear.
TEST(TerminfoDatabase, EveryEntryThatCanDrawIsDrawnWithWhatItHas) {
  const std::vector<std::string> types = installed_terminal_types();
  ASSERT_GT(types.size(), 30u) << "no terminfo database found";
  int drawn = 0;
  for (const std::string& type : types) {
    std::string error;
    const auto description = terminfo::load_type(type.c_str(), error);
    if (!description) continue;
    const TerminalCapabilities caps = description->display_capabilities();
    if (!can_draw(caps)) continue;
    ++drawn;
    std::string bytes;
    try {
      TerminalOutput output(caps);
      output.set_terminal_size(25, 80);
      const Grid grid = sixteen_colours();
      bytes += output.update(grid, {1, 1}, CursorMark::hidden);
      bytes += output.update(grid, {2, 5}, CursorMark::underline);
      bytes += output.update(grid, {3, 81}, CursorMark::half_block);
      bytes += output.bell();
      bytes += output.message_screen("small");
      bytes += output.update(grid, {1, 1}, CursorMark::hidden);
      bytes += output.plain_output_at({4, 1});
      bytes += output.hand_back(ScreenPosition{5, 1});
    } catch (const std::exception& failure) {
      ADD_FAILURE() << type << ": " << failure.what();
      continue;
    }
    for (int glyph = first_glyph; glyph < first_glyph + 16; ++glyph) {
      EXPECT_NE(bytes.find(cp437_to_utf8(static_cast<std::uint8_t>(glyph))), std::string::npos)
          << type << " lost the glyph " << glyph;
    }
    // A parameter of 0 sent by %c goes out as 0200, as ncurses sends it: never a NUL byte.
    EXPECT_EQ(bytes.find('\0'), std::string::npos) << type << " sends a NUL byte";
    // The cursor is hidden or made very visible only where the terminal can make it normal again.
    for (const std::string* change : {&caps.hide_cursor, &caps.very_visible_cursor}) {
      if (caps.show_cursor.empty() && !change->empty()) {
        EXPECT_EQ(bytes.find(*change), std::string::npos) << type << " changes the cursor for good";
      }
    }
    // Blue and red look different exactly where the terminal can set a colour.
    const bool shows_colours = caps.colour_count >= 8 && caps.set_foreground;
    EXPECT_EQ(shows_colours, one_letter_in(*description, 1) != one_letter_in(*description, 4)) << type;
    // setf numbers the colours as the PC does.
    if (shows_colours && description->raw_string_capability("setaf").empty()) {
      EXPECT_NE(one_letter_in(*description, 1).find(description->with_parameters("setf", 1)), std::string::npos)
          << type;
    }
  }
  EXPECT_GT(drawn, 30);
}

// Direct-colour terminals (colours as RGB values: the RGB capability, or 2^24 colours) are sent
// the PC's text palette as its exact RGB colours: sixteen distinct sequences, each carrying its
// colour's components, or where the description sends that value as a palette colour (black; blue
// below 256), the palette colour of the same name.
TEST(TerminfoDatabase, DirectColourTerminalsGetThePaletteAsRgb) {
  // The PC's text palette in the terminal's colour order.
  constexpr std::array<std::array<int, 3>, 16> palette = {{
      {0, 0, 0}, {170, 0, 0}, {0, 170, 0}, {170, 85, 0}, {0, 0, 170}, {170, 0, 170}, {0, 170, 170},
      {170, 170, 170}, {85, 85, 85}, {255, 85, 85}, {85, 255, 85}, {255, 255, 85}, {85, 85, 255},
      {255, 85, 255}, {85, 255, 255}, {255, 255, 255}}};
  const std::regex rgb_at_end("[:;]([0-9]+)[:;]([0-9]+)[:;]([0-9]+)m$");
  int direct = 0;
  for (const std::string& type : installed_terminal_types()) {
    std::string error;
    const auto description = terminfo::load_type(type.c_str(), error);
    if (!description) continue;
    const bool rgb = description->flag_capability("RGB") || description->number_capability("RGB") > 0 ||
                     !description->raw_string_capability("RGB").empty();
    if (!rgb && description->number_capability("colors") < (1 << 24)) continue;
    const TerminalCapabilities caps = description->display_capabilities();
    ASSERT_TRUE(caps.set_foreground) << type;
    ++direct;
    EXPECT_GE(caps.colour_count, 16) << type;
    std::set<std::string> distinct;
    for (int colour = 0; colour < 16; ++colour) {
      const std::string sequence = caps.set_foreground(colour);
      distinct.insert(sequence);
      const auto& [red, green, blue] = palette[static_cast<std::size_t>(colour)];
      std::smatch found;
      if (std::regex_search(sequence, found, rgb_at_end)) {
        EXPECT_EQ(std::stoi(found[1]), red) << type << " colour " << colour;
        EXPECT_EQ(std::stoi(found[2]), green) << type << " colour " << colour;
        EXPECT_EQ(std::stoi(found[3]), blue) << type << " colour " << colour;
      } else {
        EXPECT_LT(red * 65536 + green * 256 + blue, 256) << type << " colour " << colour;
        EXPECT_EQ(sequence, description->with_parameters("setaf", colour)) << type << " colour " << colour;
      }
    }
    EXPECT_EQ(distinct.size(), 16u) << type;
    if (type == "xterm-direct") {
      EXPECT_EQ(caps.set_foreground(9), "\x1b[38:2::255:85:85m");
      EXPECT_EQ(caps.set_foreground(4), "\x1b[38:2::0:0:170m");
    }
  }
  EXPECT_GE(direct, 15);
}

}  // namespace
}  // namespace vortanex::platform
