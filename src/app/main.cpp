// The program's entry: the terminal and LPT1 of this machine wired to the program's spine.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/command_line.hpp"
#include "app/program.hpp"
#include "console/line_printer.hpp"
#include "platform/lpt1_port.hpp"
#include "platform/lpt1_problem.hpp"
#ifdef _WIN32
#include "platform/windows/console.hpp"
#include "platform/windows/ctrl_events.hpp"
#else
#include "platform/nec2c_engine.hpp"
#include "platform/signals.hpp"
#include "platform/terminal.hpp"
#endif
#include "version_text.hpp"

namespace {

// The port's paragraph of the help: the printer and the settings.
constexpr const char* printer_help =
#ifdef _WIN32
R"(The printer (LPT1) is the device \\.\LPT1, ready when it opens and its print
queue reports no problem. These settings of the environment map it elsewhere:
  VORTANEX_LPT1=DEVICE           print to another device (\\.\LPT2, \\.\COM1) or
                                 to a printer share (\\SERVER\QUEUE)
  VORTANEX_LPT1_STATUS=FILE      read the printer's status from the first byte
                                 of FILE (223, octal 337, is ready)
)"
#else
R"(The printer (LPT1) is /dev/lp0, its status read through /dev/parport0.
These settings of the environment map it elsewhere:
  VORTANEX_LPT1=DEVICE           print to a device such as /dev/usb/lp0, or to
                                 a print queue: cups:QUEUE, cups: (the default
                                 queue), ipp://HOST[:PORT]/PATH, ipps://...
  VORTANEX_LPT1_STATUS=FILE      read the printer's status from the first byte
                                 of FILE (223, octal 337, is ready)
  VORTANEX_LPT1_FORMAT=text      send a print queue plain text, without the
                                 printer set-up bytes
  VORTANEX_LPT1_TIMEOUT=SECONDS  end with "Device timeout" when the printer
                                 takes nothing for this long (default 30)
  VORTANEX_NEC2C_TIMEOUT=SECONDS end the analysis when nec2c takes longer
                                 (default 600)

The manual: man vortanex
)"
#endif
    ;

}  // namespace

// Works in order of what each step needs. The command line comes first and needs no terminal, so a
// script's call returns before the terminal is opened or the printer port made. The printer
// settings come next, so a bad one is reported on a terminal still in its ordinary state.
int main(int argc, char** argv) {
  using namespace vortanex;
#ifdef _WIN32
  // Without an engine, answer_command_line turns --analyse away and answers everything else as
  // usual.
  antenna_model::NecEngine* engine = nullptr;
#else
  std::string limit_problem;
  // Read before the arguments are answered, because the engine handed to answer_command_line is
  // built with this limit.
  const std::optional<int> limit = platform::read_nec2c_time_limit(limit_problem);
  if (!limit) {
    std::fprintf(stderr, "vortanex: %s\n", limit_problem.c_str());
    return 2;
  }
  platform::Nec2cEngine nec2c(*limit);
  // The engine is a local of main, so the pointer stays valid for the whole call below.
  antenna_model::NecEngine* engine = &nec2c;
#endif
  // The test is on the optional, not on the number in it: a status of 0 also ends the program
  // here, and only an empty result goes on to the interactive run.
  if (const std::optional<int> status = answer_command_line(argc, argv, printer_help, VORTANEX_VERSION_TEXT, engine)) {
    return *status;
  }

  std::string problem;
  const std::optional<platform::Lpt1Settings> lpt1 = platform::read_lpt1_settings(problem);
  if (!lpt1) {
    std::fprintf(stderr, "vortanex: %s\n", problem.c_str());
    return 2;
  }
  std::unique_ptr<platform::Terminal> terminal = platform::Terminal::open(problem);
  if (!terminal) {
    std::fprintf(stderr, "vortanex: %s\n", problem.c_str());
    return 1;
  }

  // The port closes its own channel if a signal from outside ends the process.
  std::unique_ptr<PrinterPort> port = platform::make_lpt1_port(*lpt1);

  // The one Terminal object serves as display, key source and plain console, hence the three
  // mentions.
  const int exit_status = run_on_port(*terminal, *terminal, *terminal, *port);
  // Restored before anything is written to standard error, so the printer's message lands on the
  // ordinary terminal and not on the program's screen.
  terminal->restore();
  const std::string lpt1_problem = platform::lpt1_problem_line();
  if (!lpt1_problem.empty()) std::fputs(lpt1_problem.c_str(), stderr);
  return exit_status;
}
