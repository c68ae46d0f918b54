#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// The letters A to P, each in one of the sixteen colours, down the first column.
Grid sixteen_colours() {
  Grid grid{};
  for (auto& row : grid) row.fill(Cell{32, 7});
  for (int colour = 0; colour < 16; ++colour) {
    grid[static_cast<std::size_t>(colour)][0] =
        Cell{static_cast<std::uint8_t>('A' + colour), static_cast<std::uint8_t>(colour)};
  }
  return grid;
}

std::string one_letter_in(int colour) {
  Grid grid{};
  for (auto& row : grid) row.fill(Cell{32, 7});
  grid[0][0] = Cell{'X', static_cast<std::uint8_t>(colour)};
  return TerminalOutput(terminfo::display_capabilities()).update(grid, {1, 1}, CursorMark::hidden);
}

// Whatever a terminal description lacks, the display draws with what is there: every update,
// cursor mark, message and hand-back on every installed entry that can place the cursor and clear.
TEST(TerminfoDatabase, EveryEntryThatCanDrawIsDrawnWithWhatItHas) {
  const int null_device = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(null_device, 0);
  const std::vector<std::string> types = installed_terminal_types();
  ASSERT_GT(types.size(), 30u) << "no terminfo database found";
  int drawn = 0;
  for (const std::string& type : types) {
    std::string error;
    if (!terminfo::load_type(type.c_str(), null_device, error)) continue;
    const TerminalCapabilities caps = terminfo::display_capabilities();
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
    for (char letter = 'A'; letter <= 'P'; ++letter) {
      EXPECT_NE(bytes.find(letter), std::string::npos) << type << " lost the letter " << letter;
    }
    // The cursor is hidden or made very visible only where the terminal can make it normal again.
    for (const std::string* change : {&caps.hide_cursor, &caps.very_visible_cursor}) {
      if (caps.show_cursor.empty() && !change->empty()) {
        EXPECT_EQ(bytes.find(*change), std::string::npos) << type << " changes the cursor for good";
      }
    }
    // Blue and red look different exactly where the terminal can set a colour.
    const bool shows_colours = caps.colour_count >= 8 && caps.set_foreground;
    EXPECT_EQ(shows_colours, one_letter_in(1) != one_letter_in(4)) << type;
    // setf numbers the colours as the PC does.
    if (shows_colours && terminfo::raw_string_capability("setaf").empty()) {
      EXPECT_NE(one_letter_in(1).find(terminfo::with_parameters("setf", 1)), std::string::npos) << type;
    }
  }
  ::close(null_device);
  EXPECT_GT(drawn, 30);
}

}  // namespace
}  // namespace vortanex::platform
