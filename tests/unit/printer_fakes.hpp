#pragma once
// A printer port for tests: a scripted status register, and a channel that records every byte
// and can be made to fail at its open or at any byte.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "console/line_printer.hpp"

namespace vortanex::testing {

class ScriptedPrinterPort : public PrinterPort {
 public:
  // Each read takes the next scripted status; the last one keeps being read.
  void script_statuses(std::deque<std::uint8_t> statuses) { statuses_ = std::move(statuses); }
  void set_status(std::uint8_t status) { statuses_ = {status}; }

  // The write of byte number `index` (counting from 0 over the run) fails with `result`.
  void fail_at_byte(std::size_t index, PrinterWriteResult result) {
    failing_byte_ = index;
    failure_ = result;
  }

  std::uint8_t read_status() override {
    ++status_reads;
    const std::uint8_t status = statuses_.front();
    if (statuses_.size() > 1) statuses_.pop_front();
    return status;
  }
  bool open_channel() override {
    ++opens;
    if (open_fails) return false;
    open = true;
    return true;
  }
  PrinterWriteResult write_byte(std::uint8_t byte) override {
    ++write_attempts;
    if (on_write) on_write(byte);
    if (!open) return PrinterWriteResult::refused;
    if (failing_byte_ && bytes.size() == *failing_byte_) return failure_;
    bytes.push_back(static_cast<char>(byte));
    return PrinterWriteResult::taken;
  }
  void close_channel() override {
    ++closes;
    open = false;
  }
  void name_job(const Text& name) override { next_job_name = name; }
  PrinterWriteResult finish_job() override {
    finished_jobs.push_back({next_job_name, bytes.size()});
    return finish_result;
  }

  // A finished job: its name, and how many bytes the printer had taken when it was finished.
  struct FinishedJob {
    Text name;
    std::size_t bytes_taken;
    friend bool operator==(const FinishedJob&, const FinishedJob&) = default;
  };
  Text next_job_name;
  std::vector<FinishedJob> finished_jobs;
  PrinterWriteResult finish_result = PrinterWriteResult::taken;  // what finishing a job gives

  bool open_fails = false;
  bool open = false;
  std::string bytes;  // everything the printer has taken, in order
  int opens = 0;
  int closes = 0;
  int status_reads = 0;
  int write_attempts = 0;
  std::function<void(std::uint8_t)> on_write;  // called as each byte is handed over

 private:
  std::deque<std::uint8_t> statuses_{223};
  std::optional<std::size_t> failing_byte_;
  PrinterWriteResult failure_ = PrinterWriteResult::taken;
};

}  // namespace vortanex::testing
