#pragma once
// The lines of figures that the screen's page 1 and the printed listing share: one template
// each, put by each report at its own indent.
#include "console/text.hpp"
#include "design/antenna_design.hpp"
#include "report/format_using.hpp"

namespace vortanex {

// The two design inputs, as both reports show them under the title.
struct InputLine {
  UsingTemplate line_template;
  double DesignInputs::*value;
};

inline constexpr InputLine input_lines[] = {
    {"Designed operating frequency -- ####.### MHz", &DesignInputs::frequency_mhz},
    {"Total number of elements     -- ##", &DesignInputs::element_count},
};

// The elements and their spacings come first, then the screen and driven element details,
// which both reports set further left.
enum class DimensionGroup { elements, construction };

struct DimensionLine {
  UsingTemplate line_template;
  double AntennaDesign::*inches;
  DimensionGroup group;
};

inline constexpr DimensionLine dimension_lines[] = {
    {"Circumference of Reflector ....... ##.## inches or ####.# mm",
     &AntennaDesign::reflector_circumference, DimensionGroup::elements},
    {"Circumference of Driven Element .. ##.## inches or ####.# mm",
     &AntennaDesign::driven_element_circumference, DimensionGroup::elements},
    {"Circumference of all Directors ... ##.## inches or ####.# mm",
     &AntennaDesign::director_circumference, DimensionGroup::elements},
    {"Screen to Reflector .............. ##.## inches or ####.# mm",
     &AntennaDesign::screen_to_reflector, DimensionGroup::elements},
    {"Reflector to Driven Element ...... ##.## inches or ####.# mm",
     &AntennaDesign::reflector_to_driven_element, DimensionGroup::elements},
    {"Driven Element to Director 1 ..... ##.## inches or ####.# mm",
     &AntennaDesign::driven_element_to_director_1, DimensionGroup::elements},
    {"Director 1 to Director 2 ......... ##.## inches or ####.# mm",
     &AntennaDesign::director_1_to_director_2, DimensionGroup::elements},
    {"Director 2 to Director 3 ......... ##.## inches or ####.# mm",
     &AntennaDesign::director_2_to_director_3, DimensionGroup::elements},
    {"Director 3 to Director 4 ......... ##.## inches or ####.# mm",
     &AntennaDesign::director_3_to_director_4, DimensionGroup::elements},
    {"All other Director spacing ....... ##.## inches or ####.# mm",
     &AntennaDesign::other_director_spacing, DimensionGroup::elements},
    {"Width of Screen Reflector ........ ##.## inches or ####.# mm",
     &AntennaDesign::screen_width, DimensionGroup::elements},
    {"Height of Screen Reflector ....... ##.## inches or ####.# mm",
     &AntennaDesign::screen_height, DimensionGroup::elements},
    {"Screen mounting hole centre is ##.## inches or ####.# mm from bottom of mesh",
     &AntennaDesign::screen_hole_height, DimensionGroup::construction},
    {"DE is an elipse ##.## inches or ###.# mm less in height than width",
     &AntennaDesign::driven_element_ellipse, DimensionGroup::construction},
    {"DE is spaced ##.## inches or ###.# mm above the boom on a metal spacer",
     &AntennaDesign::driven_element_spacer, DimensionGroup::construction},
};

inline Text input_line(const InputLine& line, const DesignInputs& inputs) {
  return format_using(line.line_template, {inputs.*line.value});
}

// The millimetres are worked out from the inches as the line is made, and never kept.
inline Text dimension_line(const DimensionLine& line, const AntennaDesign& design) {
  const double inches = design.*line.inches;
  return format_using(line.line_template, {inches, to_millimetres(inches)});
}

}  // namespace vortanex
