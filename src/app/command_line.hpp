#pragma once
// The command line: the arguments in, what the program is to do out. Without arguments the
// program is the interactive calculator; the options print one design for scripts or analyse it.
#include <optional>
#include <string>
#include <vector>

#include "antenna_model/nec_engine.hpp"

#include "design/antenna_design.hpp"

namespace vortanex {

enum class CommandAction {
  run_program,   // no arguments: the title screen and its questions
  show_help,
  show_version,
  print_design,  // --frequency and --elements, in the --format asked for
  analyse,       // --analyse
  refuse,        // `message` says why, in one line
};

enum class DesignFormat { listing, json, csv, nec };

struct CommandLine {
  CommandAction action = CommandAction::run_program;
  DesignInputs inputs;
  DesignFormat format = DesignFormat::listing;
  double element_diameter_mm = 5.0;
  std::string svg_path;  // --svg FILE, with --analyse
  int time_limit_seconds = 600;  // --time-limit, for all of nec2c's runs
  std::string message;   // for refuse: "vortanex: ..."
};

// Reads the arguments after the program's name, as getopt_long would: long options only,
// "--name value" or "--name=value", unambiguous abbreviations, "--" ending the options. A value
// is judged as the questions judge their answers (parse_number; 130 to 2500 MHz; the element
// count's whole part, 6 to 99).
CommandLine read_command_line(const std::vector<std::string>& arguments);

// The exit status of a refused command line.
inline constexpr int usage_status = 2;

// Answers every command line but the empty one: the help (the keys, then the port's
// `printer_help` paragraph), the version, a design on standard output, its analysis through
// `engine` (none where the port has no NEC-2 engine), or a refusal on standard error. Returns the
// exit status, or nothing when the interactive program is to run.
std::optional<int> answer_command_line(int argc, char** argv, const char* printer_help, const char* version_text,
                                       antenna_model::NecEngine* engine);

}  // namespace vortanex
