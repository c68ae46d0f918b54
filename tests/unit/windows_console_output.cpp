#include <gtest/gtest.h>

#include "platform/windows/console_output.hpp"

namespace vortanex::platform {
namespace {

TEST(ConsoleOutput, AttributeByteGoesAcrossUnchanged) {
  Grid grid{};
  const int attributes[] = {7, 1, 2, 4, 9, 10, 12, 14, 15, 0x1F, 0x70, 0x8E};
  int column = 0;
  for (int attribute : attributes) grid[3][static_cast<std::size_t>(column++)].attribute = static_cast<std::uint8_t>(attribute);
  const ConsoleCells cells = console_cells_of(grid);
  column = 0;
  for (int attribute : attributes) {
    EXPECT_EQ(cells[static_cast<std::size_t>(3 * screen_columns + column++)].Attributes, attribute);
  }
  // Blue is bit 0 on the console as on the PC: no red and blue swap as on ANSI terminals.
  EXPECT_EQ(FOREGROUND_BLUE, 1);
  EXPECT_EQ(FOREGROUND_RED | FOREGROUND_INTENSITY, 12);
  EXPECT_EQ(BACKGROUND_BLUE, 0x10);
}

TEST(ConsoleOutput, CodesShowAsTheirCodePage437Glyphs) {
  Grid grid{};
  const std::uint8_t codes[] = {0, 1, 65, 186, 201, 205, 227, 255};
  const wchar_t glyphs[] = {L' ', L'\u263A', L'A', L'\u2551', L'\u2554', L'\u2550', L'\u03C0', L'\u00A0'};
  for (std::size_t index = 0; index < std::size(codes); ++index) grid[24][index].code = codes[index];
  const ConsoleCells cells = console_cells_of(grid);
  for (std::size_t index = 0; index < std::size(codes); ++index) {
    EXPECT_EQ(cells[24 * screen_columns + index].Char.UnicodeChar, glyphs[index]) << "code " << int(codes[index]);
  }
  EXPECT_EQ(cells[0].Char.UnicodeChar, L' ');
  EXPECT_EQ(cells[0].Attributes, 7);
}

TEST(ConsoleOutput, ChangedRowsSpanTheFirstToTheLastChange) {
  Grid shown{};
  Grid wanted = shown;
  EXPECT_FALSE(changed_rows(shown, wanted));
  wanted[4][79].code = 'x';
  wanted[19][0].attribute = 14;
  const auto span = changed_rows(shown, wanted);
  ASSERT_TRUE(span);
  EXPECT_EQ(span->first, 4);
  EXPECT_EQ(span->last, 19);
}

TEST(ConsoleOutput, CursorShapes) {
  EXPECT_FALSE(cursor_info_of(CursorMark::hidden).bVisible);
  EXPECT_TRUE(cursor_info_of(CursorMark::underline).bVisible);
  EXPECT_TRUE(cursor_info_of(CursorMark::half_block).bVisible);
  EXPECT_LT(cursor_info_of(CursorMark::underline).dwSize, cursor_info_of(CursorMark::half_block).dwSize);
  EXPECT_EQ(cursor_info_of(CursorMark::half_block).dwSize, 50u);
}

}  // namespace
}  // namespace vortanex::platform
