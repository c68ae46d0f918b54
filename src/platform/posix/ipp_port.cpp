#include "platform/posix/ipp_port.hpp"

#include <cups/cups.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/posix/pause.hpp"
#include "platform/posix/signals.hpp"

namespace vortanex::platform {
namespace {

// libcups is opened when a print queue or network printer is first asked for, not when the
// program starts: it brings some thirty libraries with it, and the first screen needs none of
// them. Its functions keep their names here and are looked up when called.
namespace libcups {

void* library() {
  static void* const handle = dlopen("libcups.so.2", RTLD_NOW | RTLD_LOCAL);
  return handle;
}

#define VORTANEX_FROM_LIBCUPS(name)                                                      \
  template <typename... Arguments>                                                       \
  auto name(Arguments... arguments) {                                                    \
    return reinterpret_cast<decltype(&::name)>(dlsym(library(), #name))(arguments...); \
  }
VORTANEX_FROM_LIBCUPS(cupsConnectDest)
VORTANEX_FROM_LIBCUPS(cupsCopyDestInfo)
VORTANEX_FROM_LIBCUPS(cupsCreateDestJob)
VORTANEX_FROM_LIBCUPS(cupsDoRequest)
VORTANEX_FROM_LIBCUPS(cupsFinishDestDocument)
VORTANEX_FROM_LIBCUPS(cupsFreeDestInfo)
VORTANEX_FROM_LIBCUPS(cupsFreeDests)
VORTANEX_FROM_LIBCUPS(cupsGetDestWithURI)
VORTANEX_FROM_LIBCUPS(cupsGetNamedDest)
VORTANEX_FROM_LIBCUPS(cupsGetOption)
VORTANEX_FROM_LIBCUPS(cupsStartDestDocument)
VORTANEX_FROM_LIBCUPS(cupsWriteRequestData)
VORTANEX_FROM_LIBCUPS(httpClose)
VORTANEX_FROM_LIBCUPS(httpFlushWrite)
VORTANEX_FROM_LIBCUPS(httpSetTimeout)
VORTANEX_FROM_LIBCUPS(ippAddString)
VORTANEX_FROM_LIBCUPS(ippAddStrings)
VORTANEX_FROM_LIBCUPS(ippDelete)
VORTANEX_FROM_LIBCUPS(ippFindAttribute)
VORTANEX_FROM_LIBCUPS(ippGetBoolean)
VORTANEX_FROM_LIBCUPS(ippGetCount)
VORTANEX_FROM_LIBCUPS(ippGetInteger)
VORTANEX_FROM_LIBCUPS(ippGetStatusCode)
VORTANEX_FROM_LIBCUPS(ippGetString)
VORTANEX_FROM_LIBCUPS(ippNewRequest)
#undef VORTANEX_FROM_LIBCUPS

}  // namespace libcups

using Clock = std::chrono::steady_clock;

// Not selected, and the error line active.
constexpr std::uint8_t off_line_status = printer_status::ready & ~(printer_status::selected | printer_status::no_error);
// Paper out, and the error line active.
constexpr std::uint8_t paper_out_status = (printer_status::ready | printer_status::paper_out) & ~printer_status::no_error;

// A status reading asks the printer over the network: at most this often, so that waiting for
// it costs nothing.
constexpr auto between_status_readings = std::chrono::seconds(1);
// A status reading gives up soon on a printer that does not answer, so that the warning screen
// answers Q at once; one that has answered the connect gets a little longer to answer the
// question.
constexpr auto status_connect_limit = std::chrono::milliseconds(500);
constexpr auto status_answer_limit = std::chrono::milliseconds(1000);
constexpr auto connect_slice = std::chrono::milliseconds(250);
// How often a wait inside libcups comes back to act on a termination signal.
constexpr double signal_check_interval_s = 0.25;
// A busy printer is asked again after this pause.
constexpr auto busy_retry_pause = std::chrono::seconds(1);

constexpr char page_length_bytes[] = {27, 67, 0};  // ESC "C" NUL, then the length n
constexpr std::string_view page_length_command(page_length_bytes, sizeof page_length_bytes);

bool names_empty_media(std::string_view reason) {
  if (!reason.starts_with("media-empty")) return false;
  return !reason.ends_with("-report") && !reason.ends_with("-warning");
}

// One connection to the printer, with a deadline for whatever it is doing.
class Connection {
 public:
  Connection() = default;
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A print queue is reached through its scheduler, a network printer straight. The connect
  // is tried in short slices, so that a termination signal is acted on between them; one that
  // fails before its slice is up was refused.
  bool open(cups_dest_t* destination, bool is_queue, Clock::time_point deadline) {
    close();
    set_deadline(deadline);
    const unsigned flags = is_queue ? CUPS_DEST_FLAGS_NONE : CUPS_DEST_FLAGS_DEVICE;
    while (true) {
      end_if_termination_pending();
      const Clock::time_point slice_start = Clock::now();
      const auto slice =
          std::min(connect_slice, std::chrono::ceil<std::chrono::milliseconds>(deadline - slice_start));
      if (slice.count() <= 0) {
        timed_out_ = true;
        return false;
      }
      http_ = libcups::cupsConnectDest(destination, flags, static_cast<int>(slice.count()), nullptr, resource_,
                                       sizeof resource_, nullptr, nullptr);
      if (http_ != nullptr) break;
      if (Clock::now() - slice_start < slice / 2) return false;
    }
    libcups::httpSetTimeout(http_, signal_check_interval_s, &Connection::on_wait, this);
    return true;
  }

  void close() {
    if (http_ == nullptr) return;
    libcups::httpClose(http_);
    http_ = nullptr;
  }

  // What follows must be done by `deadline`; a wait beyond it gives up.
  void set_deadline(Clock::time_point deadline) {
    deadline_ = deadline;
    timed_out_ = false;
  }

  http_t* http() const { return http_; }
  const char* resource() const { return resource_; }
  bool is_open() const { return http_ != nullptr; }
  // The last wait gave up at the deadline (the printer stopped answering).
  bool timed_out() const { return timed_out_; }

 private:
  static int on_wait(http_t*, void* self) {
    auto& connection = *static_cast<Connection*>(self);
    end_if_termination_pending();
    if (Clock::now() < connection.deadline_) return 1;
    connection.timed_out_ = true;
    return 0;
  }

  http_t* http_ = nullptr;
  char resource_[1024] = {};
  Clock::time_point deadline_ = Clock::time_point::max();
  bool timed_out_ = false;
};

class IppPrinterPort final : public PrinterPort {
 public:
  explicit IppPrinterPort(const Lpt1Settings& settings)
      : target_(*settings.redirection),
        status_file_(settings.status_file),
        format_(settings.format),
        timeout_(settings.timeout) {}
  ~IppPrinterPort() override {
    close_channel();
    if (info_ != nullptr) libcups::cupsFreeDestInfo(info_);
    if (destination_ != nullptr) libcups::cupsFreeDests(1, destination_);
  }
  IppPrinterPort(const IppPrinterPort&) = delete;
  IppPrinterPort& operator=(const IppPrinterPort&) = delete;

  std::uint8_t read_status() override {
    const Clock::time_point now = Clock::now();
    if (last_reading_ && now - *last_reading_ < between_status_readings) return last_status_;
    last_status_ = read_printer_status();
    last_reading_ = Clock::now();
    return last_status_;
  }

  // Nothing is opened until a job starts: a spooled printer gets a connection per job.
  bool open_channel() override {
    if (close_at_exit_ == 0) close_at_exit_ = add_exit_action([this] { close_channel(); });
    return true;
  }

  void name_job(const Text& name) override { next_job_name_ = name; }

  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (!in_job_) {
      const PrinterWriteResult started = start_job();
      if (started != PrinterWriteResult::taken) return started;
    }
    if (leaves_out(byte)) return PrinterWriteResult::taken;
    unsent_.push_back(static_cast<char>(byte));
    if (byte != '\n' || !job_.is_open()) return PrinterWriteResult::taken;
    return send_unsent();
  }

  PrinterWriteResult finish_job() override {
    if (!in_job_) return PrinterWriteResult::taken;
    in_job_ = false;
    unsent_.append(held_command_);
    held_command_.clear();
    PrinterWriteResult result = PrinterWriteResult::taken;
    if (!job_.is_open()) result = create_job(busy_since_ + timeout_);
    if (result == PrinterWriteResult::taken) result = send_unsent();
    if (result == PrinterWriteResult::taken) {
      job_.set_deadline(Clock::now() + timeout_);
      const ipp_status_t status = libcups::cupsFinishDestDocument(job_.http(), destination_, info_);
      result = result_of_status(status);
    }
    end_job();
    return result;
  }

  void close_channel() override {
    // A job cut short is dropped by the printer when its connection closes.
    in_job_ = false;
    end_job();
    if (close_at_exit_ != 0) remove_exit_action(close_at_exit_);
    close_at_exit_ = 0;
  }

 private:
  bool is_queue() const { return std::string_view(target_).starts_with("cups:"); }

  // The destination is looked up once and kept: a print queue's lookup asks the scheduler.
  cups_dest_t* destination() {
    if (destination_ != nullptr) return destination_;
    if (libcups::library() == nullptr) return nullptr;  // no such unit without libcups
    const std::string_view target = target_;
    if (is_queue()) {
      const std::string queue(target.substr(5));
      destination_ = libcups::cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
    } else {
      destination_ = libcups::cupsGetDestWithURI(nullptr, target_.c_str());
    }
    return destination_;
  }

  std::uint8_t read_printer_status() {
    // A status file stands in for the printer's own word, as for a local printer.
    if (status_file_) return read_status_file(*status_file_);
    cups_dest_t* printer = destination();
    if (printer == nullptr) return unreachable_printer_status;
    Connection connection;
    if (!connection.open(printer, is_queue(), Clock::now() + status_connect_limit)) {
      return unreachable_printer_status;
    }
    connection.set_deadline(Clock::now() + status_answer_limit);
    const char* uri = libcups::cupsGetOption(is_queue() ? "printer-uri-supported" : "device-uri",
                                             printer->num_options, printer->options);
    if (uri == nullptr) return unreachable_printer_status;

    ipp_t* request = libcups::ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    libcups::ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-reasons",
                                         "printer-is-accepting-jobs"};
    libcups::ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr,
                           wanted);
    ipp_t* response = libcups::cupsDoRequest(connection.http(), request, connection.resource());
    if (response == nullptr) return unreachable_printer_status;
    std::uint8_t status = unreachable_printer_status;
    if (libcups::ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
      PrinterState state;
      if (ipp_attribute_t* found = libcups::ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
        state.state = libcups::ippGetInteger(found, 0);
      }
      if (ipp_attribute_t* found = libcups::ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int index = 0; index < libcups::ippGetCount(found); ++index) {
          state.reasons.emplace_back(libcups::ippGetString(found, index, nullptr));
        }
      }
      if (ipp_attribute_t* found =
              libcups::ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
        state.accepting_jobs = libcups::ippGetBoolean(found, 0) != 0;
      }
      status = status_of_printer(state);
    }
    libcups::ippDelete(response);
    return status;
  }

  // The job starts at its first byte. A busy printer does not refuse it: its bytes are kept
  // until the job is finished, and the printer is asked again then.
  PrinterWriteResult start_job() {
    in_job_ = true;
    bytes_in_job_ = 0;
    unsent_.clear();
    held_command_.clear();
    busy_since_ = Clock::now();
    const PrinterWriteResult result = create_job(std::nullopt);
    if (result != PrinterWriteResult::taken) in_job_ = false;
    return result;
  }

  // Creates the job and starts its document. Without a deadline a busy printer leaves the job
  // waiting (taken); with one, it is asked again every second until the deadline, when it counts
  // as not ready.
  PrinterWriteResult create_job(std::optional<Clock::time_point> busy_deadline) {
    cups_dest_t* printer = destination();
    if (printer == nullptr) return PrinterWriteResult::no_such_unit;
    while (true) {
      if (!job_.open(printer, is_queue(), Clock::now() + timeout_)) {
        return failure(PrinterWriteResult::refused);
      }
      if (info_ == nullptr) info_ = libcups::cupsCopyDestInfo(job_.http(), printer);
      int job_id = 0;
      const ipp_status_t created =
          libcups::cupsCreateDestJob(job_.http(), printer, info_, &job_id, next_job_name_.c_str(), 0, nullptr);
      if (created == IPP_STATUS_ERROR_BUSY) {
        job_.close();
        if (!busy_deadline) return PrinterWriteResult::taken;
        if (Clock::now() >= *busy_deadline) return PrinterWriteResult::not_ready;
        pause_until(std::min(*busy_deadline, Clock::now() + busy_retry_pause));
        continue;
      }
      if (created > IPP_STATUS_OK_CONFLICTING) return result_of_status(created);
      const char* format = format_ == DocumentFormat::text ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW;
      const http_status_t started = libcups::cupsStartDestDocument(
          job_.http(), printer, info_, job_id, next_job_name_.c_str(), format, 0, nullptr, 1);
      if (started != HTTP_STATUS_CONTINUE) return failure(PrinterWriteResult::refused);
      return PrinterWriteResult::taken;
    }
  }

  // In the text format the page-length command that opens a job is held back byte by byte, and
  // dropped once it is whole; anything else sends what was held.
  bool leaves_out(std::uint8_t byte) {
    const std::size_t position = bytes_in_job_++;
    if (format_ != DocumentFormat::text || position > page_length_command.size()) return false;
    if (position == page_length_command.size() && held_command_.size() == position) {
      held_command_.clear();
      return true;
    }
    if (held_command_.size() == position && static_cast<char>(byte) == page_length_command[position]) {
      held_command_.push_back(static_cast<char>(byte));
      return true;
    }
    unsent_.append(held_command_);
    held_command_.clear();
    return false;
  }

  PrinterWriteResult send_unsent() {
    if (unsent_.empty()) return PrinterWriteResult::taken;
    job_.set_deadline(Clock::now() + timeout_);
    const bool sent =
        libcups::cupsWriteRequestData(job_.http(), unsent_.data(), unsent_.size()) == HTTP_STATUS_CONTINUE &&
        libcups::httpFlushWrite(job_.http()) >= 0;
    unsent_.clear();
    return sent ? PrinterWriteResult::taken : failure(PrinterWriteResult::refused);
  }

  // A failure on the job's connection: one that gave up waiting is a printer that stopped
  // answering.
  PrinterWriteResult failure(PrinterWriteResult otherwise) {
    return job_.timed_out() ? PrinterWriteResult::not_ready : otherwise;
  }

  // Anything but success is a refusal (not accepting, not authorised, a document it will not
  // take) or a printer gone, unless the printer stopped answering.
  PrinterWriteResult result_of_status(ipp_status_t status) {
    if (status <= IPP_STATUS_OK_CONFLICTING) return PrinterWriteResult::taken;
    return failure(PrinterWriteResult::refused);
  }

  void end_job() {
    job_.close();
    unsent_.clear();
    held_command_.clear();
  }

  std::string target_;
  std::optional<std::string> status_file_;
  DocumentFormat format_;
  std::chrono::seconds timeout_;
  cups_dest_t* destination_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  Connection job_;
  Text next_job_name_ = "Vortanex";
  bool in_job_ = false;
  std::size_t bytes_in_job_ = 0;
  std::string unsent_;
  std::string held_command_;
  Clock::time_point busy_since_;
  std::optional<Clock::time_point> last_reading_;
  std::uint8_t last_status_ = unreachable_printer_status;
  ExitActionHandle close_at_exit_ = 0;
};

}  // namespace

std::uint8_t status_of_printer(const PrinterState& printer) {
  if (std::any_of(printer.reasons.begin(), printer.reasons.end(), names_empty_media)) {
    return paper_out_status;
  }
  const bool paused = std::find(printer.reasons.begin(), printer.reasons.end(), "paused") !=
                      printer.reasons.end();
  const bool working = printer.state == IPP_PSTATE_IDLE || printer.state == IPP_PSTATE_PROCESSING;
  if (!working || paused || !printer.accepting_jobs) return off_line_status;
  return printer_status::ready;
}

std::unique_ptr<PrinterPort> make_ipp_port(const Lpt1Settings& settings) {
  return std::make_unique<IppPrinterPort>(settings);
}

}  // namespace vortanex::platform
