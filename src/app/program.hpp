#pragma once
// The program's spine: the title screen, its three questions, and the passes.
#include "console/display.hpp"
#include "console/fatal_error.hpp"
#include "console/key_source.hpp"
#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"

namespace vortanex {

// Runs passes until the user quits; returns the exit status (0). Fatal errors and the break key
// end the run by throwing RunEnded from inside.
int run_program(TextScreen& screen, Keyboard& keyboard, LinePrinter& printer);

// The whole run on a port's devices, as the program's entries start it: the screen model on the
// display, the keyboard on the key source, the fatal error report on the plain console, the
// listing on the printer port. Returns the exit status, the ended run's one too; the printer
// channel is closed when it returns, and the terminal is left for the caller to restore.
int run_on_port(Display& display, KeySource& keys, FatalErrorConsole& plain_console, PrinterPort& port);

}  // namespace vortanex
