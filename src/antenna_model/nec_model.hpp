#pragma once
// The NEC-2 model of one design: its wires in metres, built from exactly the printed dimensions,
// and the card deck that xnec2c, 4nec2 or nec2c read.
#include <string>
#include <vector>

#include "design/antenna_design.hpp"

namespace vortanex::antenna_model {

struct Point {
  double x = 0;  // along the boom, towards the directors
  double y = 0;  // across, horizontal
  double z = 0;  // up
};

// One straight wire of the deck (a GW card): `tag` is the element it belongs to.
struct Wire {
  int tag = 0;
  int segments = 1;
  Point from;
  Point to;
  double radius = 0;
};

struct ModelOptions {
  double element_diameter_mm = 5.0;  // the construction notes' tubing
  // Segments of each loop; 0 lets the model choose (see nec_model.cpp).
  int segments_per_loop = 0;
  // Applied to every segment count (loops and screen): 2 doubles them, for the convergence check.
  int segment_factor = 1;
};

// The highest frequency of the sweep, as a factor of the design frequency: the segments and the
// screen's pitch are sized for it.
inline constexpr double sweep_half_width = 0.03;
inline constexpr int sweep_steps = 13;

struct NecModel {
  std::vector<Wire> wires;
  int screen_tag = 1;
  int feed_tag = 0;      // the driven element
  int feed_segment = 1;  // the middle of its lowest segment
  int element_count = 0;
  double design_frequency_mhz = 0;
  // Comment cards: every number of the model and every simplification.
  std::vector<std::string> comments;
  // Where the tubing is too thick for the thin-wire approximation: one line for whoever reads
  // the figures (the analysis prints it), empty where the model is within it.
  std::string thin_wire_caution;
};

NecModel build_model(const DesignInputs& inputs, const AntennaDesign& design,
                     const ModelOptions& options = {});

// The frequencies of the sweep: the design frequency +-3 % in 13 equal steps.
std::vector<double> sweep_frequencies(double design_frequency_mhz);

// The pattern cuts every deck asks for at each frequency, 1 degree apart: the E plane (the
// horizontal plane, theta 90, phi 0..360) and the H plane (the vertical plane through the boom,
// phi 0, theta -180..180). Forward is phi 0 in the first; back is phi 180.
inline constexpr int cut_points = 361;

// The whole deck: the comment cards, the wires, the feed, one frequency (the design frequency
// when `frequency_mhz` is 0) and the two pattern cuts.
std::string nec_deck(const NecModel& model, double frequency_mhz = 0);

}  // namespace vortanex::antenna_model
