#pragma once
// The analysis as pictures: both pattern planes as a polar plot in Unicode braille for the
// terminal, and both planes with the sweep as an SVG picture. Text in, text out.
#include <string>
#include <vector>

#include "antenna_model/performance.hpp"

namespace vortanex::antenna_model {

// How far below the top of a pattern the plots reach: the centre is this many dB down.
inline constexpr double plot_range_db = 30;

// Both planes side by side, forward up, each 36 columns by 18 rows of braille (UTF-8), with
// their captions; lines end in a line feed and are at most 79 columns wide.
std::string braille_polar_plot(const Performance& design_frequency);

// A self-contained SVG picture: the two planes as polar plots and the sweep's gain,
// front-to-back ratio and SWR.
std::string svg_picture(const Performance& design_frequency, const std::vector<Performance>& sweep,
                        const std::string& title);

}  // namespace vortanex::antenna_model
