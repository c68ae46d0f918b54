/*
 * Checks the rules for printing through Windows: which printer failure a system error counts as,
 * which paths name a printer share or the console, and how an error reads as text.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/windows/lpt1_errors.hpp"

namespace vortanex::platform {
namespace {

TEST(WindowsLpt1, SystemErrorsBecomeThePrintersFailures) {
  struct Case {
    DWORD error;
    PrinterWriteResult result;
  };
  // Several errors share one result: a timeout counts as not ready, and a missing device, network
  // path or connection as no_such_unit.
  const Case cases[] = {
      {ERROR_NOT_READY, PrinterWriteResult::not_ready},
      {ERROR_SEM_TIMEOUT, PrinterWriteResult::not_ready},
      {ERROR_OUT_OF_PAPER, PrinterWriteResult::paper_out},
      {ERROR_WRITE_FAULT, PrinterWriteResult::write_fault},
      {ERROR_DEV_NOT_EXIST, PrinterWriteResult::no_such_unit},
      {ERROR_BAD_NETPATH, PrinterWriteResult::no_such_unit},
      {ERROR_DEVICE_NOT_CONNECTED, PrinterWriteResult::no_such_unit},
      {ERROR_GEN_FAILURE, PrinterWriteResult::other_failure},
      {ERROR_ACCESS_DENIED, PrinterWriteResult::other_failure},
  };
  for (const auto& c : cases) EXPECT_EQ(printer_result_of_error(c.error), c.result) << "error " << c.error;
}

// A share has exactly two parts after the double backslash, neither of them empty. A dot or
// question mark in the server's place marks a device path and not a server.
TEST(WindowsLpt1, PrinterSharesAreServerAndQueueOnly) {
  EXPECT_TRUE(is_printer_share(L"\\\\server\\queue"));
  EXPECT_TRUE(is_printer_share(L"\\\\192.168.1.5\\LaserJet"));
  EXPECT_FALSE(is_printer_share(L"\\\\.\\LPT2"));
  EXPECT_FALSE(is_printer_share(L"\\\\?\\C:\\listing.txt"));
  EXPECT_FALSE(is_printer_share(L"\\\\server\\share\\listing.txt"));
  EXPECT_FALSE(is_printer_share(L"\\\\server"));
  EXPECT_FALSE(is_printer_share(L"\\\\server\\"));
  EXPECT_FALSE(is_printer_share(L"C:\\listing.txt"));
  EXPECT_FALSE(is_printer_share(L"LPT1"));
}

TEST(WindowsLpt1, TheConsoleIsKnownByItsName) {
  // Only the last part of the path counts, in either case and without its extension or colon, so
  // con.txt in a folder is still the console. A longer name such as console.txt is not.
  for (const wchar_t* path : {L"CON", L"con", L"CONOUT$", L"conin$", L"\\\\.\\CON", L"\\\\.\\CONOUT$", L"CON:",
                              L"C:\\work\\con.txt", L"Z:/tmp/CON"}) {
    EXPECT_TRUE(names_the_console(path)) << std::wstring(path).size();
  }
  for (const wchar_t* path : {L"\\\\.\\LPT1", L"LPT1", L"C:\\console.txt", L"\\\\server\\conqueue", L"", L"C:"}) {
    EXPECT_FALSE(names_the_console(path)) << std::wstring(path).size();
  }
}

TEST(WindowsLpt1, SystemMessagesAreOneLineWithoutTheFullStop) {
  const std::string missing = system_message(ERROR_FILE_NOT_FOUND);
  EXPECT_FALSE(missing.empty());
  EXPECT_EQ(missing.find_first_of("\r\n"), std::string::npos);
  EXPECT_NE(missing.back(), '.');
  EXPECT_NE(missing, system_message(ERROR_ACCESS_DENIED));
  // An error without a system text falls back to its number in decimal: 0x2FFFFFFF is 805306367.
  EXPECT_EQ(system_message(0x2FFFFFFF), "system error 805306367");
}

}  // namespace
}  // namespace vortanex::platform
