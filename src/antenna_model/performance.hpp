#pragma once
// What the builder asks of a design, worked out from nec2c's figures: forward gain,
// front-to-back ratio, feed impedance and SWR, and the -3 dB beamwidths of both planes.
#include <complex>
#include <string>
#include <vector>

#include "antenna_model/nec_output.hpp"

namespace vortanex::antenna_model {

inline constexpr double reference_resistance = 50;  // the feed cable

// One pattern cut as (angle in degrees from forward, gain in dBi), angles in increasing order
// over a full turn.
struct PatternCut {
  std::vector<double> angle;
  std::vector<double> gain_dbi;
};

struct Performance {
  double frequency_mhz = 0;
  double forward_gain_dbi = 0;
  double front_to_back_db = 0;
  std::complex<double> impedance;
  double swr = 0;
  PatternCut e_plane;  // the horizontal plane, the plane of the feed's current
  PatternCut h_plane;  // the vertical plane through the boom
};

// Splits the result of one deck of nec_deck() into its two cuts and reads the figures off them;
// false with `problem` set when the pattern is not the one the deck asks for.
bool performance_of(const FrequencyResult& result, Performance& performance, std::string& problem);

double swr_of(std::complex<double> impedance, double resistance = reference_resistance);

// The width in degrees of the main lobe (around forward) between the points 3 dB below its top,
// interpolated between pattern points; 360 when the pattern never falls that far.
double beamwidth(const PatternCut& cut);

// The sweep as a table, one line per frequency, with its heading.
std::string sweep_table(const std::vector<Performance>& sweep);

}  // namespace vortanex::antenna_model
