// The program's entry: the terminal and LPT1 of this machine wired to the program's spine.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/program.hpp"
#include "console/fatal_error.hpp"
#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"
#include "platform/lpt1_port.hpp"
#include "platform/signals.hpp"
#include "platform/terminal.hpp"

int main(int argc, char** argv) {
  using namespace vortanex;
  if (argc > 1) {
    std::fprintf(stderr,
                 "%s takes no arguments: start it on its own and answer its questions.\n"
                 "LPT1 is set up with the VORTANEX_LPT1 settings (see README.md).\n",
                 argv[0]);
    return 2;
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

  int exit_status = 0;
  {
    LinePrinter printer(*port);
    TextScreen screen(*terminal);
    Keyboard keyboard(screen, *terminal);
    install_fatal_error_console(terminal.get(), &screen);
    try {
      exit_status = run_program(screen, keyboard, printer);
      screen.present();
    } catch (const RunEnded& ended) {
      exit_status = ended.exit_status;
    }
    install_fatal_error_console(nullptr);
  }  // the printer channel closes here

  terminal->restore();
  return exit_status;
}
