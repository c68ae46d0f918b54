/*
 * Drives the fatal-error report against a recording console and compares the text it writes, the
 * events it triggers and the exit status. The report ends the run, so each call is made inside
 * exit_status_of, which hands the status back to the test. Constructing the recording console is
 * enough for it to receive the output; the last test also connects a screen and so installs both
 * by hand.
 */
#include <gtest/gtest.h>

#include <regex>
#include <utility>

#include "console/fatal_error.hpp"
#include "console/text_screen.hpp"
#include "fakes.hpp"

namespace vortanex {
namespace {

using testing::RecordingFatalConsole;

TEST(FatalErrorReport, WritesTheMessageAndThePlaceThenWaitsForAKey) {
  RecordingFatalConsole console;
  EXPECT_EQ(testing::exit_status_of([] { report_fatal_error(fatal_error::overflow); }), 0);
  const std::regex form("\nOverflow in module VORTANEX at address [0-9A-F]{4}:[0-9A-F]{4}\n"
                        "\nHit any key to return to system\n");
  EXPECT_TRUE(std::regex_match(console.output, form)) << console.output;
  EXPECT_EQ(console.events, "pause;discard;key;");
  EXPECT_EQ(console.plain_outputs, 1);
}

TEST(FatalErrorReport, LeavesTheKeyWaitOutWhenTheConsoleIsRedirected) {
  RecordingFatalConsole console;
  console.interactive = false;
  EXPECT_EQ(testing::exit_status_of([] { report_fatal_error(fatal_error::device_unavailable); }), 0);
  EXPECT_TRUE(std::regex_match(console.output,
                               std::regex("\nDevice unavailable in module VORTANEX at address "
                                          "[0-9A-F]{4}:[0-9A-F]{4}\n")))
      << console.output;
  EXPECT_EQ(console.events, "");
}

TEST(FatalErrorReport, ThePlaceIsTheSameInEveryCheckoutOfTheSource) {
  // The source file counts by its name from the source root, not by the folder it was built in.
  RecordingFatalConsole console;
  console.interactive = false;
  int line = 0;
  // The assignment and the call must stay on one source line: the second report passes this number
  // explicitly and has to print the same address as the first, which takes its place from the call
  // itself.
  testing::exit_status_of([&line] { line = __LINE__; report_fatal_error(fatal_error::overflow); });
  const std::string from_this_call = console.output;
  console.output.clear();
  testing::exit_status_of([&line] { report_fatal_error(fatal_error::overflow, "tests/unit/test_fatal_error.cpp", line); });
  EXPECT_EQ(from_this_call, console.output);
}

TEST(FatalErrorReport, ShowsTheLatestScreenBeforeWritingOverIt) {
  testing::RecordingDisplay display;
  TextScreen screen{display};
  testing::RecordingFatalConsole console;
  install_fatal_error_console(&console, &screen);
  screen.clear_all();
  screen.write_text("please wait");
  EXPECT_EQ(testing::exit_status_of([] { report_fatal_error(fatal_error::out_of_paper); }), 0);
  install_fatal_error_console(nullptr);
  EXPECT_EQ(display.shown[0][0].code, 'p');
  // The 11 characters of "please wait" start in column 1 and leave the cursor in column 12.
  // Positions count from 1, while the shown array counts from 0.
  EXPECT_EQ(display.cursor_shown, (ScreenPosition{1, 12}));
}

}  // namespace
}  // namespace vortanex
