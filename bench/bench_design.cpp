// One design as the printed listing needs it: the calculation and its 18 formatted lines.
#include <benchmark/benchmark.h>

#include "design/antenna_design.hpp"
#include "report/format_using.hpp"

namespace vortanex {
namespace {

struct DimensionLine {
  UsingTemplate line_template;
  double AntennaDesign::*field;
};

constexpr UsingTemplate frequency_line = "        Designed operating frequency -- ####.### MHz";
constexpr UsingTemplate element_line = "        Total number of elements     -- ##";
constexpr UsingTemplate boom_line = " Boom length for ## elements is ####.## inches or #####.# mm ";

const DimensionLine dimension_lines[] = {
    {"   Circumference of Reflector ....... ##.## inches or ####.# mm", &AntennaDesign::reflector_circumference},
    {"   Circumference of Driven Element .. ##.## inches or ####.# mm", &AntennaDesign::driven_element_circumference},
    {"   Circumference of all Directors ... ##.## inches or ####.# mm", &AntennaDesign::director_circumference},
    {"   Screen to Reflector .............. ##.## inches or ####.# mm", &AntennaDesign::screen_to_reflector},
    {"   Reflector to Driven Element ...... ##.## inches or ####.# mm", &AntennaDesign::reflector_to_driven_element},
    {"   Driven Element to Director 1 ..... ##.## inches or ####.# mm", &AntennaDesign::driven_element_to_director_1},
    {"   Director 1 to Director 2 ......... ##.## inches or ####.# mm", &AntennaDesign::director_1_to_director_2},
    {"   Director 2 to Director 3 ......... ##.## inches or ####.# mm", &AntennaDesign::director_2_to_director_3},
    {"   Director 3 to Director 4 ......... ##.## inches or ####.# mm", &AntennaDesign::director_3_to_director_4},
    {"   All other Director spacing ....... ##.## inches or ####.# mm", &AntennaDesign::other_director_spacing},
    {"   Width of Screen Reflector ........ ##.## inches or ####.# mm", &AntennaDesign::screen_width},
    {"   Height of Screen Reflector ....... ##.## inches or ####.# mm", &AntennaDesign::screen_height},
    {" Screen mounting hole centre is ##.## inches or ####.# mm from bottom of mesh", &AntennaDesign::screen_hole_height},
    {" DE is an elipse ##.## inches or ###.# mm less in height than width", &AntennaDesign::driven_element_ellipse},
    {" DE is spaced ##.## inches or ###.# mm above the boom on a metal spacer", &AntennaDesign::driven_element_spacer},
};

void design_and_listing_lines(benchmark::State& state) {
  DesignInputs inputs{1296, 20, ReportDestination::printer};
  for (auto _ : state) {
    benchmark::DoNotOptimize(inputs);
    AntennaDesign design = compute_design(inputs);
    Text line = format_using(frequency_line, {inputs.frequency_mhz});
    benchmark::DoNotOptimize(line);
    line = format_using(element_line, {inputs.element_count});
    benchmark::DoNotOptimize(line);
    for (const DimensionLine& dimension : dimension_lines) {
      double inches = design.*dimension.field;
      line = format_using(dimension.line_template, {inches, to_millimetres(inches)});
      benchmark::DoNotOptimize(line);
    }
    line = format_using(boom_line, {inputs.element_count, design.boom_length, to_millimetres(design.boom_length)});
    benchmark::DoNotOptimize(line);
  }
}
BENCHMARK(design_and_listing_lines);

void design_only(benchmark::State& state) {
  DesignInputs inputs{1296, 20, ReportDestination::printer};
  for (auto _ : state) {
    benchmark::DoNotOptimize(inputs);
    AntennaDesign design = compute_design(inputs);
    benchmark::DoNotOptimize(design);
  }
}
BENCHMARK(design_only);

}  // namespace
}  // namespace vortanex
