#pragma once
// The title screen and its three questions.
#include <optional>

#include "console/keyboard.hpp"
#include "console/text_screen.hpp"
#include "design/antenna_design.hpp"

namespace vortanex {

// Where the report of a pass goes: the two screen pages or the printed listing.
enum class ReportDestination { screen, printer };

void show_title_screen(TextScreen& screen);
// The accepted frequency in MHz, or nothing when the user asks to quit.
std::optional<double> ask_frequency(TextScreen& screen, Keyboard& keyboard);
double ask_element_count(TextScreen& screen, Keyboard& keyboard);
ReportDestination ask_destination(TextScreen& screen, Keyboard& keyboard);

}  // namespace vortanex
