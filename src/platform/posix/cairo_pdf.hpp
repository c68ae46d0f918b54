#pragma once
// Printed pages as a PDF document, made with cairo. libcairo is opened (dlopen) when the first
// document is made, not when the program starts: the first screen needs none of its libraries.
// Every function the document needs is looked up once, when the library is opened; a library
// without one of them counts as no cairo.
#include <string>
#include <vector>

#include "platform/posix/printer_paper.hpp"

namespace vortanex::platform {

// Opens cairo (once a run). False, with the reason in `reason`, when it cannot be used.
bool load_cairo(std::string& reason);

// Writes `pages` to the open file `fd` as a PDF: each page 8.5 inches wide and its form length
// high, the characters 10 to the inch and the lines 6 to the inch in a monospaced font. False,
// with the reason, when cairo is missing or the document could not be written (`write_error`
// the errno of a failed write, else 0).
bool write_pdf(int fd, const std::vector<PrintedPage>& pages, const std::string& title, std::string& reason,
               int& write_error);

}  // namespace vortanex::platform
