/*
 * Feeds a table of inputs to size_without_window_size and compares each result with the size
 * expected for it.
 */
#include <gtest/gtest.h>

#include "platform/posix/terminal.hpp"

namespace vortanex::platform {
namespace {

// A terminal without a window size: its own answer first, then LINES and COLUMNS, then 80 x 25.
TEST(SizeWithoutWindowSize, TakesTheTerminalsAnswerThenTheEnvironmentThenEightyByTwentyFive) {
  // A null pointer stands for a setting that is absent. Rows and columns fall back separately:
  // LINES of 40 without COLUMNS gives 40 by 80. An answer of 0 by 0 counts as none.
  const struct {
    const char* name;
    std::optional<CursorReport> far_corner;
    const char* lines;
    const char* columns;
    WindowSize size;
  } cases[] = {
      {"the terminal's answer", CursorReport{30, 100}, "40", "132", {30, 100}},
      {"no answer: LINES and COLUMNS", std::nullopt, "40", "132", {40, 132}},
      {"only LINES", std::nullopt, "40", nullptr, {40, 80}},
      {"nothing at all", std::nullopt, nullptr, nullptr, {25, 80}},
      {"empty and broken settings", std::nullopt, "", "80x", {25, 80}},
      {"zero and negative settings", std::nullopt, "0", "-5", {25, 80}},
      {"an answer of zeros", CursorReport{0, 0}, "30", "90", {30, 90}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(size_without_window_size(c.far_corner, c.lines, c.columns), c.size) << c.name;
  }
}

}  // namespace
}  // namespace vortanex::platform
