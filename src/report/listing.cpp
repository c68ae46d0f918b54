#include "report/listing.hpp"

#include "report/format_using.hpp"

namespace vortanex {

// The listing's texts carry their own indentation and wording for paper; they resemble the
// screen pages' lines but are not the same, so they are kept here on their own.
void print_listing(LinePrinter& printer, const DesignInputs& inputs, const AntennaDesign& design) {
  const auto line = [&printer](const Text& text) {
    printer.print_item(text);
    printer.end_line();
  };
  const auto blank_line = [&line] { line(Text()); };
  // 79, not 80: a full 80 would make the printer's own line end follow it.
  const auto rule_line = [&line] { line(Text(79, '-')); };
  // Millimetres are worked out from the inches as each line is formatted.
  const auto dimension_line = [&line](UsingTemplate line_template, double inches) {
    line(format_using(line_template, {inches, to_millimetres(inches)}));
  };

  line("                         Loop Yagi Construction Details");
  blank_line();
  rule_line();
  blank_line();
  line(format_using("        Designed operating frequency -- ####.### MHz", {inputs.frequency_mhz}));
  line(format_using("        Total number of elements     -- ##", {inputs.element_count}));
  blank_line();
  rule_line();
  blank_line();
  dimension_line("   Circumference of Reflector ....... ##.## inches or ####.# mm",
                 design.reflector_circumference);
  dimension_line("   Circumference of Driven Element .. ##.## inches or ####.# mm",
                 design.driven_element_circumference);
  dimension_line("   Circumference of all Directors ... ##.## inches or ####.# mm",
                 design.director_circumference);
  dimension_line("   Screen to Reflector .............. ##.## inches or ####.# mm",
                 design.screen_to_reflector);
  dimension_line("   Reflector to Driven Element ...... ##.## inches or ####.# mm",
                 design.reflector_to_driven_element);
  dimension_line("   Driven Element to Director 1 ..... ##.## inches or ####.# mm",
                 design.driven_element_to_director_1);
  dimension_line("   Director 1 to Director 2 ......... ##.## inches or ####.# mm",
                 design.director_1_to_director_2);
  dimension_line("   Director 2 to Director 3 ......... ##.## inches or ####.# mm",
                 design.director_2_to_director_3);
  dimension_line("   Director 3 to Director 4 ......... ##.## inches or ####.# mm",
                 design.director_3_to_director_4);
  dimension_line("   All other Director spacing ....... ##.## inches or ####.# mm",
                 design.other_director_spacing);
  dimension_line("   Width of Screen Reflector ........ ##.## inches or ####.# mm",
                 design.screen_width);
  dimension_line("   Height of Screen Reflector ....... ##.## inches or ####.# mm",
                 design.screen_height);
  dimension_line(" Screen mounting hole centre is ##.## inches or ####.# mm from bottom of mesh",
                 design.screen_hole_height);
  dimension_line(" DE is an elipse ##.## inches or ###.# mm less in height than width",
                 design.driven_element_ellipse);
  dimension_line(" DE is spaced ##.## inches or ###.# mm above the boom on a metal spacer",
                 design.driven_element_spacer);
  line(format_using(" Boom length for ## elements is ####.## inches or #####.# mm ",
                    {inputs.element_count, design.boom_length, to_millimetres(design.boom_length)}));
  blank_line();
  rule_line();
  blank_line();
  line("* Boom is 25mm X 25mm Aluminium tubing, can be 19mm X 19mm above 900 MHz");
  blank_line();
  line("* Elements are 5mm Aluminium tubing, except for Driven Element & mesh ref.");
  blank_line();
  line("* Driven Element is flattened 5mm Copper tubing to facilitate soldering");
  blank_line();
  line("* The screen is galvanized steel mesh or expanded aluminium with");
  line("  holes in mesh to be no bigger than 1/10 of a wavelength.");
  blank_line();
  line("* Elements are screwed or pop riveted to the boom.");
  blank_line();
  line("* One end of the 50 ohm cable is soldered directly across a SMALL gap at the");
  line("  top of the Driven Element, the other end of the cable to a cable fit panel");
  line("  mount N connector mounted on the boom directly behind the driven element");
  blank_line();
  line("* Helpful notes on construction techniques can be found in the RSGB");
  line("  VHF/UHF manual and the ARRL handbook under LOOP YAGI's or Amateur Radio");
  // The last line goes without a line end: the page is left where the text stops.
  printer.print_item("  magazine April 1992.");
}

Text listing_job_name(const DesignInputs& inputs) {
  const auto figure = [](UsingTemplate field, double value) {
    const Text formatted = format_using(field, {value});
    return formatted.substr(formatted.find_first_not_of(' '));
  };
  return "Vortanex " + figure("####.###", inputs.frequency_mhz) + " MHz " +
         figure("##", inputs.element_count) + " elements";
}

}  // namespace vortanex
