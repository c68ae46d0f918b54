#pragma once
// The user's figures for one pass, and the dimensions computed from them.

namespace vortanex {

struct DesignInputs {
  double frequency_mhz = 0;   // 130 to 2500
  double element_count = 0;   // a whole number, 6 to 99
};

// All lengths in inches.
struct AntennaDesign {
  double reflector_circumference = 0;
  double driven_element_circumference = 0;
  double director_circumference = 0;
  double screen_to_reflector = 0;
  double reflector_to_driven_element = 0;
  double driven_element_to_director_1 = 0;
  double director_1_to_director_2 = 0;
  double director_2_to_director_3 = 0;
  double director_3_to_director_4 = 0;
  double other_director_spacing = 0;
  double screen_width = 0;
  double screen_height = 0;
  double screen_hole_height = 0;
  double driven_element_ellipse = 0;
  double driven_element_spacer = 0;
  double boom_length = 0;
};

// Scales the 435.5 MHz reference design to the frequency and sums the boom for the elements.
AntennaDesign compute_design(const DesignInputs& inputs);
// inches x 25.4 (as the nearest 32-bit float), rounded to double once.
double to_millimetres(double inches);

}  // namespace vortanex
