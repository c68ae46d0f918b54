// nec2c behind the analysis, the real one: the engine's runs and their ends, and the whole
// pipeline (deck, nec2c, parser) against textbook antennas and its own convergence.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

#include "antenna_model/nec_model.hpp"
#include "antenna_model/nec_output.hpp"
#include "antenna_model/performance.hpp"
#include "platform/posix/nec2c_engine.hpp"

namespace vortanex {
namespace {

using antenna_model::EngineOutcome;
using antenna_model::NecModel;
using antenna_model::Performance;
using antenna_model::Point;
using antenna_model::Wire;

// A private TMPDIR for one test, checked empty at the end: the engine leaves nothing behind.
class PrivateTemporaryFolder {
 public:
  PrivateTemporaryFolder() {
    // mkdtemp() writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/vortanex-engine-test.XXXXXX";
    folder_ = mkdtemp(pattern);
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the setenv() below may make the pointer from getenv() invalid.
    if (old != nullptr) old_ = old;
    setenv("TMPDIR", folder_.c_str(), 1);
  }
  ~PrivateTemporaryFolder() {
    if (old_.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", old_.c_str(), 1);
    }
    // rmdir() removes only an empty folder, so whatever else a test makes must be gone or lie
    // elsewhere.
    rmdir(folder_.c_str());
  }
  // Names that start with a dot are skipped, which leaves out "." and ".." but hidden files as
  // well.
  int entries() const {
    int count = 0;
    if (DIR* listing = opendir(folder_.c_str())) {
      while (const dirent* entry = readdir(listing)) count += entry->d_name[0] != '.';
      closedir(listing);
    }
    return count;
  }
  const std::string& path() const { return folder_; }

 private:
  std::string folder_;
  std::string old_;
};

// A stand-in for nec2c: a shell script in the folder.
std::string script(const PrivateTemporaryFolder& where, const std::string& name, const std::string& body) {
  // The ".." puts the script beside the private folder, not in it, so entries() does not count it.
  // The process number keeps test programs that run at the same time apart. The caller has to
  // unlink the file.
  const std::string path = where.path() + "/../" + name + "-" + std::to_string(getpid());
  // The stream is a temporary, so the file is written out and closed at the end of this statement.
  // That must come before the script is run, as Linux refuses to execute a file that is open for
  // writing.
  std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
  chmod(path.c_str(), 0755);
  return path;
}

// Takes one deck through engine and parser and gives the figures of the first result. A failed
// step is recorded as a test failure but does not stop the test: the caller gets a Performance
// that was not filled in, and its own checks go on.
Performance analysed(const std::string& deck) {
  platform::Nec2cEngine engine;
  std::vector<std::string> outputs;
  std::string problem;
  EXPECT_EQ(engine.run({deck}, 120, outputs, problem), EngineOutcome::done) << problem;
  Performance performance;
  // The EXPECT above does not return, so this guards outputs[0] after a failed run.
  if (outputs.size() != 1) return performance;
  const auto results = antenna_model::parse_nec_output(outputs[0], problem);
  EXPECT_TRUE(results) << problem;
  if (results) {
    EXPECT_TRUE(antenna_model::performance_of(results->front(), performance, problem)) << problem;
  }
  return performance;
}

// A model of one wire shape fed at its first segment, at 299.792458 MHz: a wavelength of 1 m.
NecModel single(std::vector<Wire> wires) {
  NecModel model;
  model.wires = std::move(wires);
  model.feed_tag = 1;
  model.feed_segment = 1;
  model.design_frequency_mhz = 299.792458;
  return model;
}

TEST(Nec2cEngine, ThinOneWavelengthLoopGivesTheTextbookFigures) {
  std::vector<Wire> wires;
  constexpr int sides = 36;
  // A side of a polygon with its corners on a circle is 2 r sin(pi / sides) long. With 36 sides
  // that makes r = 1 / (72 sin 5°), about 0.1594 m, slightly more than the 0.1592 m of a true
  // circle of 1 m.
  const double radius = 1 / (2 * sides * std::sin(std::numbers::pi / sides));  // perimeter 1 m
  for (int k = 0; k < sides; ++k) {
    // Each side spans 10 degrees. Side 0 runs from -95 to -85 degrees, so it lies level at the
    // bottom with its middle, the feed, straight below the centre; side 35 ends where side 0 began
    // and closes the loop.
    const double a = -std::numbers::pi / 2 - std::numbers::pi / sides + 2 * std::numbers::pi * k / sides;
    const double b = a + 2 * std::numbers::pi / sides;
    // All sides share tag 1 and have one segment each, so segment 1 of tag 1, which single()
    // feeds, is side 0.
    wires.push_back({1, 1, {0, radius * std::cos(a), radius * std::sin(a)}, {0, radius * std::cos(b), radius * std::sin(b)}, 1e-4});
  }
  const Performance loop = analysed(antenna_model::nec_deck(single(wires)));
  EXPECT_GE(loop.forward_gain_dbi, 3.0);
  EXPECT_LE(loop.forward_gain_dbi, 3.6);
  EXPECT_GE(loop.impedance.real(), 100);
  EXPECT_LE(loop.impedance.real(), 140);
  std::printf("one-wavelength loop: %.2f dBi broadside, %.1f %+.1fj ohms\n", loop.forward_gain_dbi,
              loop.impedance.real(), loop.impedance.imag());
}

TEST(Nec2cEngine, HalfWaveDipoleGivesTheTextbookFigures) {
  // Half a wavelength less the end effect of a thin wire: resonant, where the textbook's 73 ohms
  // hold.
  const double half = 0.48 / 2;
  // An odd count puts a segment at the very middle: of 21, number 11 has ten on either side.
  // single() feeds segment 1, the end of the wire, so the feed must be moved afterwards.
  NecModel model = single({{1, 21, {0, -half, 0}, {0, half, 0}, 1e-4}});
  model.feed_segment = 11;
  const Performance fed = analysed(antenna_model::nec_deck(model));
  EXPECT_GE(fed.forward_gain_dbi, 2.0);
  EXPECT_LE(fed.forward_gain_dbi, 2.3);
  EXPECT_NEAR(fed.impedance.real(), 73, 7);
  std::printf("half-wave dipole: %.2f dBi, %.1f %+.1fj ohms\n", fed.forward_gain_dbi, fed.impedance.real(),
              fed.impedance.imag());
}

// The design's deck, as --format nec writes it, runs through nec2c; doubling every segment
// count (loops and screen) moves the forward gain of 1296 MHz / 20 elements by less than 0.2 dB.
TEST(Nec2cEngine, DesignConvergesWhenEverySegmentCountDoubles) {
  const DesignInputs inputs{1296, 20};
  const AntennaDesign design = compute_design(inputs);
  antenna_model::ModelOptions doubled;
  doubled.segment_factor = 2;
  const Performance normal = analysed(antenna_model::nec_deck(antenna_model::build_model(inputs, design)));
  const Performance fine = analysed(antenna_model::nec_deck(antenna_model::build_model(inputs, design, doubled)));
  // The difference below would also be small if both runs gave the same useless figure; this bound
  // rules that out.
  EXPECT_GT(normal.forward_gain_dbi, 10);
  EXPECT_LT(std::abs(fine.forward_gain_dbi - normal.forward_gain_dbi), 0.2);
  std::printf("1296 MHz, 20 elements: %.2f dBi; every segment count doubled: %.2f dBi\n", normal.forward_gain_dbi,
              fine.forward_gain_dbi);
}

TEST(Nec2cEngine, RunsEveryDeckAndLeavesNothingBehind) {
  // Has to come before the run, so that the engine finds TMPDIR already pointing at the empty
  // folder.
  PrivateTemporaryFolder temporary;
  std::ifstream file(VORTANEX_TEST_DATA "/nec2c/dipole.nec");
  const std::string deck((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  platform::Nec2cEngine engine;
  std::vector<std::string> outputs;
  std::string problem;
  ASSERT_EQ(engine.run({deck, deck, deck}, 60, outputs, problem), EngineOutcome::done) << problem;
  ASSERT_EQ(outputs.size(), 3u);
  // Each output must hold the dipole's own figures, 70.374 and -10.072, in nec2c's notation; three
  // files of just any content would not do.
  for (const std::string& output : outputs) EXPECT_NE(output.find("7.0374E+01 -1.0072E+01"), std::string::npos);
  EXPECT_EQ(temporary.entries(), 0);
}

TEST(Nec2cEngine, MissingFailedOrSlowRunsSayWhy) {
  PrivateTemporaryFolder temporary;
  std::vector<std::string> outputs;
  std::string problem;
  platform::Nec2cEngine missing("vortanex-no-such-nec2c");
  EXPECT_EQ(missing.run({"EN\n"}, 60, outputs, problem), EngineOutcome::missing);
  EXPECT_EQ(problem, "the analysis needs nec2c (Debian: apt-get install nec2c)");

  // Complains on standard error and fails, so the problem must join the exit status with that
  // text. Two decks are given to it, and the folder must be empty after the failure too.
  const std::string failing = script(temporary, "failing-nec2c", "echo 'FAULTY DATA CARD' >&2; exit 3");
  platform::Nec2cEngine failed(failing);
  EXPECT_EQ(failed.run({"EN\n", "EN\n"}, 60, outputs, problem), EngineOutcome::failed);
  EXPECT_NE(problem.find("exit status 3: FAULTY DATA CARD"), std::string::npos) << problem;
  EXPECT_EQ(temporary.entries(), 0);

  // A deck nec2c itself refuses: its complaint is the last line of its output.
  platform::Nec2cEngine real;
  EXPECT_EQ(real.run({"CM x\nCE\nGW 1 5 0 0 -0.25 0 0 0.25 0.001\nGE 0\nXX 0 1 3 0 1 0\nEN\n"}, 60, outputs, problem),
            EngineOutcome::failed);
  EXPECT_NE(problem.find("exit status 255: FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"), std::string::npos) << problem;

  // Ends with success but writes nothing: exit status 0 alone must not count as a finished run.
  const std::string silent = script(temporary, "silent-nec2c", "exit 0");
  platform::Nec2cEngine no_output(silent);
  EXPECT_EQ(no_output.run({"EN\n"}, 60, outputs, problem), EngineOutcome::failed);
  EXPECT_NE(problem.find("left no output"), std::string::npos) << problem;

  // exec turns the shell into sleep, so the process the engine started is the one that sleeps, and
  // ending it leaves no child behind.
  const std::string slow = script(temporary, "slow-nec2c", "exec sleep 30");
  platform::Nec2cEngine timed(slow);
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(timed.run({"EN\n"}, 1, outputs, problem), EngineOutcome::failed);
  // Well under the script's 30 seconds, so the run was cut off at its limit of 1 second and not
  // waited for.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
  EXPECT_EQ(problem, "nec2c did not finish within 1 second (--time-limit SECONDS sets the limit)");
  EXPECT_EQ(temporary.entries(), 0);
  // The scripts lie outside the private folder, whose removal would not take them along.
  for (const std::string& path : {failing, silent, slow}) unlink(path.c_str());
}

}  // namespace
}  // namespace vortanex
