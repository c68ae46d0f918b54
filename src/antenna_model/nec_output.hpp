#pragma once
// nec2c's printed output, read as the program prints it: per frequency the feed impedance and
// the pattern points. Nothing is guessed: what cannot be read is a problem, never a figure.
#include <complex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vortanex::antenna_model {

struct PatternPoint {
  double theta = 0;    // degrees from the zenith
  double phi = 0;      // degrees from the boom's forward direction
  double gain_dbi = 0;  // the total power gain
};

struct FrequencyResult {
  double frequency_mhz = 0;
  std::complex<double> impedance;
  std::vector<PatternPoint> pattern;
};

// Every frequency's result, in the order printed; nothing, with `problem` saying why, when the
// output has no complete run in it (no end of run, a frequency without its feed or pattern, a
// figure that is not a number).
std::optional<std::vector<FrequencyResult>> parse_nec_output(std::string_view output, std::string& problem);

}  // namespace vortanex::antenna_model
