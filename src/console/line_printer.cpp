#include "console/line_printer.hpp"

#include "console/fatal_error.hpp"

namespace vortanex {

namespace {

constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t backspace = 8;

bool is_printable(std::uint8_t byte) { return byte >= 32; }

int fatal_error_code_of(PrinterWriteResult result) {
  switch (result) {
    case PrinterWriteResult::not_ready: return fatal_error::device_timeout;
    case PrinterWriteResult::write_fault: return fatal_error::device_fault;
    case PrinterWriteResult::paper_out: return fatal_error::out_of_paper;
    case PrinterWriteResult::no_such_unit: return fatal_error::device_unavailable;
    case PrinterWriteResult::refused: return fatal_error::device_unavailable;
    case PrinterWriteResult::other_failure: return fatal_error::device_io_error;
    case PrinterWriteResult::taken: break;
  }
  return fatal_error::device_io_error;
}

}  // namespace

LinePrinter::LinePrinter(PrinterPort& port) : port_(port) {}

LinePrinter::~LinePrinter() {
  if (is_open_) port_.close_channel();
}

std::uint8_t LinePrinter::read_status() { return port_.read_status(); }

void LinePrinter::print_item(const Text& text) {
  // An item that would not fit on the rest of a started line begins a new one; an item longer
  // than a whole line is still broken by the byte rule below.
  const std::size_t room = width_ - column_;
  if (column_ != 0 && text.size() > room) end_line();

  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::uint8_t byte = code_at(text, index);
    if (is_printable(byte)) {
      ++column_;
    } else if (byte == carriage_return) {
      column_ = 0;
    } else if (byte == backspace && column_ > 0) {
      --column_;
    }
    send(byte);
    // Printers differ on whether a bare carriage return also feeds the paper; a 10 after every
    // 13 makes them all agree.
    if (byte == carriage_return) send(line_feed);
    if (is_printable(byte) && column_ >= width_) end_line();
  }
}

void LinePrinter::end_line() {
  send(carriage_return);
  send(line_feed);
  column_ = 0;
}

void LinePrinter::set_page_length(std::uint8_t inches) {
  // On a line with one column left the "C" fills it, and the line end falls inside the set-up:
  // byte by byte, then.
  if (column_ + 1 >= width_) {
    for (const std::uint8_t byte : {std::uint8_t{27}, std::uint8_t{'C'}, std::uint8_t{0}, inches}) {
      print_item(text_of_codes({byte}));
    }
    return;
  }
  open_if_closed();
  ++column_;
  const PrinterWriteResult result = port_.set_page_length(inches);
  if (result != PrinterWriteResult::taken) report_fatal_error(fatal_error_code_of(result));
}

void LinePrinter::begin_job(const Text& name) { port_.name_job(name); }

void LinePrinter::finish_job() {
  if (!is_open_) return;
  const PrinterWriteResult result = port_.finish_job();
  if (result != PrinterWriteResult::taken) report_fatal_error(fatal_error_code_of(result));
}

void LinePrinter::open_if_closed() {
  if (is_open_) return;
  if (!port_.open_channel()) report_fatal_error(fatal_error::device_unavailable);
  is_open_ = true;
}

void LinePrinter::send(std::uint8_t byte) {
  open_if_closed();
  const PrinterWriteResult result = port_.write_byte(byte);
  if (result != PrinterWriteResult::taken) report_fatal_error(fatal_error_code_of(result));
}

}  // namespace vortanex
