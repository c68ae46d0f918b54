/*
 * Pins down how numbers are put into "#" templates, comparing whole strings so that a wrong blank,
 * sign or rounding shows. The first table covers a single field at a time, the second covers lines
 * where the numbers of values and fields differ. The last test feeds computed designs at both ends
 * of the input range through report fields, which ties the field widths to the design formulas.
 */
#include <gtest/gtest.h>

#include <span>
#include <vector>

#include "design/antenna_design.hpp"
#include "report/format_using.hpp"

namespace vortanex {
namespace {

// One field, one value and the exact text. Four positions too many still print as digits: 123456
// in "##" gives "%123456". Five too many, as with 1234567 in "##.##", switch to the exponent form.
struct FieldCase {
  const char* field;
  double value;
  const char* expected;
};

class WorkedExample : public ::testing::TestWithParam<FieldCase> {};

TEST_P(WorkedExample, FillsTheFieldExactly) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(format_using(c.field, {c.value}), c.expected) << c.field << " with " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WorkedExample,
    ::testing::Values(
        FieldCase{"####.###", 435.5, " 435.500"}, FieldCase{"####.###", 2500, "2500.000"},
        FieldCase{"####.###", 1234.5678, "1234.568"}, FieldCase{"##", 6, " 6"},
        FieldCase{"##", 99, "99"}, FieldCase{"##.##", 28.776853, "28.78"},
        FieldCase{"####.#", 730.932, " 730.9"}, FieldCase{"###.#", 2.51, "  2.5"},
        FieldCase{"##.##", 0.5, " 0.50"}, FieldCase{"##.##", 0.05, " 0.05"},
        FieldCase{"##.##", 0.006, " 0.01"}, FieldCase{"##.##", 0.004, " 0.00"},
        FieldCase{"##.##", 0, " 0.00"}, FieldCase{"##.##", 2.675, " 2.68"},
        FieldCase{"##.##", 1.005, " 1.01"}, FieldCase{"##.##", 0.125, " 0.13"},
        FieldCase{"##.##", 9.999, "10.00"}, FieldCase{"##", 0.5, " 1"}, FieldCase{"##", 2.5, " 3"},
        FieldCase{"##.##", 99.995, "%100.00"}, FieldCase{"##.##", 123.4, "%123.40"},
        FieldCase{"##.##", -1.5, "-1.50"}, FieldCase{"##.##", -12.5, "%-12.50"},
        FieldCase{"##.##", -0.001, "-0.00"},
        // Edge cases around them.
        FieldCase{"##.##", 99.99, "99.99"}, FieldCase{"##.##", -0.0, " 0.00"},
        FieldCase{"##", -0.0, " 0"}, FieldCase{"##.##", 1e-30, " 0.00"},
        FieldCase{"##.##", -1e-30, "-0.00"}, FieldCase{"##", 0.4, " 0"},
        FieldCase{"#.##", -0.5, "-.50"}, FieldCase{".##", 0.5, ".50"},
        FieldCase{"##.", 7.5, " 8."}, FieldCase{"#####.#", 85354.94, "85354.9"},
        FieldCase{"##", 123456, "%123456"}, FieldCase{"##", -99999, "%-99999"},
        // Beyond four excess positions: the exponent form, rounded from the 16 digits once.
        FieldCase{"##.##", 1234567, "%1.235D+06"}, FieldCase{"##.##", -1234567, "%-1.235D+06"},
        FieldCase{"##.##", 9999600, "%1.000D+07"}, FieldCase{"##", 1e300, "%1.0D+300"},
        FieldCase{"##.##", 1234499.99999996, "%1.234D+06"}, FieldCase{"#", 1e6, "%1D+06"}));

struct LineCase {
  const char* line_template;
  std::vector<double> values;
  const char* expected;
};

class WholeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WholeLine, ReproducesTheTemplateWithItsValues) {
  const LineCase& c = GetParam();
  EXPECT_EQ(format_using(c.line_template, std::span<const double>(c.values)), c.expected);
}

// With {1, 2, 3} in "a ## b ## c" the first pass uses 1 and 2 and writes the closing " c"; the
// second pass places 3 and stops at the next field, after " b ". With no values the output ends
// before the first field, so "##" gives an empty string. A template without fields is written
// once, since repeating it would never use up the values.
INSTANTIATE_TEST_SUITE_P(
    Lines, WholeLine,
    ::testing::Values(
        LineCase{"Designed operating frequency -- ####.### MHz", {435.5},
                 "Designed operating frequency --  435.500 MHz"},
        LineCase{"Total number of elements     -- ##", {6}, "Total number of elements     --  6"},
        LineCase{"Circumference of Reflector ....... ##.## inches or ####.# mm", {28.776853, 730.932},
                 "Circumference of Reflector ....... 28.78 inches or  730.9 mm"},
        // One value for two fields: stops before the second, after the text between them.
        LineCase{"Circumference of Reflector ....... ##.## inches or ####.# mm", {28.776853},
                 "Circumference of Reflector ....... 28.78 inches or "},
        // Values left at the end: the template starts over, and stops at its next field.
        LineCase{"<##>", {1, 2, 3}, "< 1>< 2>< 3>"},
        LineCase{"a ## b ## c", {1, 2, 3}, "a  1 b  2 ca  3 b "},
        LineCase{" Boom length for ## elements is ####.## inches or #####.# mm ", {20, 55.839996859586854, 1418.3358989322378},
                 " Boom length for 20 elements is   55.84 inches or  1418.3 mm "},
        // Dots before a blank and at the end are text; "*" and "-" are text.
        LineCase{"** -- .. ##.## end.", {1}, "** -- ..  1.00 end."},
        LineCase{"no field at all", {1, 2}, "no field at all"},
        LineCase{"##", {}, ""},
        LineCase{"x #########################", {1}, "x %%%%%%%%%%%%%%%%%%%%%%%%%"}));

// The extremes of the accepted inputs still fit the report fields.
TEST(FormatUsing, TheExtremeDesignsFitTheReportFields) {
  // The lowest frequency with the highest element count gives the longest boom. Its 85354.9 mm
  // fills the seven positions of "#####.#" completely, so a longer design would print with "%".
  AntennaDesign largest = compute_design(DesignInputs{130, 99});
  EXPECT_EQ(format_using("##.## / ####.#", {largest.reflector_circumference, to_millimetres(largest.reflector_circumference)}),
            "96.40 / 2448.6");
  EXPECT_EQ(format_using("####.## / #####.#", {largest.boom_length, to_millimetres(largest.boom_length)}),
            "3360.43 / 85354.9");
  AntennaDesign smallest = compute_design(DesignInputs{2500, 6});
  EXPECT_EQ(format_using("##.## / ###.#", {smallest.driven_element_spacer, to_millimetres(smallest.driven_element_spacer)}),
            " 0.07 /   1.7");
  EXPECT_EQ(format_using("####.## / #####.#", {smallest.boom_length, to_millimetres(smallest.boom_length)}),
            "   3.11 /    79.0");
}

}  // namespace
}  // namespace vortanex
