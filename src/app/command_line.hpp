#pragma once
// The command line: the program itself takes no argument; --help and --version are answered.
#include <optional>

namespace vortanex {

// Answers the informational arguments and refuses every other one. `printer_help` is the port's
// paragraph of the usage text about LPT1 and its settings; `version_text` answers --version.
// Returns the exit status when the command line has been dealt with, or nothing when the
// program is to run.
std::optional<int> answer_arguments(int argc, char** argv, const char* printer_help, const char* version_text);

}  // namespace vortanex
