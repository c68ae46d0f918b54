#pragma once
// The program's spine: the title screen, its three questions, and the passes.
#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"

namespace vortanex {

// Runs passes until the user quits; returns the exit status (0). Fatal errors and the break key
// end the run by throwing RunEnded from inside.
int run_program(TextScreen& screen, Keyboard& keyboard, LinePrinter& printer);

}  // namespace vortanex
