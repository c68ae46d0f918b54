// The program's entry on Windows: the console and LPT1 of this machine wired to the program's
// spine.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "main/terminal_entry.hpp"
#include "platform/windows/console.hpp"

namespace {

// The Windows port's printer paragraph.
constexpr const char* windows_printer_help = R"(The printer (LPT1) is the device \\.\LPT1, ready when it opens and its print
queue reports no problem. These settings of the environment map it elsewhere:
  VORTANEX_LPT1=DEVICE           print to another device (\\.\LPT2, \\.\COM1) or
                                 to a printer share (\\SERVER\QUEUE)
  VORTANEX_LPT1_STATUS=FILE      read the printer's status from the first byte
                                 of FILE (223, octal 337, is ready)
  VORTANEX_LPT1_TIMEOUT=SECONDS  how long the printer may take no byte before
                                 "Device timeout" (default 30)
)";

}  // namespace

int main(int argc, char** argv) {
  // What scripts get on standard output is the same bytes as on POSIX: lines end in a line feed,
  // not the CR LF of a text-mode stream.
  _setmode(_fileno(stdout), _O_BINARY);
  // No NEC-2 engine here: the analysis says it needs the POSIX build.
  return vortanex::run_terminal_entry<vortanex::platform::Terminal>(argc, argv, windows_printer_help, nullptr);
}
