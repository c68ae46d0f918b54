/*
 * Checks the text answers for one design, 1296 MHz with 20 elements, against recorded files and
 * against each other, then the analysis of that design. The analysis tests pass in an engine that
 * answers with recorded output, so the decks, the figures, the caution and the failures are judged
 * without a real engine run. file_text() and the command line builders serve both halves. The
 * listing and page fixtures belong to that one design, so changing its inputs means changing them
 * as well.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "app/script_output.hpp"
#include "report/dimension_lines.hpp"

namespace vortanex {
namespace {

// Binary mode keeps carriage returns and zero bytes as recorded. A file that cannot be opened
// gives an empty string and no error here, so the trouble shows up in the test that uses the text.
std::string file_text(const std::string& name) {
  std::ifstream file(std::string(VORTANEX_TEST_DATA) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

CommandLine design_1296_20(DesignFormat format) {
  CommandLine line;
  line.action = CommandAction::print_design;
  line.inputs = {1296, 20};
  line.format = format;
  return line;
}

TEST(ScriptOutput, ListingIsThePrintersBytesLessTheControlBytes) {
  // The recorded printer bytes: the set-up line (ESC C 0 11, CR LF), then the listing.
  const std::string printed = file_text("listing_1296_20.bin");
  // The escape is split from the C because C is a hex digit and would be read as part of \x1b. The
  // length 6 is given because the zero byte would otherwise end the string.
  ASSERT_EQ(printed.substr(0, 6), std::string("\x1b" "C\0\x0b\r\n", 6));
  std::string expected;
  for (char byte : printed.substr(6)) {
    if (byte != '\r') expected += byte;
  }
  expected += '\n';
  const std::string listing = design_text(design_1296_20(DesignFormat::listing));
  EXPECT_EQ(listing, expected);
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 46);
}

struct JsonDimension {
  std::string name, inches, millimetres, inches_shown, millimetres_shown;
};

std::vector<JsonDimension> dimensions_of(const std::string& json) {
  // Fits one entry written exactly so, with these keys in this order and single spaces. An entry
  // that differs is passed over silently, which is why the caller checks the count before it
  // indexes the result.
  static const std::regex entry(
      R"re(\{"name": "([a-z0-9_]+)", "inches": ([0-9.e-]+), "millimetres": ([0-9.e-]+), "inches_shown": "([0-9.]+)", "millimetres_shown": "([0-9.]+)"\})re");
  std::vector<JsonDimension> found;
  for (auto it = std::sregex_iterator(json.begin(), json.end(), entry); it != std::sregex_iterator(); ++it) {
    found.push_back({(*it)[1], (*it)[2], (*it)[3], (*it)[4], (*it)[5]});
  }
  return found;
}

// The figures of the JSON are those that page 1 and page 2 show, line by line.
TEST(ScriptOutput, JsonFiguresAreThePagesFigures) {
  const std::string json = design_text(design_1296_20(DesignFormat::json));
  EXPECT_NE(json.find(R"("inputs": {"frequency_mhz": 1296, "element_count": 20, "frequency_shown": "1296.000", "element_count_shown": "20"})"),
            std::string::npos)
      << json;
  const std::vector<JsonDimension> dimensions = dimensions_of(json);
  ASSERT_EQ(dimensions.size(), 16u) << json;
  const std::string pages = file_text("page1_1296_20.txt") + file_text("page2_1296_20.txt");
  // The first 15 entries follow the order of dimension_lines; the boom length, the sixteenth, has
  // the element count in its label and is checked by itself below.
  for (std::size_t k = 0; k < 15; ++k) {
    const std::string_view line_template = dimension_lines[k].line_template;
    const std::string label(line_template.substr(0, line_template.find(" ##")));
    // The first match is taken, so these 20 characters must not turn up earlier in the page text
    // in another line.
    const std::size_t at = pages.find(label.substr(0, 20));
    ASSERT_NE(at, std::string::npos) << label;
    const std::string page_line = pages.substr(at, pages.find('\n', at) - at);
    // The space in front stops a figure from matching the tail of a longer one, such as 2.13
    // inside 12.13.
    EXPECT_NE(page_line.find(" " + dimensions[k].inches_shown + " inches or"), std::string::npos) << page_line;
    EXPECT_NE(page_line.find(" " + dimensions[k].millimetres_shown + " mm"), std::string::npos) << page_line;
  }
  EXPECT_EQ(dimensions[0].name, "reflector_circumference");
  EXPECT_EQ(dimensions[0].inches, "9.66999959992284");
  EXPECT_EQ(dimensions[0].millimetres, "245.61798614922802");
  EXPECT_EQ(dimensions[15].name, "boom_length");
  EXPECT_EQ(dimensions[15].inches, "55.839996859586854");
  EXPECT_NE(pages.find("Boom length for 20 elements is   " + dimensions[15].inches_shown + " inches or  " +
                       dimensions[15].millimetres_shown + " mm"),
            std::string::npos);
  // Exact: the text reads back as the double the design holds.
  const AntennaDesign design = compute_design({1296, 20});
  EXPECT_EQ(std::stod(dimensions[6].inches), design.director_1_to_director_2);
  EXPECT_EQ(std::stod(dimensions[6].millimetres), to_millimetres(design.director_1_to_director_2));
}

TEST(ScriptOutput, CsvHasAHeaderAndOneRowPerDimension) {
  const std::string csv = design_text(design_1296_20(DesignFormat::csv));
  const std::string header = "name,inches,millimetres,inches_shown,millimetres_shown\n";
  ASSERT_EQ(csv.substr(0, header.size()), header);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 17);
  EXPECT_NE(csv.find("\nboom_length,55.839996859586854,1418.3358989322378,55.84,1418.3\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\ndriven_element_spacer,0.12601273148148148,3.2007233315595873,0.13,3.2\n"), std::string::npos);
}

}  // namespace
}  // namespace vortanex

namespace vortanex {
namespace {

// A NEC-2 engine that answers every deck with one recorded output, and keeps the decks.
class RecordedEngine : public antenna_model::NecEngine {
 public:
  RecordedEngine(antenna_model::EngineOutcome outcome, std::string output)
      : outcome_(outcome), output_(std::move(output)) {}
  antenna_model::EngineOutcome run(const std::vector<std::string>& decks, int time_limit_seconds,
                                   std::vector<std::string>& outputs, std::string& problem) override {
    this->decks = decks;
    this->time_limit_seconds = time_limit_seconds;
    // Each deck gets the same text, so the engine's figures do not vary with frequency.
    outputs.assign(decks.size(), output_);
    if (outcome_ != antenna_model::EngineOutcome::done) problem = "the engine's own problem";
    return outcome_;
  }
  // Holds the decks of the last run only. It stays empty if run() was never called, which tells a
  // test that the engine was not reached.
  std::vector<std::string> decks;
  int time_limit_seconds = 0;

 private:
  antenna_model::EngineOutcome outcome_;
  std::string output_;
};

CommandLine analysis_1296_20() {
  CommandLine line = design_1296_20(DesignFormat::listing);
  line.action = CommandAction::analyse;
  line.svg_path = "picture.svg";
  line.time_limit_seconds = 42;
  return line;
}

TEST(Analysis, TheDesignFrequencysDeckIsTheNecFormatsAndItsFiguresAreTheEnginesOwn) {
  RecordedEngine engine(antenna_model::EngineOutcome::done, file_text("nec2c/dipole.out"));
  const AnalysisResult result = analyse_design(analysis_1296_20(), engine);
  ASSERT_EQ(result.exit_status, 0) << result.problem;
  ASSERT_EQ(engine.decks.size(), 13u);
  EXPECT_EQ(engine.time_limit_seconds, 42);
  // Of the 13 decks the middle one, index 6, is for the design frequency. The first is 3 percent
  // below it: 1296 x 0.97 = 1257.12.
  EXPECT_EQ(engine.decks[6], design_text(design_1296_20(DesignFormat::nec)));
  EXPECT_NE(engine.decks[0].find("\nFR 0 1 0 0 1257.120000 0\n"), std::string::npos);
  // The recorded output's figures: 2.13 dBi both ways, 70.374 - j10.072 ohms.
  EXPECT_NE(result.output.find("\n 1296.000       2.13      0.00   70.4 - j10.1       1.46\n"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("-3 dB beamwidth is"), std::string::npos);
  EXPECT_NE(result.svg.find("</svg>"), std::string::npos);
}

TEST(Analysis, TubingTooThickForTheThinWireModelIsSaidBesideTheFigures) {
  RecordedEngine engine(antenna_model::EngineOutcome::done, file_text("nec2c/dipole.out"));
  // With a radius of 2.5 mm, 2.3 radii are about 5.75 mm. The same segment in 0.5 mm tubing is
  // about 23 radii long, and the caution is gone although the engine's answer is unchanged.
  CommandLine thick = analysis_1296_20();  // 5 mm tubing: segments of about 2.3 radii
  const AnalysisResult cautioned = analyse_design(thick, engine);
  ASSERT_EQ(cautioned.exit_status, 0) << cautioned.problem;
  EXPECT_NE(cautioned.output.find("Caution: with 5.00 mm tubing the loop segments are only 2.3 radii long"),
            std::string::npos)
      << cautioned.output;
  CommandLine thin = analysis_1296_20();
  thin.element_diameter_mm = 0.5;
  const AnalysisResult plain = analyse_design(thin, engine);
  ASSERT_EQ(plain.exit_status, 0) << plain.problem;
  EXPECT_EQ(plain.output.find("Caution"), std::string::npos) << plain.output;
}

TEST(Analysis, EndsWithAProblemAndNoFigureWhenTheEngineOrItsOutputFails) {
  RecordedEngine missing(antenna_model::EngineOutcome::missing, "");
  AnalysisResult result = analyse_design(analysis_1296_20(), missing);
  EXPECT_EQ(result.exit_status, engine_missing_status);
  EXPECT_EQ(result.problem, "the engine's own problem");
  EXPECT_EQ(result.output, "");

  RecordedEngine failed(antenna_model::EngineOutcome::failed, "");
  EXPECT_EQ(analyse_design(analysis_1296_20(), failed).exit_status, 1);

  std::string garbled = file_text("nec2c/dipole.out");
  // Swaps a digit 0 for the letter O in text of equal length, so the columns stay in place and
  // only the number is unreadable. If the recording lacked this line, replace() would throw rather
  // than let the test go on.
  garbled.replace(garbled.find("   90.00    180.00"), 18, "   90.00    18O.00");
  RecordedEngine unreadable(antenna_model::EngineOutcome::done, garbled);
  result = analyse_design(analysis_1296_20(), unreadable);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.problem.find("a pattern point that cannot be read (the deck at 1257.120 MHz)"), std::string::npos)
      << result.problem;
  EXPECT_EQ(result.output, "");
  EXPECT_EQ(result.svg, "");

  RecordedEngine truncated(antenna_model::EngineOutcome::done, file_text("nec2c/truncated.out"));
  result = analyse_design(analysis_1296_20(), truncated);
  EXPECT_EQ(result.exit_status, 1);
  EXPECT_NE(result.problem.find("ends before the end of its run"), std::string::npos);
}

// A picture that cannot be written ends the run before the engine runs, with the file named.
TEST(Analysis, APictureThatCannotBeWrittenIsRefusedBeforeTheEngineRuns) {
  const std::string folder = ::testing::TempDir();
  const std::string places[] = {folder + "no-such-folder/picture.svg", folder};
  for (const std::string& place : places) {
    RecordedEngine engine(antenna_model::EngineOutcome::done, file_text("nec2c/dipole.out"));
    std::vector<std::string> words = {"vortanex", "--frequency", "1296", "--elements", "20", "--analyse", "--svg", place};
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change or go away before the call
    // below is done.
    for (std::string& word : words) argv.push_back(word.data());
    ::testing::internal::CaptureStderr();
    const std::optional<int> status =
        answer_command_line(static_cast<int>(argv.size()), argv.data(), "", "", &engine);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, std::optional<int>(1)) << place;
    EXPECT_TRUE(engine.decks.empty()) << "the engine ran for " << place;
    // rfind() from position 0 matches only at the start, so the message must begin this way; the
    // reason after the colon is left open.
    EXPECT_EQ(said.rfind("vortanex: cannot write " + place + ": ", 0), 0u) << said;
  }
}

}  // namespace
}  // namespace vortanex
