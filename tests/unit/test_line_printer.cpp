/*
 * Checks the bytes a line printer sends to a scripted port and the column it believes it is in.
 * Two rules interact: an item that does not fit on the rest of the line starts a new one, and the
 * 80th printable byte ends the line at once. The other tests follow the channel from its opening
 * at the first output to its closing when the printer is destroyed, and make the port fail at
 * chosen points, where the run has to end with a message and status 0. Job handling and the
 * page-length set-up come last.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/line_printer.hpp"
#include "fakes.hpp"
#include "printer_fakes.hpp"

namespace vortanex {
namespace {

using testing::RecordingFatalConsole;
using testing::ScriptedPrinterPort;
using testing::exit_status_of;

// One call on the printer: an item, or a line end where there is no text.
using PrinterCall = std::optional<Text>;
const PrinterCall line_end = std::nullopt;

// A sequence of calls on a fresh printer, which starts in column 0, with all the bytes and the
// final column they must produce.
struct LineRuleCase {
  const char* name;
  std::vector<PrinterCall> calls;
  std::string expected_bytes;
  int expected_column;
};

std::string repeated(std::size_t count, char code) { return std::string(count, code); }

// Pieces put end to end (in place of operator+, on which g++ 12 warns falsely).
std::string joined(std::initializer_list<std::string_view> pieces) {
  std::string whole;
  for (std::string_view piece : pieces) whole.append(piece);
  return whole;
}

class LineRules : public ::testing::TestWithParam<LineRuleCase> {};

TEST_P(LineRules, SendsTheExpectedBytesAndLeavesTheColumn) {
  const LineRuleCase& rule = GetParam();
  ScriptedPrinterPort port;
  LinePrinter printer(port);
  // The calls go to one printer, so the column left by an item decides how the next one is placed.
  for (const PrinterCall& call : rule.calls) {
    if (call) {
      printer.print_item(*call);
    } else {
      printer.end_line();
    }
  }
  EXPECT_EQ(port.bytes, rule.expected_bytes);
  EXPECT_EQ(printer.column(), rule.expected_column);
}

const std::string crlf = "\r\n";

// Columns count from 0 to 79. After 60 bytes an item of 30 does not fit and gets a line end before
// it, while an item of 20 fits exactly and gets one after it. A line that reached 80 is already
// ended, so a further end_line gives an empty line. Control bytes do not move the column, apart
// from carriage return and backspace: 79 letters, a tab and a "b" make 80 counted bytes. Backspace
// takes one off but stops at zero.
INSTANTIATE_TEST_SUITE_P(
    PrinterDevice, LineRules,
    ::testing::Values(
        LineRuleCase{"EmptyItemAndLineEndSendOnlyTheLineEnd", {Text(), line_end}, crlf, 0},
        LineRuleCase{"RuleOf79StaysOnOneLine",
                     {repeated(79, '-'), line_end}, joined({repeated(79, '-'), crlf}), 0},
        LineRuleCase{"EightyBytesThenLineEndGiveAnEmptyLine",
                     {repeated(80, 'x'), line_end}, joined({repeated(80, 'x'), crlf, crlf}), 0},
        LineRuleCase{"LongItemIsBrokenAfterTheEightiethByte",
                     {repeated(100, 'x')}, joined({repeated(80, 'x'), crlf, repeated(20, 'x')}), 20},
        LineRuleCase{"OnlyPrintableSetUpBytesCount",
                     {text_of_codes({27}), text_of_codes({67}), text_of_codes({0}),
                      text_of_codes({11})},
                     text_of_codes({27, 67, 0, 11}), 1},
        LineRuleCase{"ItemThatDoesNotFitStartsANewLine",
                     {repeated(60, 'a'), repeated(30, 'b')},
                     joined({repeated(60, 'a'), crlf, repeated(30, 'b')}), 30},
        LineRuleCase{"ItemThatFitsExactlyIsFollowedByTheByteRuleLineEnd",
                     {repeated(60, 'a'), repeated(20, 'b')},
                     joined({repeated(60, 'a'), repeated(20, 'b'), crlf}), 0},
        LineRuleCase{"CarriageReturnInsideAnItemIsFollowedByALineFeed",
                     {Text("ab\rcd")}, "ab\r\ncd", 2},
        LineRuleCase{"LineFeedInsideAnItemGoesAloneAndKeepsTheColumn",
                     {Text("ab\ncd")}, "ab\ncd", 4},
        LineRuleCase{"BackspaceTakesOneOffTheColumn", {Text("abc\b")}, "abc\b", 2},
        LineRuleCase{"BackspaceAtTheStartOfALineKeepsTheColumnAtZero",
                     {Text("\b"), repeated(80, 'x')}, joined({"\b", repeated(80, 'x'), crlf}), 0},
        LineRuleCase{"OtherControlBytesDoNotCount",
                     {joined({repeated(79, 'a'), "\tb"})}, joined({repeated(79, 'a'), "\tb", crlf}), 0},
        LineRuleCase{"BytesAbove127ArePrintable",
                     {repeated(81, '\xC9')}, joined({repeated(80, '\xC9'), crlf, "\xC9"}), 1},
        LineRuleCase{"ItemAfterAFullLineStartsAtColumnZero",
                     {Text("a"), repeated(80, 'x')}, joined({"a", crlf, repeated(80, 'x'), crlf}), 0}),
    [](const ::testing::TestParamInfo<LineRuleCase>& info) { return std::string(info.param.name); });

TEST(PrinterDevice, ColumnCarriesAcrossCallsUntilALineEnd) {
  ScriptedPrinterPort port;
  LinePrinter printer(port);
  printer.print_item("  magazine April 1992.");  // a line left without its line end
  printer.print_item(repeated(58, 'y'));
  EXPECT_EQ(printer.column(), 0);  // 22 + 58 reached the width: the byte rule ended the line
  printer.print_item(repeated(50, 'z'));
  printer.print_item(repeated(31, 'w'));  // 31 > 30 left: a new line first
  EXPECT_EQ(port.bytes, joined({"  magazine April 1992.", repeated(58, 'y'), crlf,
                                repeated(50, 'z'), crlf, repeated(31, 'w')}));
  EXPECT_EQ(printer.column(), 31);
}

TEST(PrinterDevice, ChannelOpensAtTheFirstByteOnlyAndClosesAtTheEnd) {
  ScriptedPrinterPort port;
  {
    LinePrinter printer(port);
    port.set_status(95);
    EXPECT_EQ(printer.read_status(), 95);
    // Neither reading the status nor printing an empty item sends a byte, so the channel stays
    // closed until the "a".
    printer.print_item(Text());
    EXPECT_FALSE(printer.is_open());
    EXPECT_EQ(port.opens, 0);
    printer.print_item("a");
    printer.end_line();
    printer.print_item("b");
    EXPECT_TRUE(printer.is_open());
    EXPECT_EQ(port.opens, 1);
    EXPECT_EQ(port.closes, 0);
  }
  EXPECT_EQ(port.closes, 1);
}

TEST(PrinterDevice, ChannelThatCannotBeOpenedEndsTheRunBeforeAnyByte) {
  RecordingFatalConsole console;
  ScriptedPrinterPort port;
  port.open_fails = true;
  {
    // The printer must be gone before the closes are counted, because its destructor is where a
    // close could still happen.
    LinePrinter printer(port);
    EXPECT_EQ(exit_status_of([&] { printer.print_item("Loop"); }), 0);
    EXPECT_FALSE(printer.is_open());
  }
  EXPECT_EQ(port.write_attempts, 0);
  EXPECT_EQ(port.closes, 0);  // nothing was opened, so nothing is closed
  EXPECT_NE(console.output.find("Device unavailable in module VORTANEX"), std::string::npos)
      << console.output;
}

// A result the port can give for a byte and the text the report must begin with.
struct WriteFailureCase {
  const char* name;
  PrinterWriteResult result;
  const char* message;
};

class WriteFailures : public ::testing::TestWithParam<WriteFailureCase> {};

// Makes byte number `index` of a printed line fail and checks how the run ends.
void expect_failure_ends_run(const WriteFailureCase& failure, std::size_t index) {
  RecordingFatalConsole console;
  ScriptedPrinterPort port;
  // Counts from 0, so index 12 lets 12 bytes through and fails the 13th.
  port.fail_at_byte(index, failure.result);
  const Text line = "   Circumference of Reflector";
  {
    LinePrinter printer(port);
    // The failure ends the run inside print_item, so end_line is not reached and no line end
    // appears among the bytes.
    EXPECT_EQ(exit_status_of([&] {
                printer.print_item(line);
                printer.end_line();
              }),
              0);
  }
  EXPECT_EQ(port.bytes, line.substr(0, index)) << "what went before stays sent";
  // The failed byte counts as an attempt: for index 12 there are 13 attempts and 12 bytes sent.
  EXPECT_EQ(port.write_attempts, static_cast<int>(index) + 1) << "the failed byte is not retried";
  EXPECT_EQ(port.closes, 1) << "the channel is closed at the end of the run";
  // Position 0 means that the message opens the output, with nothing written ahead of it.
  EXPECT_EQ(console.output.find(joined({"\n", failure.message, " in module VORTANEX"})), 0u)
      << console.output;
}

TEST_P(WriteFailures, AtTheFirstByte) { expect_failure_ends_run(GetParam(), 0); }
TEST_P(WriteFailures, InTheMiddleOfALine) { expect_failure_ends_run(GetParam(), 12); }

// Two different results, no_such_unit and refused, share one message, so the text alone does not
// tell them apart.
INSTANTIATE_TEST_SUITE_P(
    PrinterDevice, WriteFailures,
    ::testing::Values(
        WriteFailureCase{"NotReady", PrinterWriteResult::not_ready, "Device timeout"},
        WriteFailureCase{"WriteFault", PrinterWriteResult::write_fault, "Device fault"},
        WriteFailureCase{"PaperOut", PrinterWriteResult::paper_out, "Out of paper"},
        WriteFailureCase{"NoSuchUnit", PrinterWriteResult::no_such_unit, "Device unavailable"},
        WriteFailureCase{"Refused", PrinterWriteResult::refused, "Device unavailable"},
        WriteFailureCase{"OtherFailure", PrinterWriteResult::other_failure, "Device I/O error"}),
    [](const ::testing::TestParamInfo<WriteFailureCase>& info) {
      return std::string(info.param.name);
    });

TEST(PrinterDevice, FailureOfTheLineFeedAfterACarriageReturnEndsTheRun) {
  RecordingFatalConsole console;
  ScriptedPrinterPort port;
  // Byte 0 is the "a", byte 1 the carriage return, and byte 2 the line feed the printer adds after
  // it by itself. A failure there must be noticed like any other, before the "b" is sent.
  port.fail_at_byte(2, PrinterWriteResult::paper_out);
  LinePrinter printer(port);
  EXPECT_EQ(exit_status_of([&] { printer.print_item("a\rb"); }), 0);
  EXPECT_EQ(port.bytes, "a\r");
  EXPECT_NE(console.output.find("Out of paper"), std::string::npos);
}

TEST(PrinterDevice, JobIsFinishedOnlyOnceSomethingWasSent) {
  ScriptedPrinterPort port;
  LinePrinter printer(port);
  // This job has a title but no output, so finishing it must leave the port alone. The second job
  // then records its own title with the 4 bytes of "Loop".
  printer.begin_job("nothing sent");
  printer.finish_job();
  EXPECT_TRUE(port.finished_jobs.empty());
  printer.begin_job("Vortanex 1296.000 MHz 20 elements");
  printer.print_item("Loop");
  printer.finish_job();
  using Job = ScriptedPrinterPort::FinishedJob;
  EXPECT_EQ(port.finished_jobs, (std::vector<Job>{{"Vortanex 1296.000 MHz 20 elements", 4}}));
}

TEST(PrinterDevice, JobThatCannotBeFinishedEndsTheRunWithItsCause) {
  for (const auto& [result, message] : {std::pair{PrinterWriteResult::refused, "Device unavailable"},
                                        std::pair{PrinterWriteResult::not_ready, "Device timeout"}}) {
    RecordingFatalConsole console;
    ScriptedPrinterPort port;
    port.finish_result = result;
    LinePrinter printer(port);
    // Something has to be sent first; finishing an empty job would not reach the port, and its
    // result would not be seen.
    printer.print_item("Loop");
    EXPECT_EQ(exit_status_of([&] { printer.finish_job(); }), 0);
    EXPECT_EQ(console.output.find(joined({"\n", message, " in module VORTANEX"})), 0u) << console.output;
  }
}

}  // namespace
}  // namespace vortanex

namespace vortanex {
namespace {

// The page-length set-up goes through the port's own call: a device gets ESC "C" NUL n; a port
// that sets the page otherwise gets the call and no bytes; only the "C" moves the column.
TEST(PageLengthSetUp, ADeviceGetsTheFourBytesAndTheColumnMovesByOne) {
  testing::ScriptedPrinterPort port;
  LinePrinter printer(port);
  printer.print_item("  magazine April 1992.");
  printer.set_page_length(11);
  // The literal is split after \x1b because "C" is a hexadecimal digit and would be read as part
  // of the escape. The zero byte is added as a string of length 1, since a zero inside a literal
  // would end the text there.
  EXPECT_EQ(port.bytes, std::string("  magazine April 1992.\x1b" "C") + std::string(1, '\0') + "\x0b");
  // The 22 columns of the text and one for the "C"; the other three bytes are control codes and do
  // not count.
  EXPECT_EQ(printer.column(), 23);
}

TEST(PageLengthSetUp, WithOneColumnLeftTheLineEndFallsInsideIt) {
  testing::ScriptedPrinterPort port;
  LinePrinter printer(port);
  printer.print_item(Text(79, '-'));
  printer.set_page_length(11);
  // The "C" is the 80th printable byte, so the line end follows it immediately and separates it
  // from the two bytes that belong to it. Those do not count, which leaves the column at 0.
  EXPECT_EQ(port.bytes, std::string(79, '-') + "\x1b" "C\r\n" + std::string(1, '\0') + "\x0b");
  EXPECT_EQ(printer.column(), 0);
}

// Takes the page length as a call, notes it and reports success without writing a byte.
class PortWithItsOwnPageLength : public testing::ScriptedPrinterPort {
 public:
  PrinterWriteResult set_page_length(std::uint8_t inches) override {
    page_lengths.push_back(inches);
    return PrinterWriteResult::taken;
  }
  std::vector<int> page_lengths;
};

TEST(PageLengthSetUp, APortThatSetsThePageItselfGetsTheCallAndNoBytes) {
  PortWithItsOwnPageLength port;
  LinePrinter printer(port);
  printer.set_page_length(11);
  // Gives the port its first real bytes, so the check below shows that the set-up added none. The
  // channel is opened once for both calls.
  printer.end_line();
  EXPECT_EQ(port.page_lengths, std::vector<int>{11});
  EXPECT_EQ(port.bytes, "\r\n");
  EXPECT_EQ(port.opens, 1);
}

}  // namespace
}  // namespace vortanex
