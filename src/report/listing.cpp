#include "report/listing.hpp"

#include "report/dimension_lines.hpp"
#include "report/format_using.hpp"

namespace vortanex {

// The lines of figures are page 1's, set at the listing's own indents; the boom line and the
// notes keep the listing's own wording for paper.
void print_listing(LinePrinter& printer, const DesignInputs& inputs, const AntennaDesign& design) {
  const auto line = [&printer](const Text& text) {
    printer.print_item(text);
    printer.end_line();
  };
  const auto blank_line = [&line] { line(Text()); };
  // 79, not 80: a full 80 would make the printer's own line end follow it.
  const auto rule_line = [&line] { line(Text(79, '-')); };
  line("                         Loop Yagi Construction Details");
  blank_line();
  rule_line();
  blank_line();
  for (const InputLine& input : input_lines) line("        " + input_line(input, inputs));
  blank_line();
  rule_line();
  blank_line();
  for (const DimensionLine& dimension : dimension_lines) {
    const Text indent = dimension.group == DimensionGroup::elements ? "   " : " ";
    line(indent + dimension_line(dimension, design));
  }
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
