#pragma once
// LPT1 in the browser: a printer that is always ready (status 223) and keeps what it is sent
// until the job (the set-up line and the listing) is finished, when the page shows it as a print
// view and opens the print dialog.
#include <string>

#include "console/line_printer.hpp"

namespace vortanex::platform::web {

class BrowserPrinterPort final : public PrinterPort {
 public:
  std::uint8_t read_status() override;
  bool open_channel() override { return true; }
  PrinterWriteResult write_byte(std::uint8_t byte) override;
  void close_channel() override { hand_over_job(); }
  void name_job(const Text& name) override { job_name_ = name; }
  PrinterWriteResult finish_job() override;

 private:
  // Everything sent since the last hand-over goes to the print view, which opens the print
  // dialog with the job's name as the document's.
  void hand_over_job();

  std::string sent_;
  Text job_name_;
};

}  // namespace vortanex::platform::web
