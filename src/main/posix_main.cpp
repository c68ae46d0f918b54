// The program's entry on POSIX systems: the terminal and LPT1 of this machine wired to the
// program's spine.
#include "main/terminal_entry.hpp"
#include "platform/posix/device_calls.hpp"
#include "platform/posix/nec2c_engine.hpp"
#include "platform/posix/terminal.hpp"

namespace {

// The POSIX port's printer paragraph, and where the manual is.
constexpr const char* posix_printer_help = R"(The printer (LPT1) is /dev/lp0, its status read through /dev/parport0;
without a parallel port, the default print queue where one is set up.
These settings of the environment map it elsewhere:
  VORTANEX_LPT1=DEVICE           print to a device such as /dev/usb/lp0, or to
                                 a print queue: cups:QUEUE, cups: (the default
                                 queue), ipp://HOST[:PORT]/PATH, ipps://...
  VORTANEX_LPT1=file:PATH        append each listing to the file PATH
  VORTANEX_LPT1=pdf:PATH         make each listing a PDF: PATH, then PATH
                                 numbered (design.pdf, design-2.pdf...)
  VORTANEX_LPT1_STATUS=FILE      read the printer's status from the first byte
                                 of FILE (223, octal 337, is ready)
  VORTANEX_LPT1_FORMAT=text      send a print queue or a file plain text,
                                 without the printer set-up bytes
  VORTANEX_LPT1_TIMEOUT=SECONDS  end with "Device timeout" when the printer
                                 takes nothing for this long (default 30)
Why the printer was not ready or failed is told on standard error at the end.

The manual: man vortanex
)";

}  // namespace

int main(int argc, char** argv) {
  // Before the terminal is opened, so that a signal that ends the run gives it back first.
  vortanex::platform::say_lpt1_problem_when_a_signal_ends();
  vortanex::platform::Nec2cEngine nec2c;  // the analysis's engine
  return vortanex::run_terminal_entry<vortanex::platform::Terminal>(argc, argv, posix_printer_help, &nec2c);
}
