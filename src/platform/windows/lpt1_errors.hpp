#pragma once
// How LPT1 on Windows reads the system's answers, apart from the device, for tests.
#include <windows.h>

#include <string>

#include "console/line_printer.hpp"

namespace vortanex::platform {

// The system's error code of a failed write, as the printer's failure.
PrinterWriteResult printer_result_of_error(DWORD error);

// The system's words for an error code, as one line without its closing full stop ("The system
// cannot find the file specified"); the code in figures where the system has no words for it.
std::string system_message(DWORD error);

// Whether a path names the console (CON, CONOUT$, CONIN$, in any folder, with any extension).
bool names_the_console(const std::wstring& path);

// \\server\queue: a printer share, the system's own redirection of a printer to the network.
bool is_printer_share(const std::wstring& path);

}  // namespace vortanex::platform
