/*
 * Gathers the bytes of a print job and gives them to the page as text. write_byte only appends to
 * sent_; finish_job or close_channel then sends the whole job through print_view_of, which splits
 * it into pages. The codes become UTF-8 last, just before page_print.
 */
#include "platform/web/browser_printer.hpp"

#include <emscripten.h>

#include "platform/shared/cp437.hpp"
#include "platform/web/print_view.hpp"

// The page's side (src/platform/web/page/vortanex-page.js): the job's name and its pages as UTF-8
// text, lines ended by line feeds and pages by form feeds.
EM_JS(void, page_print, (const char* name, int page_length_lines, const char* pages), {
  Module.page.print(UTF8ToString(name), page_length_lines, UTF8ToString(pages));
});

namespace vortanex::platform::web {
std::uint8_t BrowserPrinterPort::read_status() { return printer_status::ready; }

PrinterWriteResult BrowserPrinterPort::write_byte(std::uint8_t byte) {
  sent_.push_back(static_cast<char>(byte));
  return PrinterWriteResult::taken;
}

PrinterWriteResult BrowserPrinterPort::finish_job() {
  hand_over_job();
  return PrinterWriteResult::taken;
}

void BrowserPrinterPort::hand_over_job() {
  // Closing the channel after finish_job prints nothing twice, since the first hand-over emptied
  // sent_.
  if (sent_.empty()) return;
  const PrintedPages printed = print_view_of(sent_);
  sent_.clear();
  std::string name;
  for (const char code : job_name_) name += cp437_to_utf8(static_cast<std::uint8_t>(code));
  std::string pages;
  for (const auto& page : printed.pages) {
    if (!pages.empty()) pages += '\f';
    for (const Text& line : page) {
      for (const char code : line) pages += cp437_to_utf8(static_cast<std::uint8_t>(code));
      pages += '\n';
    }
  }
  // A job of control codes alone makes no pages and opens no dialog.
  if (!pages.empty()) page_print(name.c_str(), printed.page_length_lines, pages.c_str());
}

}  // namespace vortanex::platform::web
