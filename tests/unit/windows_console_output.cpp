/*
 * Checks how a grid of codes and attributes becomes what a Windows console needs: its cells, the
 * blocks to write, its size and its cursor. Grids count rows and columns from 0 here, and the
 * cells form one flat list, row after row. The block tests compare a shown grid with a wanted one,
 * first by exact blocks and then by replaying the blocks in their order, which matters because a
 * later block may restore what an earlier one erased.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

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
    // Row 3 starts at entry 3 * 80 = 240, so the first attribute, 7, is expected there and the
    // last, 0x8E, at 251.
    EXPECT_EQ(cells[static_cast<std::size_t>(3 * screen_columns + column++)].Attributes, attribute);
  }
  // Blue is bit 0 on the console as on the PC: no red and blue swap as on ANSI terminals.
  EXPECT_EQ(FOREGROUND_BLUE, 1);
  EXPECT_EQ(FOREGROUND_RED | FOREGROUND_INTENSITY, 12);
  EXPECT_EQ(BACKGROUND_BLUE, 0x10);
}

TEST(ConsoleOutput, CodesShowAsTheirCodePage437Glyphs) {
  Grid grid{};
  // Code 0 has to come out as a plain space, while 255 becomes the no-break space, U+00A0.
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

TEST(ConsoleOutput, OnlyTheChangedCellsAreWritten) {
  const Grid shown{};
  struct Case {
    const char* name;
    void (*change)(Grid&);
    // Top, left, bottom and right, with both ends included: {9, 45, 9, 45} is a single cell.
    std::vector<CellBlock> blocks;
  };
  // Changes at columns 10 and 17 have six unchanged cells between them and share one block; at 10
  // and 18 there are seven, and two blocks result. A blank shows no foreground, so attribute 12 on
  // it needs no write, but 0x17 changes the background and does.
  const Case cases[] = {
      {"nothing", [](Grid&) {}, {}},
      {"one cell", [](Grid& g) { g[9][45].code = '1'; }, {{9, 45, 9, 45}}},
      {"a short gap is written again",
       [](Grid& g) {
         g[3][10].code = 'a';
         g[3][17].code = 'b';
       },
       {{3, 10, 3, 17}}},
      {"a long gap is not",
       [](Grid& g) {
         g[3][10].code = 'a';
         g[3][18].code = 'b';
       },
       {{3, 10, 3, 10}, {3, 18, 3, 18}}},
      {"rows with the same run make one block",
       [](Grid& g) {
         for (int row = 5; row <= 7; ++row) g[static_cast<std::size_t>(row)][0].code = 186;
         g[8][1].code = 186;
       },
       {{5, 0, 7, 0}, {8, 1, 8, 1}}},
      {"a blank in another colour looks the same", [](Grid& g) { g[0][0].attribute = 12; }, {}},
      {"a blank on another background does not", [](Grid& g) { g[0][0].attribute = 0x17; }, {{0, 0, 0, 0}}},
      {"a glyph at the row's end", [](Grid& g) { g[24][79].code = 'x'; }, {{24, 79, 24, 79}}},
      {"text that comes ends where it ends",
       [](Grid& g) {
         for (int column = 30; column < 60; ++column) g[6][static_cast<std::size_t>(column)].code = 'x';
       },
       {{6, 30, 6, 59}}},
  };
  for (const Case& c : cases) {
    Grid wanted = shown;
    c.change(wanted);
    EXPECT_EQ(changed_blocks(shown, wanted), c.blocks) << c.name;
  }
}

TEST(ConsoleOutput, BlocksWrittenOverTheShownGridGiveTheWantedOne) {
  // Page-like grids: what the blocks leave must look like the wanted grid in every cell.
  Grid shown{};
  Grid wanted{};
  for (int row = 0; row < screen_rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      Cell& a = shown[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      Cell& b = wanted[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      a.code = static_cast<std::uint8_t>((row * 7 + column * 3) % 5 == 0 ? 'a' + row % 26 : ' ');
      b.code = static_cast<std::uint8_t>((row * 5 + column) % 9 == 0 ? 'A' + column % 26 : ' ');
      // Both grids keep to attributes 0 to 15, so the backgrounds are all black and a blank looks
      // the same in each of these colours.
      a.attribute = static_cast<std::uint8_t>(row % 16);
      b.attribute = static_cast<std::uint8_t>(column % 16);
    }
  }
  // Rows of a frame with text that goes, as when a page is turned.
  for (int row = 20; row < 23; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      shown[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Cell{'t', 11};
      wanted[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] = Cell{' ', 12};
    }
    for (Grid* grid : {&shown, &wanted}) {
      (*grid)[static_cast<std::size_t>(row)][0] = Cell{186, 10};
      (*grid)[static_cast<std::size_t>(row)][79] = Cell{186, 10};
    }
  }
  // A lone change above them at the end of a row, which the glyph written again after the
  // erase must not join: it would be written before the erase.
  wanted[19] = shown[19];
  shown[19][79] = Cell{'x', 7};
  wanted[19][79] = Cell{186, 10};
  Grid console = shown;
  const std::vector<CellBlock> blocks = changed_blocks(shown, wanted);
  // The blocks are applied in the order given. The erase of columns 1 to 79 also wipes the frame
  // glyph in column 79, and only a block that comes after it can put that back.
  for (const CellBlock& block : blocks) {
    for (int row = block.top; row <= block.bottom; ++row) {
      for (int column = block.left; column <= block.right; ++column) {
        // From blank_from on a block erases, which leaves default cells; to the left of it the
        // wanted cells are written.
        console[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)] =
            column >= block.blank_from ? Cell{}
                                       : wanted[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      }
    }
  }
  // The frame's rows: erased to their end, the frame glyph written again after.
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), CellBlock{20, 1, 22, 79, 1}), blocks.end());
  // Starts at row 20. Had the change at (19, 79) been joined to it, the block would start at row
  // 19 and this search would fail.
  EXPECT_NE(std::find(blocks.begin(), blocks.end(), CellBlock{20, 79, 22, 79}), blocks.end());
  for (int row = 0; row < screen_rows; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      const Cell& got = console[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      const Cell& want = wanted[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
      // An erased blank has the default colour and not the wanted 12, so blanks are compared by
      // code alone. A visible glyph must match in its attribute too.
      if (want.code == ' ') {
        EXPECT_EQ(got.code, ' ') << row << "," << column;
      } else {
        EXPECT_EQ(got, want) << row << "," << column;
      }
    }
  }
}

TEST(ConsoleOutput, ASmallConsoleIsAskedForTheScreensSize) {
  struct Case {
    const char* name;
    ConsoleSize now;
    // The largest window the display allows; it limits the window but not the buffer.
    COORD largest;
    ConsoleSize wanted;
  };
  // Window edges are inclusive, so {0, 0, 69, 19} is 70 by 20. At the buffer's end, 25 rows from
  // 8990 would reach 9014, past the last row 9000, so the window starts at 8976 instead. Where
  // only 22 rows can be shown, the window ends at row 21 and the buffer still gets its 25.
  const Case cases[] = {
      {"a console as large as its window", {{70, 20}, {0, 0, 69, 19}}, {200, 60}, {{80, 25}, {0, 0, 79, 24}}},
      {"a tall buffer keeps its rows and the window its place", {{120, 9001}, {0, 300, 119, 319}}, {200, 60},
       {{120, 9001}, {0, 300, 119, 324}}},
      {"a window at the buffer's end moves up", {{80, 9001}, {0, 8990, 79, 9000}}, {200, 60},
       {{80, 9001}, {0, 8976, 79, 9000}}},
      {"no more than the display shows", {{70, 20}, {0, 0, 69, 19}}, {100, 22}, {{80, 25}, {0, 0, 79, 21}}},
      {"a wide window stays wide", {{132, 20}, {0, 0, 131, 19}}, {200, 60}, {{132, 25}, {0, 0, 131, 24}}},
  };
  for (const Case& c : cases) {
    const ConsoleSize got = size_for_screen(c.now, c.largest);
    // Compared field by field, because the Windows structures COORD and SMALL_RECT have no
    // equality operator.
    EXPECT_EQ(got.buffer.X, c.wanted.buffer.X) << c.name;
    EXPECT_EQ(got.buffer.Y, c.wanted.buffer.Y) << c.name;
    EXPECT_EQ(got.window.Left, c.wanted.window.Left) << c.name;
    EXPECT_EQ(got.window.Top, c.wanted.window.Top) << c.name;
    EXPECT_EQ(got.window.Right, c.wanted.window.Right) << c.name;
    EXPECT_EQ(got.window.Bottom, c.wanted.window.Bottom) << c.name;
  }
}

TEST(ConsoleOutput, CursorShapes) {
  EXPECT_FALSE(cursor_info_of(CursorMark::hidden).bVisible);
  EXPECT_TRUE(cursor_info_of(CursorMark::underline).bVisible);
  EXPECT_TRUE(cursor_info_of(CursorMark::half_block).bVisible);
  // dwSize is the percentage of the character cell that the cursor fills, counted from the bottom.
  EXPECT_LT(cursor_info_of(CursorMark::underline).dwSize, cursor_info_of(CursorMark::half_block).dwSize);
  EXPECT_EQ(cursor_info_of(CursorMark::half_block).dwSize, 50u);
}

}  // namespace
}  // namespace vortanex::platform
