#include "platform/shared/lpt1_port.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/posix/device_calls.hpp"
#include "platform/posix/ipp_port.hpp"
#include "platform/posix/pause.hpp"
#include "platform/posix/posix_calls.hpp"
#include "platform/posix/signals.hpp"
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

std::optional<std::string> setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Opens a path, trying again when a signal that does not end the run interrupts the open.
int open_retrying(DeviceCalls& calls, const char* path, int flags) {
  while (true) {
    const int fd = calls.open(path, flags);
    if (fd >= 0 || errno != EINTR) return fd;
    end_if_termination_pending();
  }
}

}  // namespace

std::uint8_t read_status_file(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer reads as an empty file instead of hanging.
  const int fd = open_retrying(system_device_calls(), path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return empty_bus_status;
  unsigned char byte = empty_bus_status;
  const ssize_t count = ::read(fd, &byte, 1);
  ::close(fd);
  return count == 1 ? byte : empty_bus_status;
}

namespace {

std::uint8_t status_from_parallel_port() {
#if VORTANEX_LINUX_PARALLEL_PORT
  const int fd = open_retrying(system_device_calls(), first_parallel_port, O_RDWR | O_CLOEXEC);
  if (fd < 0) return empty_bus_status;
  unsigned char status = empty_bus_status;
  if (::ioctl(fd, PPCLAIM) == 0) {
    if (::ioctl(fd, PPRSTATUS, &status) != 0) status = empty_bus_status;
    ::ioctl(fd, PPRELEASE);
  }
  ::close(fd);
  return status;
#else
  return empty_bus_status;
#endif
}

bool is_spooled(const std::string& redirection) {
  const std::string_view name = redirection;
  return name.starts_with("ipp://") || name.starts_with("ipps://") || name.starts_with("cups:");
}

using Clock = std::chrono::steady_clock;

int milliseconds_until(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<long long>(left, 0, 1'000'000));
}

class DevicePrinterPort final : public PrinterPort {
 public:
  DevicePrinterPort(const Lpt1Settings& settings, DeviceCalls& calls)
      : redirection_(settings.redirection),
        status_file_(settings.status_file),
        timeout_(settings.timeout),
        calls_(calls) {}
  ~DevicePrinterPort() override { close_channel(); }
  DevicePrinterPort(const DevicePrinterPort&) = delete;
  DevicePrinterPort& operator=(const DevicePrinterPort&) = delete;

  std::uint8_t read_status() override {
    if (status_file_) return read_status_file(*status_file_);
    if (redirection_) return redirected_status;
    return status_from_parallel_port();
  }

  bool open_channel() override {
    if (fd_ >= 0) return true;
    const std::string path = redirection_.value_or(first_parallel_printer);
    // Non-blocking: a serial line must not wait for a carrier at the open, the lp driver must
    // not refuse the open over a status that the first write reports more exactly, and a write
    // that the device cannot take waits in poll(), where a signal or the time-out ends it.
    const int fd = open_retrying(calls_, path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat device {};
    if (calls_.fstat(fd, &device) != 0 || !S_ISCHR(device.st_mode) || !take_terminal(fd)) {
      calls_.close(fd);
      return false;
    }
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
    const Clock::time_point deadline = Clock::now() + timeout_;
    bool device_said_ready = false;
    while (true) {
      const ssize_t count = calls_.write(fd_, &buffer, 1);
      if (count == 1) return PrinterWriteResult::taken;
      if (count == 0) return PrinterWriteResult::refused;
      const int error = errno;
      if (error == EINTR) {
        // Interrupted before the byte was taken: unless the signal ends the run, try again, so
        // that no byte is lost and none is sent twice.
        end_if_termination_pending();
        continue;
      }
      if (error != EAGAIN && error != EWOULDBLOCK) return result_of_write_error(error);
      if (Clock::now() >= deadline) {
        abandon_output_ = true;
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
    if (calls_.is_controlling_terminal(fd)) return false;
    modes_at_open_ = modes;
    // Every byte must reach the printer unaltered: no 13, 10 for a 10, no tab expansion, no
    // end-of-file byte, no flow-control bytes swallowed.
    ::cfmakeraw(&modes);
    return calls_.tcsetattr(fd, TCSANOW, &modes) == 0;
  }

  // Blocks until the device can take a byte (true) or the deadline passes (false), acting on a
  // termination signal at once.
  bool wait_until_writable(Clock::time_point deadline) {
    while (true) {
      end_if_termination_pending();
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

std::optional<std::chrono::seconds> parse_seconds(const std::string& text) {
  constexpr long long longest = 24 * 60 * 60;
  long long seconds = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
  if (error != std::errc() || end != text.data() + text.size() || seconds < 1 || seconds > longest) {
    return std::nullopt;
  }
  return std::chrono::seconds(seconds);
}

}  // namespace

std::optional<Lpt1Settings> read_lpt1_settings(std::string& problem) {
  Lpt1Settings settings;
  settings.redirection = setting("VORTANEX_LPT1");
  settings.status_file = setting("VORTANEX_LPT1_STATUS");
  if (const auto format = setting("VORTANEX_LPT1_FORMAT")) {
    if (*format == "text") {
      settings.format = DocumentFormat::text;
    } else if (*format != "raw") {
      problem = "VORTANEX_LPT1_FORMAT is \"" + *format + "\": use raw or text.";
      return std::nullopt;
    }
  }
  if (const auto timeout = setting("VORTANEX_LPT1_TIMEOUT")) {
    const auto seconds = parse_seconds(*timeout);
    if (!seconds) {
      problem = "VORTANEX_LPT1_TIMEOUT is \"" + *timeout +
                "\": give the printer time-out as whole seconds, from 1 to 86400.";
      return std::nullopt;
    }
    settings.timeout = *seconds;
  }
  return settings;
}

std::unique_ptr<PrinterPort> make_lpt1_port(const Lpt1Settings& settings) {
  if (settings.redirection && is_spooled(*settings.redirection)) return make_ipp_port(settings);
  return make_device_port(settings, system_device_calls());
}

std::unique_ptr<PrinterPort> make_device_port(const Lpt1Settings& settings, DeviceCalls& calls) {
  return std::make_unique<DevicePrinterPort>(settings, calls);
}

}  // namespace vortanex::platform
