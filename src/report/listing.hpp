#pragma once
// The printed report: one design as a 46-line listing.
#include "console/line_printer.hpp"
#include "design/antenna_design.hpp"

namespace vortanex {

void print_listing(LinePrinter& printer, const DesignInputs& inputs, const AntennaDesign& design);

}  // namespace vortanex
