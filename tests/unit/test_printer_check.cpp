/*
 * Runs the printer check against a scripted port, keyboard and display, and judges it by the bytes
 * sent, the status readings made and the screen left behind. A status of 223 at the first reading
 * leads straight to the set-up line. With another status the warning screen goes up and passes
 * begin, each with one status reading and at most one key. The timing of a key or a status change
 * matters, so some tests change the port from the idle hook while check() runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"
#include "fakes.hpp"
#include "printer_fakes.hpp"
#include "report/printer_check.hpp"

namespace vortanex {
namespace {

using testing::RecordingFatalConsole;
using testing::ScriptedKeys;
using testing::exit_status_of;

const std::string set_up_line = text_of_codes({27, 67, 0, 11, 13, 10});

// Row and column count from 1. The length becomes an inclusive last column: column 16 with length
// 49 reads columns 16 to 64.
std::string cells_text(const Grid& grid, int row, int column, int length) {
  return testing::row_codes(grid, row, column, column + length - 1);
}

// Takes a 1-based position to the 0-based grid and keeps the low four attribute bits, so
// background bits do not affect a comparison.
std::uint8_t foreground(const Grid& grid, int row, int column) {
  return grid[row - 1][column - 1].attribute & 0x0F;
}

bool shows_warning(const Grid& grid) {
  return cells_text(grid, 8, 16, 49) == "PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING";
}

bool shows_please_wait(const Grid& grid) {
  return cells_text(grid, 13, 15, 52) == "P L E A S E   W A I T    W H I L E   P R I N T I N G";
}

struct CheckRig : testing::ConsoleRig {
  PrinterCheckOutcome check() { return check_printer(screen, keyboard, printer); }
};

TEST(PrinterCheck, ReadyAtTheFirstReadingSendsTheSetUpLineAtOnce) {
  CheckRig rig;
  rig.keys.type_ahead("Q");  // typed on an earlier screen: plays no part
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::go_ahead);
  EXPECT_EQ(rig.port.bytes, set_up_line);
  EXPECT_EQ(rig.port.status_reads, 1);
  EXPECT_EQ(rig.keys.waits, 0) << "no key is taken";
  EXPECT_FALSE(rig.keys.exhausted());
  EXPECT_TRUE(shows_please_wait(rig.display.shown)) << "the please-wait screen is shown at once";
}

TEST(PrinterCheck, PleaseWaitScreenIsFramedAndCentred) {
  CheckRig rig;
  rig.screen.locate(25, 1);
  rig.screen.write_text("row 25");
  ASSERT_EQ(rig.check(), PrinterCheckOutcome::go_ahead);
  const Grid& grid = rig.screen.grid();
  EXPECT_TRUE(shows_please_wait(grid));
  EXPECT_EQ(foreground(grid, 13, 15), 11);
  EXPECT_EQ(grid[0][0].code, 201);
  EXPECT_EQ(foreground(grid, 1, 1), 10);
  EXPECT_EQ(grid[23][79].code, 188);
  EXPECT_EQ(cells_text(grid, 25, 1, 6), "      ") << "the please-wait screen clears row 25 too";
  EXPECT_EQ(rig.screen.cursor_position(), (ScreenPosition{13, 67}));
}

class NotReadyStatus : public ::testing::TestWithParam<int> {};

TEST_P(NotReadyStatus, KeepsTheWarningScreenUntilTheStatusIs223) {
  CheckRig rig;
  rig.port.set_status(static_cast<std::uint8_t>(GetParam()));
  int idle_waits = 0;
  rig.keys.on_idle = [&] {
    ++idle_waits;
    EXPECT_TRUE(shows_warning(rig.display.shown)) << "the warning is shown while waiting";
    EXPECT_EQ(rig.port.opens, 0);
    // The change comes after the third pass has read the port, so the fourth pass is the one that
    // sees 223: one first reading and four more make five.
    if (idle_waits == 3) rig.port.set_status(223);
  };
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::go_ahead);
  EXPECT_EQ(idle_waits, 3);
  EXPECT_EQ(rig.port.status_reads, 1 + 4) << "one reading first, then one for each pass";
  EXPECT_EQ(rig.port.bytes, set_up_line);
  EXPECT_TRUE(shows_please_wait(rig.screen.grid()));
}

// 255: paper out; 95: busy; 0: nothing; 222, 159: a single other bit differs.
INSTANTIATE_TEST_SUITE_P(PrinterCheck, NotReadyStatus, ::testing::Values(255, 95, 0, 222, 159));

TEST(PrinterCheck, WarningScreenLeavesRow25AndCentresItsLines) {
  CheckRig rig;
  rig.screen.locate(25, 1);
  rig.screen.write_text("row 25");
  rig.port.set_status(255);
  rig.keys.type_ahead("Q");
  ASSERT_EQ(rig.check(), PrinterCheckOutcome::gave_up);
  const Grid& grid = rig.screen.grid();
  EXPECT_EQ(cells_text(grid, 25, 1, 6), "row 25");
  EXPECT_EQ(grid[0][0].code, 201);
  EXPECT_EQ(grid[0][79].code, 187);
  EXPECT_EQ(grid[23][0].code, 200);
  EXPECT_EQ(grid[23][79].code, 188);
  EXPECT_EQ(grid[11][0].code, 186);
  EXPECT_EQ(foreground(grid, 24, 40), 10);
  EXPECT_TRUE(shows_warning(grid));
  EXPECT_EQ(foreground(grid, 8, 16), 11);
  EXPECT_EQ(cells_text(grid, 11, 28, 26), "* Printer is turned on    ");
  EXPECT_EQ(cells_text(grid, 13, 28, 26), "* Printer is online       ");
  EXPECT_EQ(cells_text(grid, 15, 28, 26), "* Printer has enough paper");
  EXPECT_EQ(cells_text(grid, 18, 18, 47), "PLEASE CORRECT THE PROBLEM or PRESS (Q) to QUIT");
  // Starting 49 characters at column 16 leaves 15 blanks before and 16 after; 47 would likewise
  // start at 17. The blank here pins the start at 18, which puts the cursor at 18 + 47 = 65.
  EXPECT_EQ(cells_text(grid, 18, 17, 1), " ");
  EXPECT_EQ(rig.screen.cursor_position(), (ScreenPosition{18, 65}));
}

class GiveUpKey : public ::testing::TestWithParam<char> {};

TEST_P(GiveUpKey, GivesUpWithoutSendingOrOpeningAnything) {
  CheckRig rig;
  rig.port.set_status(255);
  // The three keys arrive together, yet each pass takes one. The extended code 72 equals the
  // letter H as a plain code, and is dropped like the a.
  rig.keys.type_group({ScriptedKeys::character('a'), ScriptedKeys::extended(72),
                       ScriptedKeys::character(static_cast<std::uint8_t>(GetParam()))});
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::gave_up);
  EXPECT_EQ(rig.port.status_reads, 1 + 4) << "the empty first pass, then one key per pass: a, Up, the give-up key";
  EXPECT_TRUE(rig.port.bytes.empty());
  EXPECT_EQ(rig.port.opens, 0);
  EXPECT_FALSE(rig.printer.is_open());
  EXPECT_TRUE(shows_warning(rig.screen.grid())) << "the warning screen stays as it was";
}

INSTANTIATE_TEST_SUITE_P(PrinterCheck, GiveUpKey, ::testing::Values('Q', 'q'));

TEST(PrinterCheck, OtherKeysAreDroppedOnePerPass) {
  CheckRig rig;
  rig.port.set_status(0);
  rig.keys.type_ahead("xQ");
  rig.keys.type_ahead("R");  // never reached
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::gave_up);
  EXPECT_EQ(rig.port.status_reads, 1 + 3) << "the empty first pass, then x, then Q";
  EXPECT_FALSE(rig.keys.exhausted());
}

// The first reading and the empty first pass use up the two 255s; the second pass then reads 223
// and takes Q as well. Q decides, so a printer that has just become ready does not override the
// wish to quit.
TEST(PrinterCheck, QInThePassThatSees223StillGivesUp) {
  CheckRig rig;
  rig.port.script_statuses({255, 255, 223});
  rig.keys.type_ahead("Q");
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::gave_up);
  EXPECT_EQ(rig.port.status_reads, 3);
  EXPECT_TRUE(rig.port.bytes.empty());
  EXPECT_EQ(rig.port.opens, 0);
}

TEST(PrinterCheck, WarningStaysUntilTheSetUpLineHasBeenSent) {
  CheckRig rig;
  rig.port.set_status(95);
  rig.keys.on_idle = [&] { rig.port.set_status(223); };
  std::string screens_at_each_byte;
  // Notes the screen at the moment of each byte. Six W's, one for each byte of the set-up line,
  // show that the please-wait screen is drawn only after the last of them.
  rig.port.on_write = [&](std::uint8_t) {
    screens_at_each_byte += shows_warning(rig.screen.grid()) ? 'W' : '?';
  };
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::go_ahead);
  EXPECT_EQ(screens_at_each_byte, "WWWWWW");
  EXPECT_TRUE(shows_please_wait(rig.screen.grid()));
}

TEST(PrinterCheck, EachCallStartsWithoutALastKeyAndSendsItsOwnSetUpLine) {
  CheckRig rig;
  rig.port.set_status(255);
  rig.keys.type_ahead("Q");
  ASSERT_EQ(rig.check(), PrinterCheckOutcome::gave_up);

  // The port still reads 255 here, so the second call goes through the warning too. A Q remembered
  // from the first call would end it before this hook could set 223.
  rig.keys.on_idle = [&] { rig.port.set_status(223); };
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::go_ahead);
  rig.printer.print_item("  magazine April 1992.");
  EXPECT_EQ(rig.check(), PrinterCheckOutcome::go_ahead);
  EXPECT_EQ(rig.port.bytes, set_up_line + "  magazine April 1992." + set_up_line);
}

TEST(PrinterCheck, ChannelThatCannotBeOpenedEndsTheRunOverTheWarningScreen) {
  RecordingFatalConsole console;
  CheckRig rig;
  rig.port.open_fails = true;
  rig.port.set_status(255);
  // The printer turns ready, so the check goes on to open the channel and fails there. The run
  // ends with status 0, before the please-wait screen replaces the warning.
  rig.keys.on_idle = [&] { rig.port.set_status(223); };
  EXPECT_EQ(exit_status_of([&] { rig.check(); }), 0);
  EXPECT_NE(console.output.find("Device unavailable"), std::string::npos);
  EXPECT_TRUE(rig.port.bytes.empty());
  EXPECT_TRUE(shows_warning(rig.screen.grid()));
}

}  // namespace
}  // namespace vortanex
