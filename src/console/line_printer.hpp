#pragma once
// The only route to the printer: the first parallel port's status byte, and a write-only
// channel to LPT1 with its byte and item rules.
#include <cstdint>

#include "console/text.hpp"

namespace vortanex {

// The first parallel port's status byte: the lines the program tells apart, and the status of a
// printer that is ready.
namespace printer_status {
constexpr std::uint8_t no_error = 0x08;   // the error line, active low
constexpr std::uint8_t selected = 0x10;
constexpr std::uint8_t paper_out = 0x20;
// Every bit set but paper out: not busy, no acknowledge, selected, no error.
constexpr std::uint8_t ready = 223;
}  // namespace printer_status

// What became of one byte handed to the printer.
enum class PrinterWriteResult {
  taken,
  not_ready,     // not ready, time-out
  write_fault,
  paper_out,
  no_such_unit,
  refused,       // the request failed without a report from the device
  other_failure,
};

// The platform's side of the printer.
class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  // One read of the status register; never fails.
  virtual std::uint8_t read_status() = 0;
  // Opens the channel for writing in raw mode; false when it cannot be opened.
  virtual bool open_channel() = 0;
  // Hands one byte to the device; returns when it has been taken or has failed.
  virtual PrinterWriteResult write_byte(std::uint8_t byte) = 0;
  virtual void close_channel() = 0;
  // A print queue prints a job only once it is finished, so each printed report is a job of its
  // own: `name_job` names the job that the next byte starts, and `finish_job` ends it. A local
  // printer prints as the bytes arrive and ignores both.
  virtual void name_job(const Text& name) { static_cast<void>(name); }
  virtual PrinterWriteResult finish_job() { return PrinterWriteResult::taken; }
  // The page-length set-up that opens a report: the printer command ESC "C" NUL n (n inches),
  // which a device gets as those four bytes; a port whose printer is set up otherwise (a print
  // queue given text) may leave it out.
  virtual PrinterWriteResult set_page_length(std::uint8_t inches) {
    for (const std::uint8_t byte : {std::uint8_t{27}, std::uint8_t{'C'}, std::uint8_t{0}, inches}) {
      const PrinterWriteResult result = write_byte(byte);
      if (result != PrinterWriteResult::taken) return result;
    }
    return PrinterWriteResult::taken;
  }
};

class LinePrinter {
 public:
  explicit LinePrinter(PrinterPort& port);
  ~LinePrinter();  // closes the channel if open
  LinePrinter(const LinePrinter&) = delete;
  LinePrinter& operator=(const LinePrinter&) = delete;

  std::uint8_t read_status();
  void print_item(const Text& text);
  void end_line();
  // The page-length set-up as four one-byte items (ESC "C" NUL n), sent through the port's own
  // call for it; only the "C" counts towards the column.
  void set_page_length(std::uint8_t inches);
  // One printed report is one job: named before its first byte, finished after its last.
  void begin_job(const Text& name);
  void finish_job();

  bool is_open() const { return is_open_; }
  std::uint8_t column() const { return column_; }

 private:
  void open_if_closed();
  void send(std::uint8_t byte);

  PrinterPort& port_;
  bool is_open_ = false;
  std::uint8_t width_ = 80;
  std::uint8_t column_ = 0;
};

}  // namespace vortanex
