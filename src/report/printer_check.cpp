#include "report/printer_check.hpp"

#include <chrono>

#include "console/text_services.hpp"

namespace vortanex {

namespace {

// How long the wait sleeps on the keyboard between two status reads: often enough that a
// printer coming on line is noticed at once, seldom enough that waiting costs no processor time.
constexpr std::chrono::milliseconds between_status_reads{200};

void show_printer_warning(TextScreen& screen) {
  screen.clear_text_rows();
  screen.set_colour(10);
  screen.draw_frame(1, 24, 1, 80);
  screen.set_colour(11);
  screen.print_centred(8, "PRINTER IS NOT READY - PLEASE CHECK THE FOLLOWING");
  // The three check lines are padded to one length so that they start in one column.
  screen.print_centred(11, "* Printer is turned on    ");
  screen.print_centred(13, "* Printer is online       ");
  screen.print_centred(15, "* Printer has enough paper");
  screen.print_centred(18, "PLEASE CORRECT THE PROBLEM or PRESS (Q) to QUIT");
}

bool is_give_up_key(const Text& key) { return texts_equal(key, "Q") || texts_equal(key, "q"); }

// ESC "C" NUL 11: page length 11 inches.
void send_page_length_setup(LinePrinter& printer) {
  printer.set_page_length(11);
  printer.end_line();
}

void show_please_wait(TextScreen& screen) {
  screen.clear_all();
  screen.set_colour(10);
  screen.draw_frame(1, 24, 1, 80);
  screen.set_colour(11);
  screen.print_centred(13, "P L E A S E   W A I T    W H I L E   P R I N T I N G");
  // The listing makes no keyboard wait at which the screen would otherwise be shown, and a slow
  // printer can take a while: show it now.
  screen.present();
}

}  // namespace

PrinterCheckOutcome check_printer(TextScreen& screen, Keyboard& keyboard, LinePrinter& printer) {
  if (printer.read_status() != printer_status::ready) {
    show_printer_warning(screen);
    while (true) {
      const Text last_key = keyboard.poll_key();
      const bool ready = printer.read_status() == printer_status::ready;
      // The user's Q wins over a printer that came on line in the same pass.
      if (is_give_up_key(last_key)) return PrinterCheckOutcome::gave_up;
      if (ready) break;
      keyboard.wait_for_key(between_status_reads);
    }
  }
  send_page_length_setup(printer);
  show_please_wait(screen);
  return PrinterCheckOutcome::go_ahead;
}

}  // namespace vortanex
