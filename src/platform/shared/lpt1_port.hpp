#pragma once
// LPT1 and the first parallel port's status register: what each port's lpt1_port.cpp serves.
// Below, the POSIX port's (posix/lpt1_port.cpp); the Windows port's is described in
// windows/lpt1_port.cpp.
//
// Without settings LPT1 is the machine's first parallel port: the channel is /dev/lp0 and the
// status register is read through ppdev on /dev/parport0 (255, an empty bus, where there is no
// port). Environment settings map LPT1 elsewhere, read once when the program starts:
//   VORTANEX_LPT1=PATH          the channel is the character device PATH (a USB or serial
//                               printer, a pty), and the status reads as 223 (ready);
//   VORTANEX_LPT1=ipp://HOST[:PORT]/PATH, ipps://..., cups:QUEUE, cups:
//                               a network printer, or a print queue (cups: alone is the default
//                               one), through libcups: one job per printed report, and the
//                               status from the printer's state (see ipp_port.hpp);
//   VORTANEX_LPT1_FORMAT=raw|text  what such a job's document is (raw by default);
//   VORTANEX_LPT1_TIMEOUT=SECONDS  how long a printer may take no byte before the run ends with
//                               "Device timeout" (30 by default);
//   VORTANEX_LPT1_STATUS=FILE   every status read takes the first byte of FILE anew (255 when
//                               the file is missing or empty).
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "console/line_printer.hpp"

namespace vortanex::platform {

enum class DocumentFormat { raw, text };

struct Lpt1Settings {
  std::optional<std::string> redirection;  // VORTANEX_LPT1
  std::optional<std::string> status_file;  // VORTANEX_LPT1_STATUS
  DocumentFormat format = DocumentFormat::raw;
  std::chrono::seconds timeout{30};
};

// The settings from the environment; nullopt, with what is wrong in `problem`, when one of them
// holds a value that means nothing.
std::optional<Lpt1Settings> read_lpt1_settings(std::string& problem);

// The first byte of FILE as a status byte: 255 when it is missing or empty.
std::uint8_t read_status_file(const std::string& path);

// LPT1 as the settings map it.
std::unique_ptr<PrinterPort> make_lpt1_port(const Lpt1Settings& settings);

}  // namespace vortanex::platform
