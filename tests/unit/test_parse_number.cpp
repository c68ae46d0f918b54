#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "console/fatal_error.hpp"
#include "console/text_services.hpp"
#include "fakes.hpp"

namespace vortanex {
namespace {

struct ParseCase {
  const char* text;
  double expected;
};

class ParsesTo : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsesTo, TheNumberAtTheStartOfTheText) {
  const ParseCase& c = GetParam();
  double value = parse_number(c.text);
  EXPECT_EQ(value, c.expected) << '"' << c.text << '"';
  EXPECT_EQ(std::signbit(value), std::signbit(c.expected)) << '"' << c.text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Table, ParsesTo,
    ::testing::Values(
        ParseCase{"435.5", 435.5}, ParseCase{"4 3 5.5", 435.5}, ParseCase{"2e3", 2000}, ParseCase{"2D3", 2000},
        ParseCase{"2 E 3", 2000}, ParseCase{"1e-2", 0.01}, ParseCase{".5", 0.5}, ParseCase{"-7.5", -7.5},
        ParseCase{"12abc", 12}, ParseCase{"1.2.3", 1.2}, ParseCase{"5-", 5}, ParseCase{"2E", 2},
        ParseCase{"2E+", 2}, ParseCase{"435,5", 435}, ParseCase{"q", 0}, ParseCase{"quit", 0}, ParseCase{"", 0},
        ParseCase{"-", 0}, ParseCase{".", 0}, ParseCase{"e2", 0}, ParseCase{"435%", 435},
        ParseCase{"435#", 435}, ParseCase{"435.5#", 435.5}, ParseCase{"&H1F4", 500}, ParseCase{"&h1f4", 500},
        ParseCase{"&17", 15}, ParseCase{"&HFFFF", -1}, ParseCase{"&H10000", 65536}));

INSTANTIATE_TEST_SUITE_P(
    Edges, ParsesTo,
    ::testing::Values(
        // Blanks, tabs, line feeds and carriage returns inside; case of the letters.
        ParseCase{" \t\n1296", 1296}, ParseCase{"4\t3\n5\r.5", 435.5}, ParseCase{"- 7 . 5", -7.5},
        ParseCase{"2e 3", 2000}, ParseCase{"2d-1", 0.2}, ParseCase{"+20", 20}, ParseCase{"-0", 0},
        ParseCase{"0.000", 0}, ParseCase{"00012.500", 12.5}, ParseCase{"1296 MHz", 1296},
        // Only 18 significant digits count: the 1 past them would tip this to the next double.
        ParseCase{"1.0000000000000001110223024625156541", 1.0},
        ParseCase{"0.00000000000000000000123", 1.23e-21},
        // Further digits before the point still count as places.
        ParseCase{"1234567890123456789012", 1.23456789012345678e21},
        ParseCase{"100000000000000000000000e-5", 1e18},
        // Type marks that fit, with blanks before them.
        ParseCase{"435 %", 435}, ParseCase{"-32768%", -32768}, ParseCase{"32767%", 32767},
        ParseCase{"2147483647&", 2147483647}, ParseCase{"-2147483648&", -2147483648.0}, ParseCase{"1e2!", 100},
        ParseCase{"435x%", 435},
        // The exponent stops growing at 32767, and a zero stays zero.
        ParseCase{"0e99999", 0}, ParseCase{"1e-99999", 0}, ParseCase{"-1e-99999", 0},
        // Prefixed integers.
        ParseCase{"&H8000", -32768}, ParseCase{"&H7FFF", 32767}, ParseCase{"&HFFFFFFFF", -1},
        ParseCase{"&H80000000", -2147483648.0}, ParseCase{"&H-10", -16}, ParseCase{"&H-FFFF", 1}, ParseCase{"&-17", -15}, ParseCase{"&o17", 15},
        ParseCase{"&O-17", -15}, ParseCase{"&19", 1}, ParseCase{"&", 0}, ParseCase{"&H", 0}, ParseCase{"&Hg", 0},
        ParseCase{"  &H10", 16}, ParseCase{"&H 10", 0}, ParseCase{"&H0000000000FF", 255}));

// Where the double range ends: the largest double, and from 2^1024 - 2^970 (halfway to 2^1024)
// on, an overflow. Eighteen digits cannot write the threshold itself; these lie 7.9e290 below it
// and 2.1e290 above it.
TEST(ParseNumber, ReadsUpToTheLargestDouble) {
  const double largest = std::numeric_limits<double>::max();
  EXPECT_EQ(parse_number("1.7976931348623157e308"), largest);
  EXPECT_EQ(parse_number("1.79769313486231580e308"), largest);
  EXPECT_EQ(parse_number("-1.7976931348623158E+308"), -largest);
  // The threshold itself, written out in full: the digits past the 18th only count as places.
  EXPECT_EQ(parse_number("179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497792"), largest);
}

TEST(ParseNumber, ReadsDownThroughTheSubnormalsToZero) {
  const double smallest = std::numeric_limits<double>::denorm_min();
  EXPECT_EQ(parse_number("2.2250738585072014e-308"), std::numeric_limits<double>::min());
  EXPECT_EQ(parse_number("1e-320"), 1e-320);
  EXPECT_EQ(parse_number("4.9406564584124654e-324"), smallest);
  EXPECT_EQ(parse_number("2.4703282292062328e-324"), smallest);  // just above half of it
  double vanished = parse_number("-2.4703282292062327e-324");      // just below
  EXPECT_EQ(vanished, 0.0);
  EXPECT_FALSE(std::signbit(vanished));
  EXPECT_EQ(parse_number("1e-400"), 0.0);
}

struct FatalCase {
  const char* text;
  const char* message;
};

class EndsTheRun : public ::testing::TestWithParam<FatalCase> {};

TEST_P(EndsTheRun, WithTheFatalErrorReport) {
  const FatalCase& c = GetParam();
  testing::RecordingFatalConsole console;
  console.interactive = false;
  EXPECT_EQ(testing::exit_status_of([&] { parse_number(c.text); }), 0) << c.text;
  EXPECT_NE(console.output.find(c.message), std::string::npos) << c.text << ": " << console.output;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, EndsTheRun,
    ::testing::Values(
        FatalCase{"435.5%", "Type mismatch"}, FatalCase{"70000%", "Type mismatch"},
        FatalCase{"32768%", "Type mismatch"}, FatalCase{"-32769 %", "Type mismatch"},
        FatalCase{"2147483648&", "Type mismatch"}, FatalCase{"1e2%", "Type mismatch"},
        FatalCase{"12.&", "Type mismatch"}, FatalCase{"1e400", "Overflow"},
        FatalCase{"1.7976931348623159e308", "Overflow"}, FatalCase{"179769313486231581e291", "Overflow"},
        FatalCase{"-1e309", "Overflow"}, FatalCase{"1e99999", "Overflow"}, FatalCase{"1e512", "Overflow"},
        // A prefixed integer that needs more than 32 bits cannot be read either way.
        FatalCase{"&H100000000", "Overflow"}, FatalCase{"&777777777777", "Overflow"}));

TEST(ParseNumber, ManyDigitsBeforeThePointOverflow) {
  testing::RecordingFatalConsole console;
  console.interactive = false;
  EXPECT_EQ(testing::exit_status_of([] { parse_number("1" + std::string(400, '0')); }), 0);
  EXPECT_NE(console.output.find("Overflow"), std::string::npos);
  EXPECT_EQ(parse_number("1" + std::string(300, '0')), 1e300);
}

}  // namespace
}  // namespace vortanex
