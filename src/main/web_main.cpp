// The program's entry in the browser: the page's terminal and its print view wired to the
// program's spine. main() waits inside the browser's event loop (every wait gives control back to
// the page) and returns when the run ends, leaving the last screen on the page.
#include "app/program.hpp"
#include "platform/web/browser_console.hpp"
#include "platform/web/browser_printer.hpp"

int main() {
  using namespace vortanex;
  platform::web::BrowserConsole console;
  platform::web::BrowserPrinterPort port;
  run_on_port(console, console, console, port);  // the screen stays as the run left it
  console.end_run();
  return 0;
}
