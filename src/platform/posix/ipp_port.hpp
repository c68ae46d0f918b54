#pragma once
// LPT1 redirected to a network printer (ipp://HOST[:PORT]/PATH, ipps://...) or a print queue
// (cups:QUEUE, cups: for the default one), through libcups.
//
// A spooled printer prints a job only once it is finished, so each printed report is a job of
// its own, named by the report, started at its first byte and finished after its last. The
// bytes go to the job a line at a time as they are produced. The document is raw: every byte
// unaltered. In the text format it is text/plain instead, and the page-length set-up that opens
// a report is left out: the queue sets the page length. A listing counts as printed only once
// the printer has answered its document with success; a job given up part way is cancelled.
//
// The status byte comes from the printer's state, read at most once a second (see
// status_of_printer) and answered from the last reading. Every call into libcups runs on the
// print service's thread (print_service.hpp), so that the key loop never waits on the network;
// the job's steps wait for it there, each for no longer than the printer time-out.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/line_printer.hpp"
#include "platform/shared/lpt1_port.hpp"

namespace vortanex::platform {

// What a printer says of itself.
struct PrinterState {
  int state = 0;                     // printer-state: 3 idle, 4 processing, 5 stopped
  std::vector<std::string> reasons;  // printer-state-reasons
  bool accepting_jobs = false;       // printer-is-accepting-jobs
};

// The status byte of such a printer: 223 (ready) when it is idle or processing and accepting
// jobs; paper out when its media is empty; off line when it is stopped, paused or not accepting.
std::uint8_t status_of_printer(const PrinterState& printer);

// The status byte of a printer that cannot be reached: no printer on the port.
constexpr std::uint8_t unreachable_printer_status = 255;

std::unique_ptr<PrinterPort> make_ipp_port(const Lpt1Settings& settings);

// LPT1 by the default rule on a machine without a parallel port: the system's default print
// queue where one is set up, otherwise `without_queue`. The look-up is made on the print
// service's thread at the port's first use.
std::unique_ptr<PrinterPort> make_default_queue_port(const Lpt1Settings& settings,
                                                     std::unique_ptr<PrinterPort> without_queue);

}  // namespace vortanex::platform
