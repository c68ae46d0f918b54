/*
 * Works out a builder's figures from one parsed frequency and prints a sweep of them as a table.
 * performance_of checks that the points are the two cuts nec_deck requested, in that order, and
 * stores each as angles from forward with matching gains. beamwidth works on such a cut and
 * depends on its angles being in increasing order around the full turn. sweep_table only formats
 * figures already worked out.
 */
#include "antenna_model/performance.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "antenna_model/nec_model.hpp"

namespace vortanex::antenna_model {
namespace {

// The angles come from printed decimals, so they are compared with a margin; it is far below the 1
// degree step and cannot match a neighbour.
bool near(double a, double b) { return std::abs(a - b) < 1e-3; }

}  // namespace

double swr_of(std::complex<double> impedance, double resistance) {
  // The share of the voltage wave thrown back at the feed. 100 ohms on a 50 ohm cable give 50 /
  // 150 = 1/3, and the SWR is (4/3) / (2/3) = 2.
  const double reflection = std::abs((impedance - resistance) / (impedance + resistance));
  // Total reflection, as with a purely reactive feed, would make the divisor below zero or
  // negative.
  if (reflection >= 1) return INFINITY;
  return (1 + reflection) / (1 - reflection);
}

bool performance_of(const FrequencyResult& result, Performance& performance, std::string& problem) {
  const std::vector<PatternPoint>& points = result.pattern;
  const std::size_t cut = static_cast<std::size_t>(cut_points);
  if (points.size() != 2 * cut) {
    problem = "nec2c printed " + std::to_string(points.size()) + " pattern points, not the " +
              std::to_string(2 * cut) + " the deck asks for";
    return false;
  }
  // Clears what an earlier call left behind, since the cuts are filled by appending. A failure
  // further down leaves the figures partly filled, so they count only when the result is true.
  performance = {};
  performance.frequency_mhz = result.frequency_mhz;
  performance.impedance = result.impedance;
  performance.swr = swr_of(result.impedance);
  bool has_forward = false;
  bool has_back = false;
  double back = 0;
  // The E plane: theta 90, phi 0 to 360.
  for (std::size_t k = 0; k < cut; ++k) {
    const PatternPoint& point = points[k];
    if (!near(point.theta, 90)) {
      problem = "nec2c's first pattern cut is not the horizontal plane";
      return false;
    }
    if (k + 1 < cut) {  // 360 repeats 0
      performance.e_plane.angle.push_back(point.phi);
      performance.e_plane.gain_dbi.push_back(point.gain_dbi);
    }
    if (near(point.phi, 0)) {
      performance.forward_gain_dbi = point.gain_dbi;
      has_forward = true;
    }
    if (near(point.phi, 180)) {
      back = point.gain_dbi;
      has_back = true;
    }
  }
  // The H plane: phi 0, theta -180 to 180; forward is theta 90, so the angle from forward is
  // 90 - theta.
  for (std::size_t k = cut; k + 1 < 2 * cut; ++k) {
    const PatternPoint& point = points[k];
    if (!near(point.phi, 0)) {
      problem = "nec2c's second pattern cut is not the vertical plane through the boom";
      return false;
    }
    // Adding 360 first keeps the remainder from being negative: theta 90 gives 0, the zenith at 0
    // gives 90, -90 gives 180 and 179 gives 271.
    double angle = std::fmod(90 - point.theta + 360, 360);
    performance.h_plane.angle.push_back(angle);
    performance.h_plane.gain_dbi.push_back(point.gain_dbi);
  }
  // In order of angle from forward.
  PatternCut& h = performance.h_plane;
  // Angles and gains sit in separate lists, so the positions are sorted and both lists are then
  // rebuilt in that order. As read, the angles fall from 270 to 0 and go on from 359 to 271.
  std::vector<std::size_t> order(h.angle.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&h](std::size_t a, std::size_t b) { return h.angle[a] < h.angle[b]; });
  PatternCut sorted;
  for (std::size_t k : order) {
    sorted.angle.push_back(h.angle[k]);
    sorted.gain_dbi.push_back(h.gain_dbi[k]);
  }
  h = sorted;
  if (!has_forward || !has_back) {
    problem = "nec2c's pattern has no forward or no backward point";
    return false;
  }
  // A difference in dB is a ratio of powers. The back is the single direction at 180 degrees, not
  // the strongest lobe behind.
  performance.front_to_back_db = performance.forward_gain_dbi - back;
  return true;
}

double beamwidth(const PatternCut& cut) {
  const std::size_t count = cut.angle.size();
  if (count < 3) return 360;
  // The top of the lobe around forward: the highest point within 90 degrees of it.
  std::size_t top = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // The distance from forward on either side: 350 degrees counts as 10.
    const double off = std::min(cut.angle[k], 360 - cut.angle[k]);
    if (off <= 90 && cut.gain_dbi[k] > cut.gain_dbi[top]) top = k;
  }
  const double level = cut.gain_dbi[top] - 3;
  // Walks from the top until the gain falls to the level, interpolating the last step.
  const auto edge = [&](bool upwards) {
    std::size_t k = top;
    double travelled = 0;
    // At most count - 1 steps, so a pattern that stays above the level cannot send the walk round
    // for ever.
    for (std::size_t step = 0; step + 1 < count; ++step) {
      // Wraps at both ends of the list. Adding count before taking 1 away keeps the unsigned index
      // from running below zero at 0.
      const std::size_t next = upwards ? (k + 1) % count : (k + count - 1) % count;
      double span = std::abs(cut.angle[next] - cut.angle[k]);
      // Across the seam, 359 to 0 differ by 359 but lie 1 degree apart.
      if (span > 180) span = 360 - span;
      if (cut.gain_dbi[next] <= level) {
        // With the level at 9 dBi, 9.5 at 20 degrees and 8.5 at 21 give 20 + 0.5 / 1.0 = 20.5. The
        // divisor is above zero because the current point is still over the level and the next is
        // not.
        return travelled + span * (cut.gain_dbi[k] - level) / (cut.gain_dbi[k] - cut.gain_dbi[next]);
      }
      travelled += span;
      k = next;
    }
    // A side that never falls 3 dB counts as half a turn, so two of them make 360.
    return 180.0;
  };
  const double width = edge(true) + edge(false);
  return width > 360 ? 360 : width;
}

std::string sweep_table(const std::vector<Performance>& sweep) {
  std::string table = "      MHz   gain dBi    F/B dB   impedance ohms   SWR 50\n";
  for (const Performance& step : sweep) {
    char line[160];
    char swr[16];
    // An infinite or three-figure SWR would break the column, so both are shown as >99.
    if (std::isfinite(step.swr) && step.swr < 100) {
      std::snprintf(swr, sizeof swr, "%6.2f", step.swr);
    } else {
      std::snprintf(swr, sizeof swr, "%6s", ">99");
    }
    char impedance[48];
    // The sign is printed on its own and the size without it, which gives 42.5 - j3.1 rather than
    // + j-3.1.
    std::snprintf(impedance, sizeof impedance, "%.1f %c j%.1f", step.impedance.real(),
                  step.impedance.imag() < 0 ? '-' : '+', std::abs(step.impedance.imag()));
    std::snprintf(line, sizeof line, "%9.3f   %8.2f  %8.2f   %-16s %s\n", step.frequency_mhz, step.forward_gain_dbi,
                  step.front_to_back_db, impedance, swr);
    table += line;
  }
  return table;
}

}  // namespace vortanex::antenna_model
