/*
 * Prints designs through a rig of fakes and compares the bytes that reach the fake printer port
 * with a recorded listing. The recording serves as exact text for its own design and as a template
 * of line lengths for other designs. Further tests stop the port in mid-listing, check the job
 * names, and run the whole program from scripted keys to see which reports become finished jobs.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"
#include "app/program.hpp"
#include "design/antenna_design.hpp"
#include "fakes.hpp"
#include "printer_fakes.hpp"
#include "report/listing.hpp"
#include "report/printer_check.hpp"

namespace vortanex {
namespace {

using testing::RecordingFatalConsole;
using testing::ScriptedPrinterPort;
using testing::exit_status_of;

// The set-up line and the listing of 1296 MHz with 20 elements, byte for byte.
std::string expected_1296_20() {
  // Binary mode keeps each CR LF pair as recorded. A file that cannot be opened gives an empty
  // string, which the size check in the exact-listing test reports before anything is printed.
  std::ifstream file(VORTANEX_TEST_DATA "/listing_1296_20.bin", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Splits at CR LF and keeps what follows the last pair, even when that is empty, so n line ends
// give n + 1 entries.
std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) break;
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  lines.push_back(bytes.substr(start));
  return lines;
}

struct PrintingRig : testing::ConsoleRig {
  void print(double frequency_mhz, double element_count) {
    const DesignInputs inputs{frequency_mhz, element_count};
    // ASSERT_EQ returns from print alone: after a refused check nothing is listed, but the calling
    // test runs on to its own comparisons.
    ASSERT_EQ(check_printer(screen, keyboard, printer), PrinterCheckOutcome::go_ahead);
    print_listing(printer, inputs, compute_design(inputs));
  }
};

TEST(PrintedReport, ListingOf1296MHzWith20ElementsIsExact) {
  const std::string expected = expected_1296_20();
  ASSERT_EQ(expected.size(), 2291u) << "fixture missing or damaged";
  PrintingRig rig;
  rig.print(1296, 20);
  EXPECT_EQ(rig.port.bytes, expected);
  EXPECT_EQ(rig.printer.column(), 22) << "line 46 is left without its line end";
}

TEST(PrintedReport, SecondListingStartsItsSetUpLineBehindTheLastLine) {
  const std::string expected = expected_1296_20();
  PrintingRig rig;
  rig.print(1296, 20);
  rig.print(1296, 20);
  EXPECT_EQ(rig.port.bytes, expected + expected);
  EXPECT_EQ(rig.port.opens, 1) << "the channel stays open between listings";
}

class ListingExtremes : public ::testing::TestWithParam<std::pair<double, double>> {};

// Every value fits its field over the whole accepted range, so each printed line keeps the
// length of its template and no line end is ever inserted.
TEST_P(ListingExtremes, EveryLineKeepsTheLengthOfItsTemplate) {
  const std::vector<std::string> reference = printed_lines(expected_1296_20());
  PrintingRig rig;
  rig.print(GetParam().first, GetParam().second);
  const std::vector<std::string> lines = printed_lines(rig.port.bytes);
  ASSERT_EQ(lines.size(), reference.size());
  for (std::size_t index = 0; index < lines.size(); ++index) {
    EXPECT_EQ(lines[index].size(), reference[index].size()) << "line " << index << ": " << lines[index];
    EXPECT_EQ(lines[index].find('%'), std::string::npos) << lines[index];
  }
}

// The four corners of the range: 130 and 2500 MHz, each with 6 and with 99 elements.
INSTANTIATE_TEST_SUITE_P(PrintedReport, ListingExtremes,
                         ::testing::Values(std::pair{130.0, 99.0}, std::pair{2500.0, 6.0},
                                           std::pair{130.0, 6.0}, std::pair{2500.0, 99.0}));

TEST(PrintedReport, FailureInTheMiddleOfTheListingEndsTheRunAndKeepsWhatWasSent) {
  RecordingFatalConsole console;
  const std::string expected = expected_1296_20();
  PrintingRig rig;
  // Bytes 0 to 999 are accepted and byte 1000 is refused, so 1001 attempts also show that the
  // refused byte is not tried again.
  rig.port.fail_at_byte(1000, PrinterWriteResult::paper_out);
  EXPECT_EQ(exit_status_of([&] { rig.print(1296, 20); }), 0);
  EXPECT_EQ(rig.port.bytes, expected.substr(0, 1000));
  EXPECT_EQ(rig.port.write_attempts, 1001);
  EXPECT_NE(console.output.find("Out of paper"), std::string::npos);
}

TEST(PrintedReport, JobIsNamedAfterTheDesignsFigures) {
  // The name carries three decimals: 435.5 is padded to 435.500 and 2499.9996 rounds up to
  // 2500.000.
  const struct {
    double frequency_mhz;
    double element_count;
    const char* name;
  } cases[] = {{1296, 20, "Vortanex 1296.000 MHz 20 elements"},
               {130, 6, "Vortanex 130.000 MHz 6 elements"},
               {435.5, 99, "Vortanex 435.500 MHz 99 elements"},
               {2499.9996, 10, "Vortanex 2500.000 MHz 10 elements"}};
  for (const auto& c : cases) {
    EXPECT_EQ(listing_job_name({c.frequency_mhz, c.element_count}), c.name);
  }
}

// Each printed report of a run is one job, finished right after its listing's last byte; a
// report given up at the warning screen makes none.
TEST(PrintedReport, EachListingOfARunIsOneFinishedJob) {
  PrintingRig rig;
  rig.port.script_statuses({223, 223, 95});
  // Three designs are entered, each followed by p; the third one meets status 95 and is given up.
  rig.keys.type_slowly("1296\r20\rp\r435.5\r6\rp\r144\r10\rp\rqq\r");
  EXPECT_EQ(run_program(rig.screen, rig.keyboard, rig.printer), 0);
  const std::size_t listing_size = expected_1296_20().size();
  using Job = ScriptedPrinterPort::FinishedJob;
  // The number in a job is the port's running byte total when the job finished, not the job's own
  // length. The second is exactly double because listings of different designs are equally long.
  EXPECT_EQ(rig.port.finished_jobs,
            (std::vector<Job>{{"Vortanex 1296.000 MHz 20 elements", listing_size},
                              {"Vortanex 435.500 MHz 6 elements", 2 * listing_size}}));
  EXPECT_EQ(rig.port.bytes.size(), 2 * listing_size);
}

}  // namespace
}  // namespace vortanex
