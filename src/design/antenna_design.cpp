#include "design/antenna_design.hpp"

#include "numeric/extended.hpp"

namespace vortanex {
namespace {

constexpr double reference_frequency_mhz = 435.5;
constexpr double element_offset = -7.0;
// 25.4 as the nearest 32-bit float: the figures are those of that constant, not of 25.4.
constexpr double millimetres_per_inch = static_cast<double>(25.4f);

// The 435.5 MHz design, in inches, in the order of the record's first fifteen fields. Two values
// were drawn as 32-bit floats and keep exactly their widened values.
constexpr double reference_inches[15] = {
    28.776853,                          // reflector circumference
    27.467451,                          // driven element circumference
    static_cast<double>(24.55109f),     // director circumference
    static_cast<double>(9.225258f),     // screen to reflector
    2.8270952,                          // reflector to driven element
    3.3329964,                          // driven element to director 1
    2.4699884,                          // director 1 to director 2
    5.2970836,                          // director 2 to director 3
    5.2970836,                          // director 3 to director 4
    10.594167,                          // every further director spacing
    16.5,                               // screen width
    13.5,                               // screen height
    2.0,                                // screen mounting hole height
    0.75,                               // driven element ellipse
    0.375,                              // driven element spacer
};

// The product first, then the quotient, both kept at extended precision (where the product is
// exact) and rounded to double once: another order or precision moves the last bit of some
// dimensions.
double scaled(double reference, const Extended& frequency) {
  return (Extended(reference_frequency_mhz) * Extended(reference) / frequency).to_double();
}

}  // namespace

AntennaDesign compute_design(const DesignInputs& inputs) {
  Extended frequency(inputs.frequency_mhz);
  AntennaDesign design;
  double* const fields[15] = {
      &design.reflector_circumference,    &design.driven_element_circumference,
      &design.director_circumference,     &design.screen_to_reflector,
      &design.reflector_to_driven_element, &design.driven_element_to_director_1,
      &design.director_1_to_director_2,   &design.director_2_to_director_3,
      &design.director_3_to_director_4,   &design.other_director_spacing,
      &design.screen_width,               &design.screen_height,
      &design.screen_hole_height,         &design.driven_element_ellipse,
      &design.driven_element_spacer,
  };
  for (int i = 0; i < 15; ++i) *fields[i] = scaled(reference_inches[i], frequency);

  // Summed from the stored doubles, left to right, with the further spacings added last.
  Extended boom = Extended(design.screen_to_reflector) + Extended(design.reflector_to_driven_element);
  boom = boom + Extended(design.driven_element_to_director_1);
  boom = boom + Extended(design.director_1_to_director_2);
  boom = boom + Extended(design.director_2_to_director_3);
  boom = boom + Extended(design.director_3_to_director_4);
  Extended further_spacings = Extended(inputs.element_count) + Extended(element_offset);
  boom = boom + further_spacings * Extended(design.other_director_spacing);
  design.boom_length = boom.to_double();
  return design;
}

double to_millimetres(double inches) {
  return (Extended(inches) * Extended(millimetres_per_inch)).to_double();
}

}  // namespace vortanex
