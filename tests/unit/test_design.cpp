/*
 * Pins the computed antenna dimensions, and their conversion to millimetres, to exact figures. One
 * design at 1296 MHz is compared in full, both as raw doubles and as formatted text; others at
 * 435.5 MHz, where the scaling cancels out, expose the reference values themselves. Fields are
 * reached through pointers to members, so one loop can walk a table of them. Most comparisons are
 * exact, so a change in the order or precision of the arithmetic can fail them even when the
 * printed reports stay the same.
 */
#include <gtest/gtest.h>

#include <string>

#include "design/antenna_design.hpp"
#include "report/format_using.hpp"

namespace vortanex {
namespace {

using Field = double AntennaDesign::*;

AntennaDesign design_for(double frequency_mhz, double element_count) {
  return compute_design(DesignInputs{frequency_mhz, element_count});
}

// Removes the padding that right-aligns a number in its field, so 9.67 in "##.##" compares as
// "9.67". The text must hold something other than spaces, as otherwise there is no position to
// start from.
std::string trimmed(const Text& text) { return text.substr(text.find_first_not_of(' ')); }

struct Dimension {
  const char* name;
  Field field;
  double inches;
  double millimetres;
  const char* shown_inches;
  const char* shown_millimetres;
  const char* inch_field;
  const char* millimetre_field;
};

// F = 1296, N = 20: to the last bit, and as the reports show it.
const Dimension dimensions_at_1296[] = {
    {"reflector_circumference", &AntennaDesign::reflector_circumference, 9.66999959992284, 245.61798614922802, "9.67", "245.6", "##.##", "####.#"},
    {"driven_element_circumference", &AntennaDesign::driven_element_circumference, 9.229996072916666, 234.44189673111924, "9.23", "234.4", "##.##", "####.#"},
    {"director_circumference", &AntennaDesign::director_circumference, 8.24999984546944, 209.54999292779857, "8.25", "209.5", "##.##", "####.#"},
    {"screen_to_reflector", &AntennaDesign::screen_to_reflector, 3.0999998487072227, 78.73999497460736, "3.10", "78.7", "##.##", "####.#"},
    {"reflector_to_driven_element", &AntennaDesign::reflector_to_driven_element, 0.9499999688271605, 24.12999884581365, "0.95", "24.1", "##.##", "####.#"},
    {"driven_element_to_director_1", &AntennaDesign::driven_element_to_director_1, 1.1199999476851852, 28.44799824395763, "1.12", "28.4", "##.##", "####.#"},
    {"director_1_to_director_2", &AntennaDesign::director_1_to_director_2, 0.8299999600308642, 21.081998668164093, "0.83", "21.1", "##.##", "####.#"},
    {"director_2_to_director_3", &AntennaDesign::director_2_to_director_3, 1.7799999288580246, 45.21199751397774, "1.78", "45.2", "##.##", "####.#"},
    {"director_3_to_director_4", &AntennaDesign::director_3_to_director_4, 1.7799999288580246, 45.21199751397774, "1.78", "45.2", "##.##", "####.#"},
    {"other_director_spacing", &AntennaDesign::other_director_spacing, 3.5599997905092593, 90.42399332090304, "3.56", "90.4", "##.##", "####.#"},
    {"screen_width", &AntennaDesign::screen_width, 5.544560185185185, 140.83182658862185, "5.54", "140.8", "##.##", "####.#"},
    {"screen_height", &AntennaDesign::screen_height, 4.536458333333333, 115.22603993614514, "4.54", "115.2", "##.##", "####.#"},
    {"screen_hole_height", &AntennaDesign::screen_hole_height, 0.6720679012345679, 17.070524434984467, "0.67", "17.1", "##.##", "####.#"},
    {"driven_element_ellipse", &AntennaDesign::driven_element_ellipse, 0.25202546296296297, 6.401446663119175, "0.25", "6.4", "##.##", "###.#"},
    {"driven_element_spacer", &AntennaDesign::driven_element_spacer, 0.12601273148148148, 3.2007233315595873, "0.13", "3.2", "##.##", "###.#"},
    {"boom_length", &AntennaDesign::boom_length, 55.839996859586854, 1418.3358989322378, "55.84", "1418.3", "####.##", "#####.#"},
};

TEST(ComputeDesign, At1296MHzWith20ElementsMatchesTheReferenceFiguresToTheBit) {
  AntennaDesign design = design_for(1296, 20);
  for (const Dimension& d : dimensions_at_1296) {
    double inches = design.*d.field;
    // Compared without a tolerance, so a difference in the last bit fails.
    EXPECT_EQ(inches, d.inches) << d.name;
    EXPECT_EQ(to_millimetres(inches), d.millimetres) << d.name;
    EXPECT_EQ(trimmed(format_using(d.inch_field, {inches})), d.shown_inches) << d.name;
    // The millimetres come from the unrounded inches. For the driven element spacer 0.126 inches
    // gives 3.2, whereas converting the displayed 0.13 would give 3.3.
    EXPECT_EQ(trimmed(format_using(d.millimetre_field, {to_millimetres(inches)})), d.shown_millimetres) << d.name;
  }
}

// Fields where double-precision evaluation would differ in the last bit.
TEST(ComputeDesign, EvaluatesAtExtendedPrecision) {
  volatile double reference = 2.4699884;  // kept out of constant folding
  // Multiplies and then divides in plain double, rounding after each step, to produce the figure
  // that the design must not give.
  double in_double = 435.5 * reference / 1296;
  // Confirms that double arithmetic really ends in ...643 here. If it did not, the next check
  // could not tell the two precisions apart, so the test stops.
  ASSERT_EQ(in_double, 0.8299999600308643);
  EXPECT_EQ(design_for(1296, 20).director_1_to_director_2, 0.8299999600308642);

  volatile double reflector = 28.776853;
  // Even multiplying and dividing by the same number fails to return the original in double:
  // 28.776853 comes back as 28.776852999999996. The design has to return it unchanged.
  ASSERT_EQ(435.5 * reflector / 435.5, 28.776852999999996);
  EXPECT_EQ(design_for(435.5, 20).reflector_circumference, 28.776853);
}

// At 435.5 MHz the scale is 435.5 / 435.5, so each field must equal its reference value with no
// rounding left over. The boom length is missing from the table because it is a sum, checked in
// the next test.
TEST(ComputeDesign, AtTheReferenceFrequencyGivesEveryReferenceValueExactly) {
  const std::pair<Field, double> reference[] = {
      {&AntennaDesign::reflector_circumference, 28.776853},
      {&AntennaDesign::driven_element_circumference, 27.467451},
      {&AntennaDesign::director_circumference, 24.551090240478516},
      {&AntennaDesign::screen_to_reflector, 9.225257873535156},
      {&AntennaDesign::reflector_to_driven_element, 2.8270952},
      {&AntennaDesign::driven_element_to_director_1, 3.3329964},
      {&AntennaDesign::director_1_to_director_2, 2.4699884},
      {&AntennaDesign::director_2_to_director_3, 5.2970836},
      {&AntennaDesign::director_3_to_director_4, 5.2970836},
      {&AntennaDesign::other_director_spacing, 10.594167},
      {&AntennaDesign::screen_width, 16.5},
      {&AntennaDesign::screen_height, 13.5},
      {&AntennaDesign::screen_hole_height, 2.0},
      {&AntennaDesign::driven_element_ellipse, 0.75},
      {&AntennaDesign::driven_element_spacer, 0.375},
  };
  AntennaDesign design = design_for(435.5, 6);
  // The value doubles as the label of a failure, since a pointer to a member has no name to print.
  for (auto [field, value] : reference) EXPECT_EQ(design.*field, value) << value;
}

TEST(ComputeDesign, SumsTheBoomFromTheSpacingsAndTheElementCount) {
  AntennaDesign six = design_for(435.5, 6);
  AntennaDesign seven = design_for(435.5, 7);
  // At 435.5 MHz the spacings are the reference values: seven elements add no further spacing,
  // six take one away, 99 add 92 of them.
  double named = 9.225257873535156 + 2.8270952 + 3.3329964 + 2.4699884 + 5.2970836 + 5.2970836;
  // A small tolerance is allowed because the expected sum is added up here in double, which may
  // round differently from the design's own evaluation.
  EXPECT_NEAR(seven.boom_length, named, 1e-13);
  // The length follows named + (N - 7) * 10.594167, so six elements give about 28.4495 - 10.5942 =
  // 17.8553 inches.
  EXPECT_NEAR(six.boom_length, named - 10.594167, 1e-13);
  // For 99 elements the length is about 1003 inches. Neighbouring doubles lie about 1.1e-13 apart
  // at that size, so the tolerance of the shorter booms would be too tight.
  EXPECT_NEAR(design_for(435.5, 99).boom_length, named + 92 * 10.594167, 1e-12);
}

// The nearest 32-bit float to 25.4 is 25.399999618530273, and the result must carry that
// difference: 100 inches give 2539.9999618530273, not 2540. Using a double constant would break
// these figures and the millimetre column of the table above.
TEST(ToMillimetres, UsesTheInchAsA32BitFloat) {
  EXPECT_EQ(to_millimetres(1.0), 25.399999618530273);
  EXPECT_EQ(to_millimetres(0.0), 0.0);
  EXPECT_EQ(to_millimetres(100.0), 2539.9999618530273);
}

}  // namespace
}  // namespace vortanex
