#pragma once
// The printed report: one design as a 46-line listing.
#include "console/line_printer.hpp"
#include "design/antenna_design.hpp"

namespace vortanex {

void print_listing(LinePrinter& printer, const DesignInputs& inputs, const AntennaDesign& design);

// The name of the listing's print job: "Vortanex 1296.000 MHz 20 elements", the figures as the
// listing prints them.
Text listing_job_name(const DesignInputs& inputs);

}  // namespace vortanex
