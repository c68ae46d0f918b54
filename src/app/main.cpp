// The program's entry: the terminal and LPT1 of this machine wired to the program's spine.
#include <cstdio>
#include <memory>
#include <string>

#include "app/program.hpp"
#include "console/fatal_error.hpp"
#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"
#include "platform/lpt1_port.hpp"
#ifdef _WIN32
#include "platform/windows/console.hpp"
#include "platform/windows/ctrl_events.hpp"
#else
#include "platform/signals.hpp"
#include "platform/terminal.hpp"
#endif

int main(int argc, char** argv) {
  using namespace vortanex;
  if (argc > 1) {
    std::fprintf(stderr,
                 "%s takes no arguments: start it on its own and answer its questions.\n"
                 "LPT1 is set up with VORTANEX_LPT1 and VORTANEX_LPT1_STATUS (see README.md).\n",
                 argv[0]);
    return 2;
  }

  std::string problem;
  std::unique_ptr<platform::Terminal> terminal = platform::Terminal::open(problem);
  if (!terminal) {
    std::fprintf(stderr, "vortanex: %s\n", problem.c_str());
    return 1;
  }

  std::unique_ptr<PrinterPort> port = platform::make_lpt1_port();
  // A signal from outside ends the process without unwinding: the printer channel is closed
  // among the exit actions (the terminal registered its own restore when it opened).
  const platform::ExitActionHandle close_printer =
      platform::add_exit_action([&port] { port->close_channel(); });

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

  platform::remove_exit_action(close_printer);
  terminal->restore();
  return exit_status;
}
