/*
 * Makes the text that the command line prints: one design as listing, JSON, CSV or NEC deck, or
 * the analysis of a design. listing_text runs print_listing against a printer that keeps its
 * bytes, and shown_design reads the figures back off those lines, so JSON and CSV show what the
 * listing shows. analyse_design makes one deck per sweep frequency, hands them to the engine in
 * one call, parses each output into a Performance and takes the middle one for the beamwidths and
 * the plots.
 */
#include "app/script_output.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "antenna_model/nec_model.hpp"
#include "antenna_model/nec_output.hpp"
#include "antenna_model/performance.hpp"
#include "antenna_model/pictures.hpp"
#include "antenna_model/printed.hpp"
#include "console/line_printer.hpp"
#include "report/listing.hpp"

namespace vortanex {
namespace {

// A printer that takes every byte: the listing's own bytes, kept.
class KeptBytes : public PrinterPort {
 public:
  // Status, opening and each write report success, so the listing can be produced with no device
  // present.
  std::uint8_t read_status() override { return printer_status::ready; }
  bool open_channel() override { return true; }
  PrinterWriteResult write_byte(std::uint8_t byte) override {
    bytes.push_back(static_cast<char>(byte));
    return PrinterWriteResult::taken;
  }
  void close_channel() override {}
  Text bytes;
};

struct Dimension {
  const char* name;
  // A pointer to member, so that one table names the fields and also reads them: design.*inches
  // gives the value for its row.
  double AntennaDesign::*inches;
};

// The record's sixteen fields in its order, which is the order of the listing's lines of
// figures (lines 10 to 25).
constexpr Dimension dimensions[] = {
    {"reflector_circumference", &AntennaDesign::reflector_circumference},
    {"driven_element_circumference", &AntennaDesign::driven_element_circumference},
    {"director_circumference", &AntennaDesign::director_circumference},
    {"screen_to_reflector", &AntennaDesign::screen_to_reflector},
    {"reflector_to_driven_element", &AntennaDesign::reflector_to_driven_element},
    {"driven_element_to_director_1", &AntennaDesign::driven_element_to_director_1},
    {"director_1_to_director_2", &AntennaDesign::director_1_to_director_2},
    {"director_2_to_director_3", &AntennaDesign::director_2_to_director_3},
    {"director_3_to_director_4", &AntennaDesign::director_3_to_director_4},
    {"other_director_spacing", &AntennaDesign::other_director_spacing},
    {"screen_width", &AntennaDesign::screen_width},
    {"screen_height", &AntennaDesign::screen_height},
    {"screen_hole_height", &AntennaDesign::screen_hole_height},
    {"driven_element_ellipse", &AntennaDesign::driven_element_ellipse},
    {"driven_element_spacer", &AntennaDesign::driven_element_spacer},
    {"boom_length", &AntennaDesign::boom_length},
};
// These three indices follow the listing's layout. A line added above the figures shifts them all,
// and shown_design would then read the wrong lines.
constexpr std::size_t first_dimension_line = 9;  // 0-based: the listing's line 10
constexpr std::size_t frequency_line = 4;
constexpr std::size_t elements_line = 5;

// Expects the text to end in a line feed, as listing_text sees to. Without one, find gives npos,
// npos + 1 wraps to 0 and the loop would start again from the beginning.
std::vector<std::string> lines_of(const Text& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The figure a report line shows before `unit` ("inches", "mm", "MHz"), or its last word.
std::string figure_before(const std::string& line, const std::string& unit) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(' ', at)) != std::string::npos) {
    // At the last word the end is npos: substr then takes the rest of the line, and the next
    // search from npos finds nothing and ends the loop.
    const std::size_t end = line.find(' ', at);
    words.push_back(line.substr(at, end - at));
    at = end;
  }
  // Starts at 1 because a unit in first place has no figure before it. A line "Width 10.5 inches
  // 266.7 mm" gives 10.5 for "inches" and 266.7 for "mm".
  for (std::size_t k = 1; k < words.size(); ++k) {
    if (words[k] == unit) return words[k - 1];
  }
  return words.empty() ? "" : words.back();
}

// The shortest text that reads back as the same double.
std::string exact(double value) {
  char buffer[64];
  // Whole numbers are written plainly, because the loop below would turn 1300 into 1.3e+03, which
  // also reads back as the same value.
  if (value == std::floor(value) && std::abs(value) < 1e15) {
    std::snprintf(buffer, sizeof buffer, "%.0f", value);
    return buffer;
  }
  // Stops at the fewest digits that read back equal: 0.1 needs one. Seventeen significant digits
  // are enough for any finite double, so the last try settles it.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, value);
    if (std::strtod(buffer, nullptr) == value) break;
  }
  return buffer;
}

struct ShownDesign {
  AntennaDesign design;
  std::string frequency;
  std::string elements;
  // This and the next vector run parallel to the dimensions table: entry k belongs to its row k.
  std::vector<std::string> inches;
  std::vector<std::string> millimetres;
};

// The figures exactly as the listing shows them, read off its own lines.
ShownDesign shown_design(const DesignInputs& inputs) {
  ShownDesign shown;
  shown.design = compute_design(inputs);
  const std::vector<std::string> lines = lines_of(listing_text(inputs, shown.design));
  shown.frequency = figure_before(lines[frequency_line], "MHz");
  // An empty unit matches no word, so this picks the last word of the line.
  shown.elements = figure_before(lines[elements_line], "");
  for (std::size_t k = 0; k < std::size(dimensions); ++k) {
    shown.inches.push_back(figure_before(lines[first_dimension_line + k], "inches"));
    shown.millimetres.push_back(figure_before(lines[first_dimension_line + k], "mm"));
  }
  return shown;
}

// The exact values are written as JSON numbers and the shown ones as strings, so a reader's number
// parsing cannot change how the shown figures look.
std::string json_text(const DesignInputs& inputs) {
  const ShownDesign shown = shown_design(inputs);
  std::string json = "{\n  \"inputs\": {\"frequency_mhz\": " + exact(inputs.frequency_mhz) +
                     ", \"element_count\": " + exact(inputs.element_count) + ", \"frequency_shown\": \"" +
                     shown.frequency + "\", \"element_count_shown\": \"" + shown.elements + "\"},\n";
  json += "  \"dimensions\": [\n";
  for (std::size_t k = 0; k < std::size(dimensions); ++k) {
    const double inches = shown.design.*dimensions[k].inches;
    // The comma is left out after the last entry, since JSON allows no trailing one.
    json += std::string("    {\"name\": \"") + dimensions[k].name + "\", \"inches\": " + exact(inches) +
            ", \"millimetres\": " + exact(to_millimetres(inches)) + ", \"inches_shown\": \"" + shown.inches[k] +
            "\", \"millimetres_shown\": \"" + shown.millimetres[k] + "\"}" +
            (k + 1 < std::size(dimensions) ? ",\n" : "\n");
  }
  json += "  ]\n}\n";
  return json;
}

std::string csv_text(const DesignInputs& inputs) {
  const ShownDesign shown = shown_design(inputs);
  std::string csv = "name,inches,millimetres,inches_shown,millimetres_shown\n";
  for (std::size_t k = 0; k < std::size(dimensions); ++k) {
    const double inches = shown.design.*dimensions[k].inches;
    csv += std::string(dimensions[k].name) + "," + exact(inches) + "," + exact(to_millimetres(inches)) + "," +
           shown.inches[k] + "," + shown.millimetres[k] + "\n";
  }
  return csv;
}

// Both the nec format and the analysis build their model here, so the same inputs and diameter
// give both the same antenna.
antenna_model::NecModel model_of(const CommandLine& line) {
  antenna_model::ModelOptions options;
  options.element_diameter_mm = line.element_diameter_mm;
  return antenna_model::build_model(line.inputs, compute_design(line.inputs), options);
}

}  // namespace

Text listing_text(const DesignInputs& inputs, const AntennaDesign& design) {
  KeptBytes port;
  {
    // The inner block destroys the printer before the bytes are read, so whatever it still sends
    // while closing has reached the port by then.
    LinePrinter printer(port);
    print_listing(printer, inputs, design);
  }
  Text text;
  for (char byte : port.bytes) {
    // Drops the control bytes below 32 except the line feed. The cast matters for bytes above 127,
    // which are negative where char is signed and would be dropped with them.
    if (byte == '\n' || static_cast<unsigned char>(byte) >= 32) text.push_back(byte);
  }
  // Ends the last line, which lines_of depends on.
  return text + "\n";
}

std::string design_text(const CommandLine& line) {
  switch (line.format) {
    case DesignFormat::json: return json_text(line.inputs);
    case DesignFormat::csv: return csv_text(line.inputs);
    case DesignFormat::nec: return antenna_model::nec_deck(model_of(line));
    case DesignFormat::listing: break;
  }
  return listing_text(line.inputs, compute_design(line.inputs));
}

// Each early return sets exit_status and leaves output and svg empty, so the caller must look at
// the status first.
AnalysisResult analyse_design(const CommandLine& line, antenna_model::NecEngine& engine) {
  using namespace antenna_model;
  AnalysisResult result;
  const NecModel model = model_of(line);
  const std::vector<double> frequencies = sweep_frequencies(line.inputs.frequency_mhz);
  std::vector<std::string> decks;
  // The middle step is the design frequency: its deck is --format nec's, card for card.
  for (std::size_t k = 0; k < frequencies.size(); ++k) {
    decks.push_back(nec_deck(model, frequencies[k]));
  }
  std::vector<std::string> outputs;
  // All decks go in one call, so the time limit covers the whole sweep and not each step.
  const EngineOutcome outcome = engine.run(decks, line.time_limit_seconds, outputs, result.problem);
  if (outcome != EngineOutcome::done) {
    result.exit_status = outcome == EngineOutcome::missing ? engine_missing_status : 1;
    return result;
  }
  std::vector<Performance> sweep;
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    std::string problem;
    const auto parsed = parse_nec_output(outputs[k], problem);
    Performance step;
    if (parsed && parsed->size() != 1) problem = "nec2c's output holds " + std::to_string(parsed->size()) + " frequencies, not 1";
    // The order of the tests matters: front() is reached only once the output is known to hold
    // exactly one frequency.
    if (!parsed || parsed->size() != 1 || !performance_of(parsed->front(), step, problem)) {
      // Names the deck by its frequency, which relies on the outputs being in the order of the
      // decks.
      result.problem = problem + antenna_model::printed(" (the deck at %.3f MHz)", frequencies[k]);
      result.exit_status = 1;
      return result;
    }
    // The step carries the frequency that was asked for, so the table and the sentence below show
    // the sweep's own value.
    step.frequency_mhz = frequencies[k];
    sweep.push_back(step);
  }
  // Integer division finds the middle of an odd count: with 13 steps this is index 6, with six
  // steps on either side.
  const Performance& design = sweep[sweep.size() / 2];
  result.output = antenna_model::printed(
                      "Loop yagi, %.3f MHz, %d elements, %.2f mm tubing: NEC-2 (nec2c), free space\n\n",
                      line.inputs.frequency_mhz, model.element_count, line.element_diameter_mm) +
                  sweep_table(sweep);
  result.output += antenna_model::printed(
      "\nAt %.3f MHz the -3 dB beamwidth is %.1f degrees in the E plane, %.1f in the H plane.\n\n",
      design.frequency_mhz, beamwidth(design.e_plane), beamwidth(design.h_plane));
  if (!model.thin_wire_caution.empty()) result.output += model.thin_wire_caution + "\n";
  result.output += braille_polar_plot(design);
  // The picture is drawn only when a file was named; otherwise svg stays empty.
  if (!line.svg_path.empty()) {
    result.svg = svg_picture(design, sweep,
                             antenna_model::printed("Loop yagi, %.3f MHz, %d elements: NEC-2 (nec2c)",
                                                    line.inputs.frequency_mhz, model.element_count));
  }
  return result;
}

}  // namespace vortanex
