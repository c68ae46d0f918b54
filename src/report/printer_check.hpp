#pragma once
// Makes sure the printer is ready before a listing, with the warning and please-wait screens.
#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"

namespace vortanex {

enum class PrinterCheckOutcome { go_ahead, gave_up };

PrinterCheckOutcome check_printer(TextScreen& screen, Keyboard& keyboard, LinePrinter& printer);

}  // namespace vortanex
