/*
 * Runs recorded nec2c output through the parser, derives gain, SWR and beamwidth from the result,
 * and draws it as braille text and SVG. Parsing comes first: it yields one result per frequency,
 * or no results and a problem text. Performance_of turns one such result into the figures and the
 * two plane cuts that beamwidth and the pictures work on. SWR and beamwidth are also checked alone
 * on values that can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include "antenna_model/nec_output.hpp"
#include "antenna_model/performance.hpp"
#include "antenna_model/pictures.hpp"

namespace vortanex::antenna_model {
namespace {

std::string recorded(const std::string& name) {
  std::ifstream file(std::string(VORTANEX_TEST_DATA) + "/nec2c/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// nec2c's own output of tests/data/nec2c/dipole.nec (a half-wave dipole across the boom), less
// the four-line banner over its wire table, which the parser does not read.
TEST(NecOutput, ReadsTheFiguresAsNec2cPrintsThem) {
  std::string problem;
  const auto results = parse_nec_output(recorded("dipole.out"), problem);
  ASSERT_TRUE(results) << problem;
  ASSERT_EQ(results->size(), 1u);
  const FrequencyResult& result = results->front();
  EXPECT_NEAR(result.frequency_mhz, 299.79, 0.01);
  // Exact comparison is possible because the printed decimals and these literals read as the same
  // doubles.
  EXPECT_EQ(result.impedance, std::complex<double>(70.374, -10.072));
  ASSERT_EQ(result.pattern.size(), 722u);
  EXPECT_EQ(result.pattern[0].theta, 90);
  EXPECT_EQ(result.pattern[0].phi, 0);
  EXPECT_EQ(result.pattern[0].gain_dbi, 2.13);
  EXPECT_EQ(result.pattern[90].gain_dbi, -999.99);  // along the wire

  Performance performance;
  ASSERT_TRUE(performance_of(result, performance, problem)) << problem;
  EXPECT_EQ(performance.forward_gain_dbi, 2.13);
  EXPECT_NEAR(performance.front_to_back_db, 0, 1e-9);
  // On 50 ohms the reflection is 22.73 / 120.79 = 0.188, and 1.188 / 0.812 gives an SWR of about
  // 1.46.
  EXPECT_NEAR(performance.swr, 1.5, 0.05);
  // A dipole's E plane (along the wire) has the textbook 78 degrees; its H plane is a circle.
  EXPECT_NEAR(beamwidth(performance.e_plane), 78, 1.5);
  // A cut that never falls 3 dB below its peak counts as the full circle.
  EXPECT_EQ(beamwidth(performance.h_plane), 360);
}

TEST(NecOutput, FailedTruncatedOrGarbledOutputGivesAProblemNotAFigure) {
  struct Case {
    std::string output;
    std::string problem;
  };
  std::string garbled = recorded("dipole.out");
  // The replacement is as long as the original, so the columns stay in place. A lenient reader
  // would stop at the x and take 7.0374 ohms; the whole field has to be rejected.
  garbled.replace(garbled.find("7.0374E+01"), 10, "7.0374E+0x");
  std::string no_feed = recorded("dipole.out");
  // Removes the word ANTENNA and its blank, so the heading is no longer recognised although the
  // figures under it remain.
  no_feed.erase(no_feed.find("ANTENNA INPUT PARAMETERS"), 8);
  // The last case holds only the closing run time line: the run then counts as complete, and the
  // complaint moves on to the absent frequency.
  const Case cases[] = {
      {recorded("failed.out"), "ends before the end of its run"},
      {recorded("truncated.out"), "ends before the end of its run"},
      {garbled, "has a feed impedance that cannot be read"},
      {no_feed, "no feed impedance or pattern"},
      {"", "ends before the end of its run"},
      {"\n  TOTAL RUN TIME: 0 msec\n", "no frequency"},
  };
  for (const Case& c : cases) {
    std::string problem;
    EXPECT_FALSE(parse_nec_output(c.output, problem));
    EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
  }
}

TEST(Performance, SwrOnFiftyOhms) {
  // A load of twice or half of 50 ohms gives the same SWR of 2. For 50 + j50 the reflection is
  // 0.447, and 1.447 / 0.553 gives 2.618.
  EXPECT_DOUBLE_EQ(swr_of({50, 0}), 1);
  EXPECT_DOUBLE_EQ(swr_of({100, 0}), 2);
  EXPECT_DOUBLE_EQ(swr_of({25, 0}), 2);
  EXPECT_NEAR(swr_of({50, 50}), 2.618, 1e-3);
}

TEST(Performance, BeamwidthInterpolatesTheThreeDecibelPoints) {
  PatternCut cut;
  for (int angle = 0; angle < 360; ++angle) {
    // Distance from the peak at 0 degrees, taken the short way round: 350 counts as 10. The lobe
    // therefore runs from 345 through 0 to 15, and the width must be measured across the wrap.
    const double off = std::min(angle, 360 - angle);
    cut.angle.push_back(angle);
    cut.gain_dbi.push_back(10 - off * 0.2);  // 3 dB down 15 degrees either side
  }
  EXPECT_NEAR(beamwidth(cut), 30, 1e-9);
}

TEST(Pictures, BrailleAndSvgShowBothPlanes) {
  std::string problem;
  const auto results = parse_nec_output(recorded("dipole.out"), problem);
  ASSERT_TRUE(results);
  Performance performance;
  ASSERT_TRUE(performance_of(results->front(), performance, problem));
  const std::string plot = braille_polar_plot(performance);
  std::size_t lines = 0, start = 0;
  while (start < plot.size()) {
    const std::size_t end = plot.find('\n', start);
    const std::string line = plot.substr(start, end - start);
    std::size_t columns = 0;
    // Counts characters, not bytes: UTF-8 continuation bytes have the form 10xxxxxx and are left
    // out, so a three-byte braille cell is one column.
    for (unsigned char byte : line) columns += (byte & 0xC0) != 0x80;
    EXPECT_LE(columns, 79u) << line;
    ++lines;
    start = end + 1;
  }
  EXPECT_EQ(lines, 20u);
  // Dots drawn: a curve and the ring, in braille cells other than the blank one.
  std::size_t drawn = 0;
  // Braille cells begin with the byte E2 in UTF-8 and take three bytes, hence the step; U+2800 is
  // the cell without dots.
  for (std::size_t at = 0; (at = plot.find("\xe2", at)) != std::string::npos; at += 3) {
    drawn += plot.compare(at, 3, "\u2800") != 0;
  }
  EXPECT_GT(drawn, 100u);
  // The same result given twice makes a sweep of two points for the SWR part.
  const std::string svg = svg_picture(performance, {performance, performance}, "Dipole");
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_NE(svg.find("E plane"), std::string::npos);
  EXPECT_NE(svg.find("H plane"), std::string::npos);
  EXPECT_NE(svg.find("SWR on 50 ohms"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.size() - 7), "</svg>\n");
}

}  // namespace
}  // namespace vortanex::antenna_model
