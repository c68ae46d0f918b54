#pragma once
// The two framed report pages, flipped with 1 and 2, left with R or Q.
#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "design/antenna_design.hpp"

namespace vortanex {

enum class ReportOutcome { restart, quit };

ReportOutcome show_screen_report(TextScreen& screen, Keyboard& keyboard,
                                 const DesignInputs& inputs, const AntennaDesign& design);

}  // namespace vortanex
