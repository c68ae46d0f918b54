/*
 * Holds one line of text that each note rebuilds whole and a clear empties; reading it returns a
 * copy and leaves it in place.
 */
#include "platform/shared/lpt1_problem.hpp"

namespace vortanex::platform {
namespace {
std::string noted_line;
}  // namespace

void note_lpt1_problem(std::string_view device, std::string_view reason) {
  noted_line = "vortanex: LPT1 is ";
  noted_line += device;
  noted_line += ": ";
  noted_line += reason;
  noted_line += "; see VORTANEX_LPT1 in vortanex(1)\n";
}

void clear_lpt1_problem() { noted_line.clear(); }

std::string lpt1_problem_line() { return noted_line; }

}  // namespace vortanex::platform
