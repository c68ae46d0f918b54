// The program's entry: the terminal and LPT1 of this machine wired to the program's spine.
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "app/program.hpp"
#include "console/line_printer.hpp"
#include "platform/lpt1_port.hpp"
#include "platform/lpt1_problem.hpp"
#ifdef _WIN32
#include "platform/windows/console.hpp"
#include "platform/windows/ctrl_events.hpp"
#else
#include "platform/signals.hpp"
#include "platform/terminal.hpp"
#endif
#include "version_text.hpp"

namespace {

constexpr const char* usage_text = R"(Usage: vortanex
       vortanex --help | --version

Vortanex designs loop yagi antennas for 130 to 2500 MHz. It asks for the
frequency, the number of elements (6 to 99) and where the design goes (S for
the screen, P for the printer), then gives every construction dimension in
inches and millimetres.

Keys while answering a question:
  Left, Right, Home, End  move along the answer
  Ctrl-Left, Ctrl-Right   move a word at a time
  Backspace, Del          delete before / at the cursor
  Ins                     switch between overwriting and inserting
  Esc, Ctrl-End           clear the answer / clear it from the cursor on
  Enter                   give the answer (Q to the frequency question quits)
  Ctrl-C                  stop the program
On the report pages: 1 and 2 turn the page, R starts again, Q quits.
On the printer warning screen: Q gives up and goes back to the title screen.

)"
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
  VORTANEX_LPT1=DEVICE           print to a device such as /dev/usb/lp0; or to a
                                 print queue: cups:QUEUE, cups: (the default
                                 queue), ipp://HOST[:PORT]/PATH, ipps://...
  VORTANEX_LPT1=file:PATH        append each listing to the file PATH
  VORTANEX_LPT1=pdf:PATH         make each listing a PDF: PATH, then PATH
                                 numbered (design.pdf, design-2.pdf...)
  VORTANEX_LPT1_STATUS=FILE      read the printer's status from the first byte
                                 of FILE (223, octal 337, is ready)
  VORTANEX_LPT1_FORMAT=text      send a print queue or a file plain text,
                                 without the printer set-up bytes
  VORTANEX_LPT1_TIMEOUT=SECONDS  end with "Device timeout" when the printer
                                 takes nothing for this long (default 30)
Why the printer was not ready or failed is told on standard error at the end.

The manual: man vortanex
)"
#endif
    ;

// Answers the informational arguments and refuses every other one: the program itself takes
// none. Returns the exit status when the command line has been dealt with, or nothing when the
// program is to run.
std::optional<int> answer_arguments(int argc, char** argv) {
  if (argc == 1) return std::nullopt;
  const char* text = nullptr;
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) text = usage_text;
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) text = VORTANEX_VERSION_TEXT "\n";
  if (text == nullptr) {
    if (argc == 2) {
      std::fprintf(stderr, "vortanex: no such argument: %s\n", argv[1]);
    } else {
      std::fprintf(stderr, "vortanex: too many arguments\n");
    }
    std::fprintf(stderr,
                 "Start it without arguments and answer its questions; vortanex --help shows\n"
                 "the keys and the printer settings.\n");
    return 2;
  }
  if (std::fputs(text, stdout) == EOF || std::fflush(stdout) != 0) {
    std::perror("vortanex: standard output");
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vortanex;
  if (const std::optional<int> status = answer_arguments(argc, argv)) return *status;

  std::string problem;
  const std::optional<platform::Lpt1Settings> lpt1 = platform::read_lpt1_settings(problem);
  if (!lpt1) {
    std::fprintf(stderr, "vortanex: %s\n", problem.c_str());
    return 2;
  }
#ifndef _WIN32
  platform::say_lpt1_problem_when_a_signal_ends();
#endif
  std::unique_ptr<platform::Terminal> terminal = platform::Terminal::open(problem);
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
