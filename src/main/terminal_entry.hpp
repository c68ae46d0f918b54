#pragma once
// What the entries of the two terminal ports (POSIX and Windows) do alike: answer the command
// line (a design or its analysis for scripts, through the port's NEC-2 engine where it has one), read the LPT1 settings, open the port's `Terminal` and LPT1, run the program on them, and
// give the terminal back before the noted LPT1 problem goes to standard error.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "antenna_model/nec_engine.hpp"
#include "app/command_line.hpp"
#include "app/program.hpp"
#include "console/line_printer.hpp"
#include "platform/shared/lpt1_port.hpp"
#include "platform/shared/lpt1_problem.hpp"
#include "version_text.hpp"

namespace vortanex {

template <class Terminal>
int run_terminal_entry(int argc, char** argv, const char* printer_help, antenna_model::NecEngine* engine) {
  if (const std::optional<int> status =
          answer_command_line(argc, argv, printer_help, VORTANEX_VERSION_TEXT, engine)) {
    return *status;
  }

  std::string problem;
  const std::optional<platform::Lpt1Settings> lpt1 = platform::read_lpt1_settings(problem);
  if (!lpt1) {
    std::fprintf(stderr, "vortanex: %s\n", problem.c_str());
    return 2;
  }
  std::unique_ptr<Terminal> terminal = Terminal::open(problem);
  if (!terminal) {
    std::fprintf(stderr, "vortanex: %s\n", problem.c_str());
    return 1;
  }

  // The port closes its own channel if a signal from outside ends the process.
  std::unique_ptr<PrinterPort> port = platform::make_lpt1_port(*lpt1);

  const int exit_status = run_on_port(*terminal, *terminal, *terminal, *port);
  terminal->restore();
  const std::string lpt1_problem = platform::lpt1_problem_line();
  if (!lpt1_problem.empty()) std::fputs(lpt1_problem.c_str(), stderr);
  return exit_status;
}

}  // namespace vortanex
