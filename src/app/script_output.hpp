#pragma once
// One design for scripts: the listing as text, JSON, CSV or the NEC-2 deck; and its analysis by a
// NEC-2 engine. Texts in, texts out: the entry writes them.
#include <string>

#include "antenna_model/nec_engine.hpp"
#include "app/command_line.hpp"
#include "console/text.hpp"

namespace vortanex {

// The printed listing's 46 lines, as the printer gets them less the control bytes, each line
// ending in a line feed.
Text listing_text(const DesignInputs& inputs, const AntennaDesign& design);

// The design in the command line's format.
std::string design_text(const CommandLine& line);

struct AnalysisResult {
  int exit_status = 0;
  std::string output;  // the table, the beamwidths and the plot
  std::string problem;  // one line, for standard error, when it failed
  std::string svg;      // the picture, when the command line asked for one
};

// The exit status when the system has no NEC-2 engine (EX_UNAVAILABLE).
inline constexpr int engine_missing_status = 69;

AnalysisResult analyse_design(const CommandLine& line, antenna_model::NecEngine& engine);

}  // namespace vortanex
