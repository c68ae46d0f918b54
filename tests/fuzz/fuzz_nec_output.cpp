// nec2c's output is outside input: whatever text comes, the parser either reads it or names a
// problem; what it reads is finite figures, and the figures and pictures made from them hold
// their shapes (no crash, beamwidths within a turn, plot lines within 79 columns).
#include <cmath>
#include <cstdint>
#include <string>

#include "antenna_model/nec_output.hpp"
#include "antenna_model/performance.hpp"
#include "antenna_model/pictures.hpp"
#include "fuzz_input.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortanex::antenna_model;
  using vortanex::fuzzing::fail;
  const std::string output(reinterpret_cast<const char*>(data), size);
  std::string problem;
  const auto results = parse_nec_output(output, problem);
  if (!results) {
    if (problem.empty()) fail("no result and no problem");
    return 0;
  }
  for (const FrequencyResult& result : *results) {
    if (!std::isfinite(result.frequency_mhz) || !std::isfinite(result.impedance.real()) ||
        !std::isfinite(result.impedance.imag()) || result.pattern.empty()) {
      fail("a figure that is not finite, or no pattern");
    }
    Performance performance;
    if (!performance_of(result, performance, problem)) {
      if (problem.empty()) fail("a refused pattern without a problem");
      continue;
    }
    for (const PatternCut* cut : {&performance.e_plane, &performance.h_plane}) {
      const double width = beamwidth(*cut);
      if (!(width >= 0 && width <= 360)) fail("a beamwidth of " + std::to_string(width));
    }
    const std::string plot = braille_polar_plot(performance);
    std::size_t columns = 0;
    for (unsigned char byte : plot) {
      if (byte == '\n') {
        columns = 0;
      } else if ((byte & 0xC0) != 0x80 && ++columns > 79) {
        fail("a plot line wider than 79 columns");
      }
    }
    if (svg_picture(performance, {performance}, "fuzz").find("</svg>") == std::string::npos) fail("no SVG end");
  }
  return 0;
}
