#include "report/screen_report.hpp"

#include <string>

#include "console/text_services.hpp"
#include "report/dimension_lines.hpp"
#include "report/format_using.hpp"

namespace vortanex {

namespace {

constexpr int frame_colour = 10;
constexpr int text_colour = 11;
constexpr int prompt_colour = 12;

constexpr std::uint8_t left_junction = 204;
constexpr std::uint8_t right_junction = 185;

void write_line_at(TextScreen& screen, int row, int column, const Text& text) {
  screen.locate(row, column);
  screen.write_line(text);
}

// Where two frames share a row the later frame's corners stand there; the junctions join the
// panels into one box.
void draw_junctions(TextScreen& screen, int row) {
  write_line_at(screen, row, 1, text_of_codes({left_junction}));
  write_line_at(screen, row, 80, text_of_codes({right_junction}));
}

void write_design_inputs(TextScreen& screen, const DesignInputs& inputs) {
  int row = 5;
  for (const InputLine& line : input_lines) write_line_at(screen, row++, 6, input_line(line, inputs));
}

// The element lines from row 8 at column 9; below the frame's junction, the construction lines
// from row 21 at column 3.
void write_dimensions(TextScreen& screen, const AntennaDesign& design) {
  ScreenPosition elements_at{8, 9};
  ScreenPosition construction_at{21, 3};
  for (const DimensionLine& line : dimension_lines) {
    ScreenPosition& at = line.group == DimensionGroup::elements ? elements_at : construction_at;
    write_line_at(screen, at.row++, at.column, dimension_line(line, design));
  }
}

void write_prompt(TextScreen& screen, const Text& prompt) {
  screen.locate(25, 5);
  screen.set_colour(prompt_colour);
  screen.write_text(prompt);
}

// Takes keys until one of R, Q (either case) or the page's own flip key; everything else,
// the two-code special keys included, is dropped without touching the screen. Blocking before
// each take shows the page first, also when its key was typed ahead, and idles between keys.
Text wait_for_page_choice(Keyboard& keyboard, const Text& flip_key) {
  for (;;) {
    keyboard.wait_for_key();
    Text choice = to_upper(keyboard.poll_key());
    if (texts_equal(choice, flip_key) || texts_equal(choice, "R") || texts_equal(choice, "Q")) {
      return choice;
    }
  }
}

// The frames, the title with the page number and the design inputs. Page 1 splits its lower
// panel at row 20, for the construction lines.
void draw_page_head(TextScreen& screen, const DesignInputs& inputs, int page) {
  screen.clear_all();
  screen.set_colour(frame_colour);
  screen.draw_frame(1, 3, 1, 80);
  screen.draw_frame(4, 7, 1, 80);
  if (page == 1) {
    screen.draw_frame(7, 20, 1, 80);
    screen.draw_frame(20, 24, 1, 80);
  } else {
    screen.draw_frame(7, 24, 1, 80);
  }
  draw_junctions(screen, 7);
  if (page == 1) draw_junctions(screen, 20);

  screen.set_colour(text_colour);
  write_line_at(screen, 2, 26,
                "Loop Yagi Construction Details              PAGE " + std::to_string(page));
  write_design_inputs(screen, inputs);
}

void draw_page_1(TextScreen& screen, const DesignInputs& inputs, const AntennaDesign& design) {
  draw_page_head(screen, inputs, 1);
  write_dimensions(screen, design);

  write_prompt(screen, "Press (2) for Page 2 of information, (R) to restart, or (Q) to quit");
}

void draw_page_2(TextScreen& screen, const DesignInputs& inputs, const AntennaDesign& design) {
  draw_page_head(screen, inputs, 2);
  write_line_at(screen, 8, 3,
                format_using("* Boom length for ## elements is ####.## inches or #####.# mm.",
                             {inputs.element_count, design.boom_length,
                              to_millimetres(design.boom_length)}));
  write_line_at(screen, 10, 3,
                "* Boom is 25mm X 25mm Aluminium tubing, can be 19mm X 19mm above 900 MHz.");
  write_line_at(screen, 12, 3,
                "* Elements are 5mm Aluminium tubing, except for Driven Element & mesh ref.");
  write_line_at(screen, 14, 3,
                "* Driven Element is flattened 5mm Copper tubing to facilitate soldering.");
  write_line_at(screen, 16, 3, "* The screen is galvanized steel mesh or expanded aluminium with");
  write_line_at(screen, 17, 5, "holes in mesh to be no bigger than 1/10 of a wavelength.");
  write_line_at(screen, 19, 3, "* Elements are screwed or pop riveted to the boom.");
  write_line_at(screen, 21, 3,
                "* One end of the 50 ohm cable is soldered directly across a SMALL gap at the");
  write_line_at(screen, 22, 5,
                "top of the Driven Element, the other end of the cable to a cable fit panel");
  write_line_at(screen, 23, 5,
                "mount N connector mounted on the boom directly behind the driven element.");

  write_prompt(screen, "Press (1) for Page 1 of information, (R) to restart, or (Q) to quit");
}

}  // namespace

ReportOutcome show_screen_report(TextScreen& screen, Keyboard& keyboard,
                                 const DesignInputs& inputs, const AntennaDesign& design) {
  for (;;) {
    draw_page_1(screen, inputs, design);
    Text choice = wait_for_page_choice(keyboard, "2");
    if (texts_equal(choice, "R")) return ReportOutcome::restart;
    if (texts_equal(choice, "Q")) return ReportOutcome::quit;

    draw_page_2(screen, inputs, design);
    choice = wait_for_page_choice(keyboard, "1");
    if (texts_equal(choice, "R")) return ReportOutcome::restart;
    if (texts_equal(choice, "Q")) return ReportOutcome::quit;
  }
}

}  // namespace vortanex
