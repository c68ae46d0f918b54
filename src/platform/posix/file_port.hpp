#pragma once
// LPT1 into a file, for a machine without a printer (the POSIX port):
//   file:PATH  each listing is appended to PATH (made if missing, with the user's umask): the
//              bytes as a printer gets them, or in the text format only what a text file holds
//              (see TextForm in printer_paper.hpp);
//   pdf:PATH   each listing becomes a PDF document as the printer would print it, one page per
//              form length (see cairo_pdf.hpp); the first listing of a run is PATH, the next
//              ones are numbered: design.pdf, design-2.pdf, design-3.pdf...
// The status reads as ready (or from VORTANEX_LPT1_STATUS). Why a file cannot be written is
// noted for the line on standard error at the end of the run.
#include <memory>
#include <string>

#include "console/line_printer.hpp"
#include "platform/shared/lpt1_settings.hpp"

namespace vortanex::platform {

std::unique_ptr<PrinterPort> make_file_port(const Lpt1Settings& settings, std::string path);
std::unique_ptr<PrinterPort> make_pdf_port(const Lpt1Settings& settings, std::string path);

// The file of the `number`th document of a run (from 1): PATH, then "-N" before the extension
// of its last part.
std::string numbered_path(const std::string& path, int number);

}  // namespace vortanex::platform
