#pragma once
// LPT1 and the first parallel port's status register. Below, the POSIX port's (lpt1_port.cpp);
// the Windows port's is described in windows/lpt1_port.cpp.
//
// Without settings LPT1 is the machine's first parallel port: the channel is /dev/lp0 and the
// status register is read through ppdev on /dev/parport0 (255, an empty bus, where there is no
// port). Two environment settings map LPT1 elsewhere, read once when the port is made:
//   VORTANEX_LPT1=PATH          the channel is the character device PATH (a USB or serial
//                               printer, a pty), and the status reads as 223 (ready);
//   VORTANEX_LPT1_STATUS=FILE   every status read takes the first byte of FILE anew (255 when
//                               the file is missing or empty).
#include <memory>

#include "console/line_printer.hpp"

namespace vortanex::platform {

std::unique_ptr<PrinterPort> make_lpt1_port();

}  // namespace vortanex::platform
