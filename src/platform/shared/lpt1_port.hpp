#pragma once
// LPT1 and the first parallel port's status register: what each port's lpt1_port.cpp serves.
// Below, the POSIX port's (posix/lpt1_port.cpp); the Windows port's is described in
// windows/lpt1_port.cpp.
//
// Without settings LPT1 is the machine's first parallel port: the channel is /dev/lp0 and the
// status register is read through ppdev on /dev/parport0 (255, an empty bus, where there is no
// port). The settings (lpt1_settings.hpp) map LPT1 elsewhere:
//   VORTANEX_LPT1=PATH          the channel is the character device PATH (a USB or serial
//                               printer, a pty), and the status reads as 223 (ready);
//   VORTANEX_LPT1=file:PATH, pdf:PATH
//                               each listing appended to a file, or made a PDF (file_port.hpp);
//   VORTANEX_LPT1=ipp://HOST[:PORT]/PATH, ipps://..., cups:QUEUE, cups:
//                               a network printer, or a print queue (cups: alone is the default
//                               one), through libcups: one job per printed report, and the
//                               status from the printer's state (see ipp_port.hpp);
//   VORTANEX_LPT1_FORMAT=raw|text  what such a job's document or file gets (raw by default);
//   VORTANEX_LPT1_TIMEOUT=SECONDS  how long a printer may take no byte before the run ends with
//                               "Device timeout" (30 by default);
//   VORTANEX_LPT1_STATUS=FILE   every status read takes the first byte of FILE anew (255 when
//                               the file is missing or empty).
// Why LPT1 is not ready or failed is noted for the line on standard error (lpt1_problem.hpp).
#include <cstdint>
#include <memory>
#include <string>

#include "console/line_printer.hpp"
#include "platform/shared/lpt1_settings.hpp"

namespace vortanex::platform {

// LPT1 as the settings map it.
std::unique_ptr<PrinterPort> make_lpt1_port(const Lpt1Settings& settings);

}  // namespace vortanex::platform
