/*
 * Runs the interactive calculator. run_on_port builds the printer, screen and keyboard on the
 * port's devices, installs the fatal error console around run_program and turns a thrown RunEnded
 * into an exit status. run_program repeats passes of title screen, questions, design and report,
 * and returns when the user quits at the frequency question or on the report pages.
 */
#include "app/program.hpp"

#include "app/input_screen.hpp"
#include "report/listing.hpp"
#include "report/printer_check.hpp"
#include "report/screen_report.hpp"

namespace vortanex {

int run_program(TextScreen& screen, Keyboard& keyboard, LinePrinter& printer) {
  constexpr int quit_status = 0;
  for (;;) {
    // Each pass owns its answers and its design; nothing is carried into the next.
    show_title_screen(screen);
    const std::optional<double> frequency = ask_frequency(screen, keyboard);
    if (!frequency) return quit_status;
    DesignInputs inputs;
    inputs.frequency_mhz = *frequency;
    inputs.element_count = ask_element_count(screen, keyboard);
    const ReportDestination destination = ask_destination(screen, keyboard);

    screen.clear_view();
    screen.set_colour(15);
    const AntennaDesign design = compute_design(inputs);

    if (destination == ReportDestination::screen) {
      if (show_screen_report(screen, keyboard, inputs, design) == ReportOutcome::quit) {
        return quit_status;
      }
    } else {
      printer.begin_job(listing_job_name(inputs));
      // When the user gives up at the check, nothing is printed, finish_job is skipped and the
      // loop returns to the title screen.
      if (check_printer(screen, keyboard, printer) == PrinterCheckOutcome::go_ahead) {
        print_listing(printer, inputs, design);
        printer.finish_job();
      }
    }
  }
}

int run_on_port(Display& display, KeySource& keys, FatalErrorConsole& plain_console, PrinterPort& port) {
  int exit_status = 0;
  LinePrinter printer(port);
  TextScreen screen(display);
  Keyboard keyboard(screen, keys);
  install_fatal_error_console(&plain_console, &screen);
  try {
    exit_status = run_program(screen, keyboard, printer);
    screen.present();
  } catch (const RunEnded& ended) {
    exit_status = ended.exit_status;
  }
  // Normal and ended runs both pass here, so the pointer to the local screen is dropped before the
  // screen is destroyed.
  install_fatal_error_console(nullptr);
  return exit_status;
}  // the printer channel closes here, with the LinePrinter

}  // namespace vortanex
