// The program's entry in the browser: the page's terminal and its print view wired to the
// program's spine. main() waits inside the browser's event loop (every wait gives control back to
// the page) and returns when the run ends, leaving the last screen on the page.
#include "app/program.hpp"
#include "console/fatal_error.hpp"
#include "console/keyboard.hpp"
#include "console/line_printer.hpp"
#include "console/text_screen.hpp"
#include "platform/web/browser_console.hpp"
#include "platform/web/browser_printer.hpp"

int main() {
  using namespace vortanex;
  platform::web::BrowserConsole console;
  platform::web::BrowserPrinterPort port;
  {
    LinePrinter printer(port);
    TextScreen screen(console);
    Keyboard keyboard(screen, console);
    install_fatal_error_console(&console, &screen);
    try {
      run_program(screen, keyboard, printer);
      screen.present();
    } catch (const RunEnded&) {
      // the fatal error report or the break has been written and its key pressed
    }
    install_fatal_error_console(nullptr);
  }  // the printer channel closes here
  console.end_run();
  return 0;
}
