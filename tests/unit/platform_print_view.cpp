#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/web/print_view.hpp"

namespace vortanex::platform::web {
namespace {

using namespace std::string_literals;

TEST(PrintView, TheListingIsOneElevenInchPageOfItsLines) {
  std::ifstream file(VORTANEX_TEST_DATA "/listing_1296_20.bin", std::ios::binary);
  const std::string sent{std::istreambuf_iterator<char>(file), {}};
  ASSERT_FALSE(sent.empty());
  const PrintedPages printed = print_view_of(sent);
  EXPECT_EQ(printed.page_length_lines, 66);
  ASSERT_EQ(printed.pages.size(), 1u);
  const auto& lines = printed.pages[0];
  ASSERT_EQ(lines.size(), 46u);  // the set-up line's line feed comes before any text
  EXPECT_EQ(lines[0], "                         Loop Yagi Construction Details");
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], std::string(79, '-'));
  EXPECT_EQ(lines[45], "  magazine April 1992.");
}

TEST(PrintView, PrintPositionControlsAndPageLengths) {
  struct Case {
    std::string bytes;
    int page_length_lines;
    std::vector<std::vector<Text>> pages;
  };
  const std::vector<Case> cases = {
      {"ab\rX\r\ncd\bx"s, 66, {{"Xb", "cx"}}},  // carriage return and backspace overprint
      {"\x1b" "C\0\x01" "1\n2\n3\n4\n5\n6\n7"s, 6, {{"1", "2", "3", "4", "5", "6"}, {"7"}}},  // inches
      {"\x1b" "C\x03" "a\nb\nc\nd"s, 3, {{"a", "b", "c"}, {"d"}}},  // ESC C n: lines
      {"\n\n\fa\fb\f"s, 66, {{"a"}, {"b"}}},  // feeds before any text move nothing
      {"a\x1bxb\x07\x01" "c"s, 66, {{"abc"}}},  // other escapes and controls print nothing
      {""s, 66, {}},
  };
  for (const auto& c : cases) {
    const PrintedPages printed = print_view_of(c.bytes);
    EXPECT_EQ(printed.page_length_lines, c.page_length_lines) << c.bytes;
    EXPECT_EQ(printed.pages, c.pages) << c.bytes;
  }
}

}  // namespace
}  // namespace vortanex::platform::web
