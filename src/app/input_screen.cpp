/*
 * Draws the title screen and asks the three questions at fixed places on it. Each question
 * function loops: it blanks its prompt row, shows the hint on the row below, reads a line and
 * returns only an acceptable answer, so callers need no range check of their own. The rows are
 * chosen to fit the page that show_title_screen draws, which therefore comes first.
 */
#include "app/input_screen.hpp"

#include <cmath>

#include "console/text_services.hpp"

namespace vortanex {

namespace {

namespace colour {
constexpr int frame = 10;
constexpr int title = 11;
constexpr int references = 12;
constexpr int hint = 13;
constexpr int question = 14;
}  // namespace colour

// Blanks the prompt row (no colour of its own) and shows the hint below it.
void prepare_question(TextScreen& screen, int row, std::size_t blanks, const Text& hint) {
  // The blanks wipe a refused answer before the question is asked again; 52 of them from column 5
  // reach column 56.
  screen.locate(row, 5);
  screen.write_line(Text(blanks, ' '));
  screen.locate(row + 1, 5);
  screen.set_colour(colour::hint);
  screen.write_line(hint);
}

Text ask(TextScreen& screen, Keyboard& keyboard, int row, const Text& prompt) {
  screen.locate(row, 5);
  screen.set_colour(colour::question);
  return keyboard.read_line(prompt);
}

}  // namespace

void show_title_screen(TextScreen& screen) {
  screen.clear_all();
  screen.set_colour(colour::frame);
  screen.draw_frame(1, 5, 1, 80);
  screen.set_colour(colour::title);
  screen.locate(2, 6);
  screen.write_line("Design program for Loop Yagi's operating between 130 MHz and 2.5 GHz");
  screen.locate(4, 10);
  screen.write_line("Vortanex: written and maintained by the Vortanex developers.");
  screen.locate(23, 1);
  screen.set_colour(colour::references);
  screen.write_line("Helpful notes on construction techniques can be found in the RSGB VHF/UHF manual");
  screen.write_text("and the ARRL handbook under LOOP YAGI's or Amateur Radio magazine April 1992.");
}

std::optional<double> ask_frequency(TextScreen& screen, Keyboard& keyboard) {
  for (;;) {
    prepare_question(screen, 10, 52, "Range 130 MHz - 2500 MHz or (Q) to Quit");
    const Text answer = ask(screen, keyboard, 10, "Required frequency of operation in MHz ");
    // Tested before the text is read as a number, and in upper case, so "q" quits as well.
    if (texts_equal(to_upper(answer), "Q")) return std::nullopt;
    const double frequency = parse_number(answer);
    // Both limits are accepted; a value outside them, or a NaN, asks again.
    if (frequency >= 130 && frequency <= 2500) return frequency;
  }
}

double ask_element_count(TextScreen& screen, Keyboard& keyboard) {
  for (;;) {
    prepare_question(screen, 13, 52, "Range 6 - 99 elements");
    const Text answer = ask(screen, keyboard, 13, "How many elements are required in total");
    // The whole part is judged, not the typed figure: 6.7 is accepted as 6, while 5.9 becomes 5
    // and is asked again.
    const double count = std::floor(parse_number(answer));
    if (count >= 6 && count <= 99) return count;
  }
}

ReportDestination ask_destination(TextScreen& screen, Keyboard& keyboard) {
  for (;;) {
    screen.locate(16, 5);
    screen.write_line(Text(63, ' '));
    screen.set_colour(colour::hint);
    screen.locate(17, 5);
    screen.write_line("(S) for screen or (P) for printer");
    const Text answer = to_upper(ask(screen, keyboard, 16, "Where do you want output to go         "));
    if (texts_equal(answer, "S")) return ReportDestination::screen;
    if (texts_equal(answer, "P")) return ReportDestination::printer;
  }
}

}  // namespace vortanex
