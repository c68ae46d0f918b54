#pragma once
// Why LPT1 was not ready or why it failed. No screen of the dialogue has room for it, so the
// ports note the latest reason here and the entry prints it as one line on standard error once
// the terminal has been given back:
//   vortanex: LPT1 is /dev/lp0: No such file or directory; see VORTANEX_LPT1 in vortanex(1)
#include <string>
#include <string_view>

namespace vortanex::platform {

// Keeps the reason (the system's words) why the device named failed; a later note replaces it.
void note_lpt1_problem(std::string_view device, std::string_view reason);
// Forgets the noted reason: the device has since served.
void clear_lpt1_problem();
// The line to print when the run ends (with its line feed), or empty when nothing was noted.
std::string lpt1_problem_line();

}  // namespace vortanex::platform
