#include "platform/shared/lpt1_port.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <utility>

#include "platform/posix/device_calls.hpp"
#include "platform/posix/file_port.hpp"
#include "platform/posix/ipp_port.hpp"
#include "platform/posix/pause.hpp"
#include "platform/posix/posix_calls.hpp"
#include "platform/posix/signals.hpp"
#include "platform/shared/print_service_setting.hpp"
#include "platform/shared/lpt1_problem.hpp"
#if VORTANEX_LINUX_PARALLEL_PORT
#include <linux/lp.h>
#include <linux/major.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/sysmacros.h>
#endif

namespace vortanex::platform {

namespace {

constexpr const char* first_parallel_printer = "/dev/lp0";
constexpr const char* first_parallel_port = "/dev/parport0";

// What the status register of a port with nothing on it reads: every line floating high.
constexpr std::uint8_t empty_bus_status = 255;
// A redirected LPT1 has no status register of its own; it always counts as ready.
constexpr std::uint8_t redirected_status = printer_status::ready;

// A device that cannot say when it will take a byte (the lp driver has no poll) is asked again
// after this pause.
constexpr int device_retry_pause_ms = 20;

// Opens a path, trying again when a signal that does not end the run interrupts the open.
int open_retrying(DeviceCalls& calls, const char* path, int flags) {
  while (true) {
    const int fd = calls.open(path, flags);
    if (fd >= 0 || errno != EINTR) return fd;
    end_if_termination_pending();
  }
}

// The first byte of the file, or the errno of why there is none (0 for an empty file).
std::uint8_t read_first_byte(const std::string& path, int& error) {
  error = 0;
  // Non-blocking, so that a FIFO without a writer reads as an empty file instead of hanging.
  const int fd = open_retrying(system_device_calls(), path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return empty_bus_status;
  }
  unsigned char byte = empty_bus_status;
  const ssize_t count = ::read(fd, &byte, 1);
  if (count < 0 && errno != EAGAIN) error = errno;
  ::close(fd);
  return count == 1 ? byte : empty_bus_status;
}

}  // namespace

std::uint8_t read_status_file_noting(const std::string& path, std::string_view device) {
  int error = 0;
  const std::uint8_t status = read_first_byte(path, error);
  if (error != 0) note_lpt1_problem(device, "its status file " + path + ": " + std::strerror(error));
  return status;
}

void say_lpt1_problem_when_a_signal_ends() {
  add_exit_action([] {
    const std::string line = lpt1_problem_line();
    if (line.empty()) return;
    // Standard error may be a terminal whose output is stopped: the line goes only if there is
    // room for it, so that it never holds up the end of the run.
    pollfd error_output{STDERR_FILENO, POLLOUT, 0};
    if (::poll(&error_output, 1, 100) != 1 || (error_output.revents & POLLOUT) == 0) return;
    [[maybe_unused]] const ssize_t written = write_without_broken_pipe_signal(STDERR_FILENO, line.data(), line.size());
  });
}

namespace {

// Why the first parallel port cannot be read: a missing printer device is named by the path
// users know, /dev/lp0.
void note_parallel_port_problem(int error) {
  struct stat printer {};
  if (::stat(first_parallel_printer, &printer) != 0) {
    note_lpt1_problem(first_parallel_printer, std::strerror(errno));
  } else {
    note_lpt1_problem(first_parallel_printer, std::string("its status register ") + first_parallel_port + ": " +
                                                  std::strerror(error));
  }
}

std::uint8_t status_from_parallel_port() {
#if VORTANEX_LINUX_PARALLEL_PORT
  const int fd = open_retrying(system_device_calls(), first_parallel_port, O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    note_parallel_port_problem(errno);
    return empty_bus_status;
  }
  unsigned char status = empty_bus_status;
  if (::ioctl(fd, PPCLAIM) == 0) {
    if (::ioctl(fd, PPRSTATUS, &status) != 0) {
      note_parallel_port_problem(errno);
      status = empty_bus_status;
    }
    ::ioctl(fd, PPRELEASE);
  } else {
    note_parallel_port_problem(errno);
  }
  ::close(fd);
  return status;
#else
  note_parallel_port_problem(ENOTSUP);
  return empty_bus_status;
#endif
}

// Whether the machine has a first parallel port, by its device files.
bool has_parallel_port() {
  return ::access(first_parallel_port, F_OK) == 0 || ::access(first_parallel_printer, F_OK) == 0;
}

constexpr std::string_view file_prefix = "file:";
constexpr std::string_view pdf_prefix = "pdf:";

using Clock = std::chrono::steady_clock;

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

class DevicePrinterPort final : public PrinterPort {
 public:
  DevicePrinterPort(const Lpt1Settings& settings, DeviceCalls& calls)
      : redirection_(settings.redirection),
        path_(settings.redirection.value_or(first_parallel_printer)),
        status_file_(settings.status_file),
        timeout_(settings.timeout),
        calls_(calls) {}
  ~DevicePrinterPort() override { close_channel(); }
  DevicePrinterPort(const DevicePrinterPort&) = delete;
  DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

  std::uint8_t read_status() override {
    if (status_file_) return read_status_file_noting(*status_file_, path_);
    if (redirection_) return redirected_status;
    return status_from_parallel_port();
  }

  bool open_channel() override {
    if (fd_ >= 0) return true;
    // Non-blocking: a serial line must not wait for a carrier at the open, the lp driver must
    // not refuse the open over a status that the first write reports more exactly, and a write
    // that the device cannot take waits in poll(), where a signal or the time-out ends it.
    const int fd = open_retrying(calls_, path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      note_lpt1_problem(path_, std::strerror(errno));
      return false;
    }
    struct stat device {};
    if (calls_.fstat(fd, &device) != 0) {
      note_lpt1_problem(path_, std::strerror(errno));
      calls_.close(fd);
      return false;
    }
    if (!S_ISCHR(device.st_mode)) {
      note_lpt1_problem(path_, not_a_device_reason(device.st_mode));
      calls_.close(fd);
      return false;
    }
    if (!take_terminal(fd)) {
      calls_.close(fd);
      return false;
    }
    clear_lpt1_problem();
    fd_ = fd;
#if VORTANEX_LINUX_PARALLEL_PORT
    is_lp_device_ = ::major(device.st_rdev) == LP_MAJOR;
#endif
    // Paper out and off-line then come back from the write as errors instead of the driver
    // waiting for ever.
    if (is_lp_device_) calls_.lp_abort_on_error(fd_);
    close_at_exit_ = add_exit_action([this] {
      abandon_output_ = true;
      close_channel();
    });
    return true;
  }

  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (fd_ < 0) return PrinterWriteResult::refused;
    const unsigned char buffer = byte;
    Clock::time_point deadline = Clock::now() + timeout_;
    bool device_said_ready = false;
    while (true) {
      const ssize_t count = calls_.write(fd_, &buffer, 1);
      if (count == 1) return PrinterWriteResult::taken;
      if (count == 0) {
        note_lpt1_problem(path_, "the device took nothing and gave no reason");
        return PrinterWriteResult::refused;
      }
      const int error = errno;
      if (error == EINTR) {
        // Interrupted before the byte was taken: unless the signal ends the run, try again, so
        // that no byte is lost and none is sent twice.
        deadline += act_on_job_control();
        continue;
      }
      if (error != EAGAIN && error != EWOULDBLOCK) {
        note_lpt1_problem(path_, std::strerror(error));
        return result_of_write_error(error);
      }
      // A stop while the printer takes nothing: the time stopped is not the printer's.
      deadline += act_on_job_control();
      if (Clock::now() >= deadline) {
        abandon_output_ = true;
        note_lpt1_problem(path_, "the printer took no byte for " + std::to_string(timeout_.count()) +
                                     " s (VORTANEX_LPT1_TIMEOUT)");
        return PrinterWriteResult::not_ready;
      }
      if (device_said_ready) {
        // It said it would take the byte and then did not: it cannot be waited on.
        pause_until(std::min(deadline, pause_end()));
      } else {
        device_said_ready = wait_until_writable(deadline);
      }
    }
  }

  void close_channel() override {
    if (fd_ < 0) return;
    remove_exit_action(close_at_exit_);
    if (is_terminal_) {
      // A printer that stopped taking bytes would hold the close until its output drained.
      if (abandon_output_) calls_.tcflush(fd_, TCOFLUSH);
      // Fails harmlessly on a line that has hung up.
      calls_.tcsetattr(fd_, TCSANOW, &modes_at_open_);
    }
    calls_.close(fd_);
    fd_ = -1;
  }

 private:
  // A terminal-type printer (serial, USB serial, pty) is put in raw mode, its modes kept to be
  // given back at close. The program's own terminal is no printer: the listing would be written
  // over the screen. It is asked, not told by its device number: a descriptor of /dev/tty has
  // one of its own (5:0).
  bool take_terminal(int fd) {
    termios modes {};
    // Whether it is a terminal is decided here, once: after a hang-up the line no longer says.
    is_terminal_ = calls_.tcgetattr(fd, &modes) == 0;
    if (!is_terminal_) return true;
    if (calls_.is_controlling_terminal(fd)) {
      note_lpt1_problem(path_, "the terminal Vortanex runs in, not a printer");
      return false;
    }
    modes_at_open_ = modes;
    // Every byte must reach the printer unaltered: no 13, 10 for a 10, no tab expansion, no
    // end-of-file byte, no flow-control bytes swallowed.
    ::cfmakeraw(&modes);
    if (calls_.tcsetattr(fd, TCSANOW, &modes) == 0) return true;
    note_lpt1_problem(path_, std::string("its modes cannot be set: ") + std::strerror(errno));
    return false;
  }

  static std::string not_a_device_reason(mode_t mode) {
    if (S_ISREG(mode)) return "a plain file, not a printer device (file:PATH prints into a file)";
    if (S_ISDIR(mode)) return "a directory, not a printer device";
    return "not a character device";
  }

  // Blocks until the device can take a byte (true) or the deadline passes (false), acting on a
  // termination signal at once, and on a stop: the terminal is given back and the process
  // stopped; once continued, the wait goes on for what was left of it.
  bool wait_until_writable(Clock::time_point& deadline) {
    while (true) {
      deadline += act_on_job_control();
      if (Clock::now() >= deadline) return false;
      pollfd watched[2] = {{fd_, POLLOUT, 0}, {signal_wakeup_fd(), POLLIN, 0}};
      const nfds_t count = watched[1].fd >= 0 ? 2 : 1;
      const int ready = calls_.poll(watched, count, milliseconds_until(deadline));
      if (ready < 0 && errno != EINTR) return true;  // the write says what is wrong
      if (ready <= 0) continue;
      if (count == 2 && watched[1].revents != 0) drain_signal_wakeups();
      // Writable, or an error or hang-up that the next write reports.
      if (watched[0].revents != 0) return true;
    }
  }

  static Clock::time_point pause_end() {
    return Clock::now() + std::chrono::milliseconds(device_retry_pause_ms);
  }

  PrinterWriteResult result_of_write_error(int error) const {
    switch (error) {
      case ENOSPC: return PrinterWriteResult::paper_out;
      case ETIMEDOUT:
      case EBUSY: return PrinterWriteResult::not_ready;
      case EIO:
        // A serial line or pty whose other side hung up.
        if (is_terminal_) return PrinterWriteResult::no_such_unit;
        return is_off_line() ? PrinterWriteResult::not_ready : PrinterWriteResult::write_fault;
      case ENXIO:
      case ENODEV: return PrinterWriteResult::no_such_unit;
      default: return PrinterWriteResult::other_failure;
    }
  }

  // The lp driver gives the same error for a printer that is off line and one that reports a
  // fault; its status line "selected" tells them apart.
  bool is_off_line() const {
#if VORTANEX_LINUX_PARALLEL_PORT
    if (!is_lp_device_) return false;
    int status = 0;
    if (calls_.lp_status(fd_, &status) != 0) return false;
    return (status & LP_PSELECD) == 0;
#else
    return false;
#endif
  }

  std::optional<std::string> redirection_;
  std::string path_;  // the device
  std::optional<std::string> status_file_;
  std::chrono::seconds timeout_;
  DeviceCalls& calls_;
  int fd_ = -1;
  bool is_lp_device_ = false;
  bool is_terminal_ = false;
  bool abandon_output_ = false;
  termios modes_at_open_ {};
  ExitActionHandle close_at_exit_ = 0;
};

// LPT1 by the default rule: the parallel port where the machine has one, otherwise the default
// print queue where there is one. Which, is decided at the first use, so that a run that never
// prints never looks.
class DefaultRulePort final : public PrinterPort {
 public:
  explicit DefaultRulePort(const Lpt1Settings& settings) : settings_(settings) {}

  std::uint8_t read_status() override { return chosen().read_status(); }
  bool open_channel() override { return chosen().open_channel(); }
  PrinterWriteResult write_byte(std::uint8_t byte) override { return chosen().write_byte(byte); }
  void close_channel() override {
    if (port_) port_->close_channel();
  }
  void name_job(const Text& name) override { chosen().name_job(name); }
  PrinterWriteResult finish_job() override { return chosen().finish_job(); }
  PrinterWriteResult set_page_length(std::uint8_t inches) override { return chosen().set_page_length(inches); }

 private:
  PrinterPort& chosen() {
    if (!port_) {
      port_ = make_device_port(settings_, system_device_calls());
      if (!has_parallel_port()) port_ = make_default_queue_port(settings_, std::move(port_));
    }
    return *port_;
  }

  Lpt1Settings settings_;
  std::unique_ptr<PrinterPort> port_;
};

}  // namespace

std::unique_ptr<PrinterPort> make_lpt1_port(const Lpt1Settings& settings) {
  if (settings.redirection) {
    const std::string_view target = *settings.redirection;
    if (is_print_service(*settings.redirection)) return make_ipp_port(settings);
    if (target.starts_with(file_prefix)) return make_file_port(settings, std::string(target.substr(file_prefix.size())));
    if (target.starts_with(pdf_prefix)) return make_pdf_port(settings, std::string(target.substr(pdf_prefix.size())));
  }
  if (!settings.redirection) return std::make_unique<DefaultRulePort>(settings);
  return make_device_port(settings, system_device_calls());
}

std::unique_ptr<PrinterPort> make_device_port(const Lpt1Settings& settings, DeviceCalls& calls) {
  return std::make_unique<DevicePrinterPort>(settings, calls);
}

}  // namespace vortanex::platform
