#include "report/screen_report.hpp"

#include "console/text_services.hpp"
#include "report/format_using.hpp"

namespace vortanex {

namespace {

constexpr int frame_colour = 10;
constexpr int text_colour = 11;
constexpr int prompt_colour = 12;

constexpr std::uint8_t left_junction = 204;
constexpr std::uint8_t right_junction = 185;

constexpr UsingTemplate frequency_template = "Designed operating frequency -- ####.### MHz";
constexpr UsingTemplate element_count_template = "Total number of elements     -- ##";

void write_line_at(TextScreen& screen, int row, int column, const Text& text) {
  screen.locate(row, column);
  screen.write_line(text);
}

void write_text_at(TextScreen& screen, int row, int column, const Text& text) {
  screen.locate(row, column);
  screen.write_text(text);
}

// The millimetres are worked out here, as the line is made, and never kept.
Text dimension_line(UsingTemplate line_template, double inches) {
  return format_using(line_template, {inches, to_millimetres(inches)});
}

// Where two frames share a row the later frame's corners stand there; the junctions join the
// panels into one box.
void draw_junctions(TextScreen& screen, int row) {
  write_line_at(screen, row, 1, text_of_codes({left_junction}));
  write_line_at(screen, row, 80, text_of_codes({right_junction}));
}

void write_design_inputs(TextScreen& screen, const DesignInputs& inputs) {
  write_line_at(screen, 5, 6, format_using(frequency_template, {inputs.frequency_mhz}));
  write_line_at(screen, 6, 6, format_using(element_count_template, {inputs.element_count}));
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

}  // namespace

void draw_page_1(TextScreen& screen, const DesignInputs& inputs, const AntennaDesign& design) {
  screen.clear_all();
  screen.set_colour(frame_colour);
  screen.draw_frame(1, 3, 1, 80);
  screen.draw_frame(4, 7, 1, 80);
  screen.draw_frame(7, 20, 1, 80);
  screen.draw_frame(20, 24, 1, 80);
  draw_junctions(screen, 7);
  draw_junctions(screen, 20);

  screen.set_colour(text_colour);
  write_line_at(screen, 2, 26, "Loop Yagi Construction Details              PAGE 1");
  write_design_inputs(screen, inputs);

  write_line_at(screen, 8, 9,
                dimension_line("Circumference of Reflector ....... ##.## inches or ####.# mm",
                               design.reflector_circumference));
  write_line_at(screen, 9, 9,
                dimension_line("Circumference of Driven Element .. ##.## inches or ####.# mm",
                               design.driven_element_circumference));
  write_line_at(screen, 10, 9,
                dimension_line("Circumference of all Directors ... ##.## inches or ####.# mm",
                               design.director_circumference));
  write_line_at(screen, 11, 9,
                dimension_line("Screen to Reflector .............. ##.## inches or ####.# mm",
                               design.screen_to_reflector));
  write_line_at(screen, 12, 9,
                dimension_line("Reflector to Driven Element ...... ##.## inches or ####.# mm",
                               design.reflector_to_driven_element));
  write_line_at(screen, 13, 9,
                dimension_line("Driven Element to Director 1 ..... ##.## inches or ####.# mm",
                               design.driven_element_to_director_1));
  write_line_at(screen, 14, 9,
                dimension_line("Director 1 to Director 2 ......... ##.## inches or ####.# mm",
                               design.director_1_to_director_2));
  write_line_at(screen, 15, 9,
                dimension_line("Director 2 to Director 3 ......... ##.## inches or ####.# mm",
                               design.director_2_to_director_3));
  write_line_at(screen, 16, 9,
                dimension_line("Director 3 to Director 4 ......... ##.## inches or ####.# mm",
                               design.director_3_to_director_4));
  write_line_at(screen, 17, 9,
                dimension_line("All other Director spacing ....... ##.## inches or ####.# mm",
                               design.other_director_spacing));
  write_line_at(screen, 18, 9,
                dimension_line("Width of Screen Reflector ........ ##.## inches or ####.# mm",
                               design.screen_width));
  write_line_at(screen, 19, 9,
                dimension_line("Height of Screen Reflector ....... ##.## inches or ####.# mm",
                               design.screen_height));
  write_line_at(
      screen, 21, 3,
      dimension_line(
          "Screen mounting hole centre is ##.## inches or ####.# mm from bottom of mesh",
          design.screen_hole_height));
  write_line_at(
      screen, 22, 3,
      dimension_line("DE is an elipse ##.## inches or ###.# mm less in height than width",
                     design.driven_element_ellipse));
  write_text_at(
      screen, 23, 3,
      dimension_line("DE is spaced ##.## inches or ###.# mm above the boom on a metal spacer",
                     design.driven_element_spacer));

  write_prompt(screen, "Press (2) for Page 2 of information, (R) to restart, or (Q) to quit");
}

void draw_page_2(TextScreen& screen, const DesignInputs& inputs, const AntennaDesign& design) {
  screen.clear_all();
  screen.set_colour(frame_colour);
  screen.draw_frame(1, 3, 1, 80);
  screen.draw_frame(4, 7, 1, 80);
  screen.draw_frame(7, 24, 1, 80);
  draw_junctions(screen, 7);

  screen.locate(2, 26);
  screen.set_colour(text_colour);
  screen.write_line("Loop Yagi Construction Details              PAGE 2");
  write_design_inputs(screen, inputs);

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
