#include "platform/posix/ipp_port.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "platform/posix/cups_library.hpp"
#include "platform/posix/device_calls.hpp"
#include "platform/posix/print_service.hpp"
#include "platform/posix/signals.hpp"  // the exit actions
#include "platform/shared/lpt1_problem.hpp"

namespace vortanex::platform {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Not selected, and the error line active.
constexpr std::uint8_t off_line_status = printer_status::ready & ~(printer_status::selected | printer_status::no_error);
// Paper out, and the error line active.
constexpr std::uint8_t paper_out_status = (printer_status::ready | printer_status::paper_out) & ~printer_status::no_error;

// A status reading asks the printer over the network: at most this often, so that waiting for
// it costs nothing.
constexpr auto between_status_readings = 1s;
// A status reading gives up soon on a printer that does not answer; one that has answered the
// connect gets a little longer to answer the question.
constexpr auto status_connect_limit = 500ms;
constexpr auto status_answer_limit = 1000ms;
// A reading asked for this long ago and still not come: the printer does not answer, whatever
// it said before.
constexpr auto status_reading_overdue = 2s;
// The first reading of a run may keep the readiness check this long, so that a ready printer
// goes straight to printing as a parallel one does; after it the check goes on without it.
constexpr auto first_reading_grace = 40ms;
constexpr auto connect_slice = 250ms;
// How often a wait inside libcups comes back to look at its deadline.
constexpr double wait_check_interval_s = 0.05;
// A busy printer is asked again after this pause.
constexpr auto busy_retry_pause = 1s;
// An abandoned job is cancelled on a connection of its own within this time; when the run ends
// (a signal included), the end waits for it no longer than that.
constexpr auto cancel_limit = 600ms;
// The print service's own verdict on a job's step is awaited this long past the step's deadline.
constexpr auto verdict_slack = 250ms;

bool names_empty_media(std::string_view reason) {
  if (!reason.starts_with("media-empty")) return false;
  return !reason.ends_with("-report") && !reason.ends_with("-warning");
}

std::string seconds_text(std::chrono::seconds seconds) {
  return std::to_string(seconds.count()) + (seconds.count() == 1 ? " second" : " seconds");
}

// What became of a step of a job, and the reason for standard error when it failed.
struct Outcome {
  PrinterWriteResult result = PrinterWriteResult::taken;
  std::string problem;
};

// A deadline that the key loop's thread may move (by the time the process was stopped) or cut
// short while the print service's thread waits on it.
class SharedDeadline {
 public:
  void set(Clock::time_point deadline) { at_ = deadline.time_since_epoch().count(); }
  void extend(Clock::duration by) { at_ += by.count(); }
  void abort() { aborted_ = true; }
  bool passed() const { return aborted_ || Clock::now().time_since_epoch().count() >= at_; }
  Clock::time_point at() const { return Clock::time_point(Clock::duration(at_.load())); }

 private:
  std::atomic<Clock::rep> at_{Clock::time_point::max().time_since_epoch().count()};
  std::atomic<bool> aborted_{false};
};

// One connection to the printer, with a deadline for whatever it is doing. Used on the print
// service's thread only.
class Connection {
 public:
  explicit Connection(const CupsLibrary& cups) : cups_(cups) {}
  ~Connection() { close(); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // A print queue is reached through its scheduler, a network printer straight. The connect
  // is tried in short slices, so that a deadline cut short is seen between them; one that fails
  // before its slice is up was refused.
  bool open(cups_dest_t* destination, bool is_queue, std::shared_ptr<const SharedDeadline> deadline_of_step) {
    close();
    set_deadline(std::move(deadline_of_step));
    const SharedDeadline& deadline = *deadline_;
    const unsigned flags = is_queue ? CUPS_DEST_FLAGS_NONE : CUPS_DEST_FLAGS_DEVICE;
    while (true) {
      const Clock::time_point slice_start = Clock::now();
      const auto slice = std::min<std::chrono::milliseconds>(
          connect_slice, std::chrono::ceil<std::chrono::milliseconds>(deadline.at() - slice_start));
      if (deadline.passed() || slice.count() <= 0) {
        timed_out_ = true;
        return false;
      }
      http_ = cups_.cupsConnectDest(destination, flags, static_cast<int>(slice.count()), nullptr, resource_,
                                    sizeof resource_, nullptr, nullptr);
      if (http_ != nullptr) break;
      if (Clock::now() - slice_start < slice / 2) return false;
    }
    cups_.httpSetTimeout(http_, wait_check_interval_s, &Connection::on_wait, this);
    return true;
  }

  void close() {
    if (http_ == nullptr) return;
    cups_.httpClose(http_);
    http_ = nullptr;
  }

  // What follows must be done by this deadline; a wait beyond it gives up.
  void set_deadline(std::shared_ptr<const SharedDeadline> deadline) {
    deadline_ = std::move(deadline);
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
    if (!connection.deadline_->passed()) return 1;
    connection.timed_out_ = true;
    return 0;
  }

  const CupsLibrary& cups_;
  http_t* http_ = nullptr;
  char resource_[1024] = {};
  std::shared_ptr<const SharedDeadline> deadline_;
  bool timed_out_ = false;
};

// The printer as the print service's thread sees it: every call into libcups is made here.
class RemotePrinter {
 public:
  // `target` is cups:QUEUE (cups: for the default queue) or the printer's address.
  RemotePrinter(std::string target, DocumentFormat format) : target_(std::move(target)), format_(format) {}
  ~RemotePrinter() {
    if (cups_ == nullptr) return;
    job_.reset();
    if (info_ != nullptr) cups_->cupsFreeDestInfo(info_);
    if (destination_ != nullptr) cups_->cupsFreeDests(1, destination_);
  }
  RemotePrinter(const RemotePrinter&) = delete;
  RemotePrinter& operator=(const RemotePrinter&) = delete;

  // Each step of a job comes with its deadline, which the key loop's thread may move or cut
  // short.
  void begin_step(std::shared_ptr<const SharedDeadline> deadline) {
    deadline_ = std::move(deadline);
    if (job_) job_->set_deadline(deadline_);
  }

  // For LPT1 by the default rule: whether the system has a default print queue. Asked once.
  bool has_default_queue(std::string& problem) { return destination(problem) != nullptr; }

  struct StatusReading {
    std::uint8_t status = unreachable_printer_status;
    std::string problem;
  };

  StatusReading read_status() {
    StatusReading reading;
    cups_dest_t* printer = destination(reading.problem);
    if (printer == nullptr) return reading;
    auto deadline = std::make_shared<SharedDeadline>();
    deadline->set(Clock::now() + status_connect_limit);
    Connection connection(*cups_);
    if (!connection.open(printer, is_queue(), deadline)) {
      reading.problem =
          connection.timed_out() ? "no answer from the printer" : "cannot connect to it (" + last_error() + ")";
      return reading;
    }
    deadline->set(Clock::now() + status_answer_limit);
    const char* uri = printer_uri(printer);
    if (uri == nullptr) {
      reading.problem = "the printer has no address";
      return reading;
    }
    ipp_t* request = cups_->ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    cups_->ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const wanted[] = {"printer-state", "printer-state-reasons", "printer-is-accepting-jobs"};
    cups_->ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, wanted);
    ipp_t* response = cups_->cupsDoRequest(connection.http(), request, connection.resource());
    if (response == nullptr) {
      reading.problem = connection.timed_out() ? "no answer from the printer" : last_error();
      return reading;
    }
    if (cups_->ippGetStatusCode(response) <= IPP_STATUS_OK_CONFLICTING) {
      PrinterState state;
      if (ipp_attribute_t* found = cups_->ippFindAttribute(response, "printer-state", IPP_TAG_ENUM)) {
        state.state = cups_->ippGetInteger(found, 0);
      }
      if (ipp_attribute_t* found = cups_->ippFindAttribute(response, "printer-state-reasons", IPP_TAG_KEYWORD)) {
        for (int index = 0; index < cups_->ippGetCount(found); ++index) {
          const char* reason = cups_->ippGetString(found, index, nullptr);
          if (reason != nullptr) state.reasons.emplace_back(reason);
        }
      }
      if (ipp_attribute_t* found = cups_->ippFindAttribute(response, "printer-is-accepting-jobs", IPP_TAG_BOOLEAN)) {
        state.accepting_jobs = cups_->ippGetBoolean(found, 0) != 0;
      }
      reading.status = status_of_printer(state);
      if (reading.status != printer_status::ready) reading.problem = describe(state);
    } else {
      reading.problem = last_error();
    }
    cups_->ippDelete(response);
    return reading;
  }

  // The job is created at its first byte. A busy printer does not refuse it: its bytes are kept
  // until the job is finished, and the printer is asked again then.
  Outcome start_job(const std::string& name) {
    job_name_ = name;
    kept_.clear();
    failed_.reset();
    return noted(create_job(false));
  }

  // The bytes go out at once, unless a busy printer has the job waiting.
  Outcome send(const std::string& bytes) {
    if (failed_) return *failed_;
    if (!job_ || !job_->is_open()) {
      kept_ += bytes;
      return {};
    }
    return noted(write(bytes));
  }

  // The listing counts as printed only once the printer has answered its document with success.
  Outcome finish() {
    if (failed_) return *failed_;
    return noted(finish_document());
  }

  // A job given up part way is cancelled, so that the printer never prints what it has of it: on
  // a connection of its own, before the job's own is closed, since a printer may take a document
  // cut short by a closed connection as complete. A cancel that finds no answer is kept for
  // another try.
  void abandon() {
    if (job_id_ > 0 && destination_ != nullptr) {
      auto deadline = std::make_shared<SharedDeadline>();
      deadline->set(Clock::now() + cancel_limit);
      Connection cancelling(*cups_);
      if (cancelling.open(destination_, is_queue(), deadline)) {
        const ipp_status_t status = cups_->cupsCancelDestJob(cancelling.http(), destination_, job_id_);
        // Cancelled, or gone already; otherwise the job is tried again when the run ends.
        if (status <= IPP_STATUS_OK_CONFLICTING || status == IPP_STATUS_ERROR_NOT_FOUND ||
            status == IPP_STATUS_ERROR_NOT_POSSIBLE) {
          job_id_ = 0;
        }
      }
    }
    job_.reset();
    kept_.clear();
  }

 private:
  // After a failed step, the job's later steps fail the same way at once.
  Outcome noted(Outcome outcome) {
    if (outcome.result != PrinterWriteResult::taken) failed_ = outcome;
    return outcome;
  }

  Outcome finish_document() {
    Outcome outcome;
    if (!job_ || !job_->is_open()) outcome = create_job(true);
    if (outcome.result == PrinterWriteResult::taken && !kept_.empty()) outcome = write(std::exchange(kept_, {}));
    if (outcome.result != PrinterWriteResult::taken) return outcome;
    // Sends the document's end and waits for the printer's answer.
    ipp_t* response = cups_->cupsGetResponse(job_->http(), job_->resource());
    if (response == nullptr) {
      outcome = job_->timed_out()
                    ? Outcome{PrinterWriteResult::not_ready, "no answer to the document from the printer"}
                    : Outcome{PrinterWriteResult::not_ready, "the connection closed with no answer to the document"};
    } else {
      // A client error is the document refused (not accepting, not allowed, a format it does not
      // take), as when the job is refused; a server error is the printer's own fault.
      const ipp_status_t status = cups_->ippGetStatusCode(response);
      if (status >= IPP_STATUS_ERROR_INTERNAL) {
        outcome = {PrinterWriteResult::write_fault, "the printer failed the document: " + last_error()};
      } else if (status > IPP_STATUS_OK_CONFLICTING) {
        outcome = {PrinterWriteResult::refused, "the printer refused the document: " + last_error()};
      }
      cups_->ippDelete(response);
    }
    if (outcome.result == PrinterWriteResult::taken) {
      job_id_ = 0;  // printed: nothing to cancel
      job_.reset();
    }
    return outcome;
  }

  bool is_queue() const { return std::string_view(target_).starts_with("cups:"); }

  std::string last_error() const {
    const char* text = cups_->cupsLastErrorString();
    return text != nullptr && *text != '\0' ? text : "no answer";
  }

  const char* printer_uri(cups_dest_t* printer) const {
    return cups_->cupsGetOption(is_queue() ? "printer-uri-supported" : "device-uri", printer->num_options,
                                printer->options);
  }

  static std::string describe(const PrinterState& state) {
    if (std::any_of(state.reasons.begin(), state.reasons.end(), names_empty_media)) return "out of paper";
    if (!state.accepting_jobs) return "the printer does not accept jobs";
    if (state.state == IPP_PSTATE_STOPPED) return "the printer is stopped";
    return "the printer is paused";
  }

  // The destination is looked up once it is found and kept: a print queue's look-up asks the
  // scheduler. A look-up that finds nothing is made again at the next reading.
  cups_dest_t* destination(std::string& problem) {
    if (destination_ != nullptr) return destination_;
    if (cups_ == nullptr) {
      cups_ = cups_library(problem);
      if (cups_ == nullptr) return nullptr;
    }
    const std::string_view target = target_;
    if (is_queue()) {
      const std::string queue(target.substr(5));
      destination_ = cups_->cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
      if (destination_ == nullptr) {
        problem = queue.empty() ? "no default print queue is set up" : "no such print queue (" + last_error() + ")";
      } else {
        address_queue_by_name();
      }
    } else {
      destination_ = cups_->cupsGetDestWithURI(nullptr, target_.c_str());
      if (destination_ == nullptr) problem = "not a printer's address";
    }
    return destination_;
  }

  // A queue is asked for through its scheduler by its name: the address the scheduler gives for
  // it names its own host as it calls itself (localhost), and where that is not the scheduler
  // libcups would ask by the printer's device address instead, which the scheduler does not know.
  void address_queue_by_name() {
    const char* server = cups_->cupsServer();
    const char* host = server == nullptr || *server == '/' ? "localhost" : server;
    char uri[1024];
    if (cups_->httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, host, cups_->ippPort(),
                                "/printers/%s", destination_->name) != HTTP_URI_STATUS_OK) {
      return;
    }
    destination_->num_options = cups_->cupsRemoveOption("device-uri", destination_->num_options, &destination_->options);
    destination_->num_options =
        cups_->cupsAddOption("printer-uri-supported", uri, destination_->num_options, &destination_->options);
  }

  // Creates the job and starts its document. When `insist`, a busy printer is asked again every
  // second until the deadline, when it counts as not ready; otherwise it leaves the job waiting.
  Outcome create_job(bool insist) {
    std::string problem;
    cups_dest_t* printer = destination(problem);
    if (printer == nullptr) return {PrinterWriteResult::no_such_unit, problem};
    while (true) {
      job_.emplace(*cups_);
      if (!job_->open(printer, is_queue(), deadline_)) return failure("cannot connect");
      if (info_ == nullptr) info_ = cups_->cupsCopyDestInfo(job_->http(), printer);
      int job_id = 0;
      const ipp_status_t created =
          cups_->cupsCreateDestJob(job_->http(), printer, info_, &job_id, job_name_.c_str(), 0, nullptr);
      if (created == IPP_STATUS_ERROR_BUSY) {
        job_->close();
        if (!insist) return {};
        if (deadline_->passed()) return {PrinterWriteResult::not_ready, "the printer stayed busy"};
        const Clock::time_point retry = std::min(deadline_->at(), Clock::now() + busy_retry_pause);
        while (!deadline_->passed() && Clock::now() < retry) std::this_thread::sleep_for(50ms);
        continue;
      }
      if (created > IPP_STATUS_OK_CONFLICTING || job_id <= 0) return failure("the printer refused the job");
      job_id_ = job_id;
      const char* format = format_ == DocumentFormat::text ? CUPS_FORMAT_TEXT : CUPS_FORMAT_RAW;
      const http_status_t started = cups_->cupsStartDestDocument(job_->http(), printer, info_, job_id,
                                                                 job_name_.c_str(), format, 0, nullptr, 1);
      if (started != HTTP_STATUS_CONTINUE) return failure("the printer refused the document");
      return {};
    }
  }

  Outcome write(const std::string& bytes) {
    const bool sent = cups_->cupsWriteRequestData(job_->http(), bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE &&
                      cups_->httpFlushWrite(job_->http()) >= 0;
    return sent ? Outcome{} : failure("the printer took no more");
  }

  // A failure on the job's connection: one that gave up waiting is a printer that stopped
  // answering; any other is a request refused without a report from the device.
  Outcome failure(const std::string& what) {
    if (job_ && job_->timed_out()) return {PrinterWriteResult::not_ready, what + ": no answer from the printer"};
    return {PrinterWriteResult::refused, what + ": " + last_error()};
  }

  std::string target_;
  DocumentFormat format_;
  const CupsLibrary* cups_ = nullptr;
  std::shared_ptr<const SharedDeadline> deadline_ = std::make_shared<SharedDeadline>();
  cups_dest_t* destination_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
  std::optional<Connection> job_;
  int job_id_ = 0;
  std::string job_name_;
  std::string kept_;
  std::optional<Outcome> failed_;
};

class IppPrinterPort final : public PrinterPort {
 public:
  IppPrinterPort(const Lpt1Settings& settings, std::unique_ptr<PrinterPort> fallback)
      : target_(fallback ? "cups:" : *settings.redirection),
        status_file_(settings.status_file),
        format_(settings.format),
        timeout_(settings.timeout),
        remote_(std::make_shared<RemotePrinter>(target_, settings.format)),
        fallback_(std::move(fallback)) {}
  ~IppPrinterPort() override {
    close_channel();
    // What the print service's thread still holds of the printer goes with its last task.
  }
  IppPrinterPort(const IppPrinterPort&) = delete;
  IppPrinterPort& operator=(const IppPrinterPort&) = delete;

  std::uint8_t read_status() override {
    if (PrinterPort* port = the_fallback(false)) return port->read_status();
    // A status file stands in for the printer's own word, as for a local printer.
    if (status_file_) return read_status_file_noting(*status_file_, device());
    // The first reading of a run (after the default queue's look-up, where that comes first) is
    // given a moment, all told.
    const Clock::time_point grace_end = Clock::now() + first_reading_grace;
    if (fallback_ && !default_known_) {
      service().wait_briefly(default_lookup_->ticket, first_reading_grace);
      if (PrinterPort* port = the_fallback(false)) return port->read_status();
      if (!default_known_) return unreachable_printer_status;
    }
    take_status_reading();
    const Clock::time_point now = Clock::now();
    if (!reading_ && (!last_reading_ || now - *last_reading_ >= between_status_readings)) {
      auto reading = std::make_shared<RemotePrinter::StatusReading>();
      reading_ = Pending<RemotePrinter::StatusReading>{
          service().ask([remote = remote_, reading] { *reading = remote->read_status(); }), reading, now};
      if (!last_reading_) {
        service().wait_briefly(reading_->ticket, std::max(grace_end - Clock::now(), Clock::duration::zero()));
        take_status_reading();
      }
    }
    if (reading_ && now - reading_->asked >= status_reading_overdue) {
      note_lpt1_problem(device(), "no answer from the printer");
      return unreachable_printer_status;
    }
    return last_status_;
  }

  // Nothing is opened until a job starts: a spooled printer gets a connection per job.
  bool open_channel() override {
    if (PrinterPort* port = the_fallback(true)) return port->open_channel();
    if (close_at_exit_ == 0) close_at_exit_ = add_exit_action([this] { abandon_job(true); });
    return true;
  }

  void name_job(const Text& name) override {
    if (PrinterPort* port = the_fallback(false)) port->name_job(name);
    next_job_name_ = name;
  }

  // The job's steps are handed to the print service's thread as they come, without waiting for
  // them: what the printer has not yet answered is looked at with each byte, and awaited when
  // the job is finished. A printer that lets the printer time-out pass without finishing a step
  // has stopped answering.
  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (PrinterPort* port = the_fallback(true)) return port->write_byte(byte);
    if (!in_job_) begin_job();
    unsent_.push_back(static_cast<char>(byte));
    if (byte == '\n') send_unsent();
    return verdict_so_far();
  }

  // In the text format the queue sets the page length: the set-up is left out.
  PrinterWriteResult set_page_length(std::uint8_t inches) override {
    if (PrinterPort* port = the_fallback(true)) return port->set_page_length(inches);
    if (format_ == DocumentFormat::text) return PrinterWriteResult::taken;
    return PrinterPort::set_page_length(inches);
  }

  PrinterWriteResult finish_job() override {
    if (PrinterPort* port = the_fallback(true)) return port->finish_job();
    if (!in_job_) return PrinterWriteResult::taken;
    send_unsent();
    post([](RemotePrinter& remote) { return remote.finish(); });
    while (!steps_.empty()) {
      Clock::time_point give_up = last_progress_ + timeout_ + verdict_slack;
      service().wait_for(steps_.front().ticket, give_up, [this](Clock::duration stopped) {
        job_deadline_->extend(stopped);
        last_progress_ += stopped;
      });
      const PrinterWriteResult result = verdict_so_far();
      if (result != PrinterWriteResult::taken) return result;
    }
    in_job_ = false;
    return PrinterWriteResult::taken;
  }

  void close_channel() override {
    if (default_lookup_) {
      if (PrinterPort* port = the_fallback(false)) port->close_channel();
    }
    abandon_job(true);
    if (close_at_exit_ != 0) remove_exit_action(close_at_exit_);
    close_at_exit_ = 0;
  }

 private:
  template <typename Result>
  struct Pending {
    PrintService::Ticket ticket;
    std::shared_ptr<Result> result;
    Clock::time_point asked;
  };

  // The device as the line on standard error names it.
  std::string device() const { return fallback_ ? "the default print queue" : target_; }

  PrintService& service() {
    if (!service_) service_ = std::make_unique<PrintService>();
    return *service_;
  }

  // LPT1 by the default rule, while the system has no default print queue: the local device.
  // Until the look-up has answered, a use that needs the answer waits for it as for a job's step.
  PrinterPort* the_fallback(bool need_answer) {
    if (!fallback_) return nullptr;
    if (!default_lookup_) ask_for_default_queue();
    if (!default_known_) {
      if (service().done(default_lookup_->ticket)) {
        default_known_ = true;
      } else if (need_answer) {
        Clock::time_point deadline = Clock::now() + timeout_;
        default_known_ = service().wait_for(default_lookup_->ticket, deadline);
      }
      if (default_known_ && !default_lookup_->result->found) {
        note_lpt1_problem("the default print queue", default_lookup_->result->problem);
      }
    }
    if (!default_known_) return nullptr;
    return default_lookup_->result->found ? nullptr : fallback_.get();
  }

  struct DefaultQueue {
    bool found = false;
    std::string problem;
  };

  void ask_for_default_queue() {
    auto answer = std::make_shared<DefaultQueue>();
    default_lookup_ = Pending<DefaultQueue>{
        service().ask([remote = remote_, answer] { answer->found = remote->has_default_queue(answer->problem); }),
        answer, Clock::now()};
  }

  void take_status_reading() {
    if (!reading_ || !service().done(reading_->ticket)) return;
    last_status_ = reading_->result->status;
    last_reading_ = Clock::now();
    if (last_status_ == printer_status::ready) {
      clear_lpt1_problem();
    } else {
      note_lpt1_problem(device(), reading_->result->problem);
    }
    reading_.reset();
  }

  void begin_job() {
    in_job_ = true;
    job_deadline_ = std::make_shared<SharedDeadline>();
    last_progress_ = Clock::now();
    const std::string name = next_job_name_;
    post([name](RemotePrinter& remote) { return remote.start_job(name); });
  }

  void send_unsent() {
    if (unsent_.empty()) return;
    post([bytes = std::exchange(unsent_, {})](RemotePrinter& remote) { return remote.send(bytes); });
  }

  // Hands one step of the job to the print service's thread; each step may take the printer
  // time-out from its start there.
  void post(std::function<Outcome(RemotePrinter&)> work) {
    auto outcome = std::make_shared<Outcome>();
    const PrintService::Ticket ticket = service().ask(
        [remote = remote_, deadline = job_deadline_, timeout = timeout_, outcome, work = std::move(work)] {
          deadline->set(Clock::now() + timeout);
          remote->begin_step(deadline);
          *outcome = work(*remote);
        });
    steps_.push_back({ticket, outcome, Clock::now()});
  }

  // The steps the printer has answered: the first failure among them, or a printer that has
  // answered none for longer than the printer time-out; taken otherwise.
  PrinterWriteResult verdict_so_far() {
    while (!steps_.empty() && service().done(steps_.front().ticket)) {
      const Outcome outcome = *steps_.front().result;
      steps_.pop_front();
      last_progress_ = Clock::now();
      if (outcome.result != PrinterWriteResult::taken) return fail(outcome);
    }
    if (!steps_.empty() && Clock::now() >= last_progress_ + timeout_ + verdict_slack) {
      return fail({PrinterWriteResult::not_ready, "no answer from the printer within " + seconds_text(timeout_)});
    }
    return PrinterWriteResult::taken;
  }

  PrinterWriteResult fail(const Outcome& outcome) {
    note_lpt1_problem(device(), outcome.problem);
    abandon_job(false);
    return outcome.result;
  }

  // Cancels a job left part way (on the print service's thread). When the run is ending, that is
  // waited for a little.
  void abandon_job(bool run_ending) {
    if (in_job_) {
      in_job_ = false;
      unsent_.clear();
      steps_.clear();
      job_deadline_->abort();
      abandoning_ = service().ask([remote = remote_] { remote->abandon(); });
    } else if (run_ending && abandoning_ != 0) {
      // Once more, for a cancel that found no answer then (a link that has come back since).
      abandoning_ = service().ask([remote = remote_] { remote->abandon(); });
    }
    if (run_ending && abandoning_ != 0) service().wait_briefly(abandoning_, cancel_limit + verdict_slack);
  }

  std::string target_;
  std::optional<std::string> status_file_;
  DocumentFormat format_;
  std::chrono::seconds timeout_;
  std::shared_ptr<RemotePrinter> remote_;
  std::unique_ptr<PrinterPort> fallback_;
  // Started at the first use, so that a run that never prints starts no thread.
  std::unique_ptr<PrintService> service_;
  std::optional<Pending<DefaultQueue>> default_lookup_;
  bool default_known_ = false;
  std::optional<Pending<RemotePrinter::StatusReading>> reading_;
  std::optional<Clock::time_point> last_reading_;
  std::uint8_t last_status_ = unreachable_printer_status;
  Text next_job_name_ = "Vortanex";
  bool in_job_ = false;
  std::string unsent_;
  std::shared_ptr<SharedDeadline> job_deadline_;
  std::deque<Pending<Outcome>> steps_;
  Clock::time_point last_progress_;
  PrintService::Ticket abandoning_ = 0;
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
  return std::make_unique<IppPrinterPort>(settings, nullptr);
}

std::unique_ptr<PrinterPort> make_default_queue_port(const Lpt1Settings& settings,
                                                     std::unique_ptr<PrinterPort> without_queue) {
  return std::make_unique<IppPrinterPort>(settings, std::move(without_queue));
}

}  // namespace vortanex::platform

