#include "platform/lpt1_port.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

// The parallel port drivers of Linux: ppdev for the status register, lp for the printer. Other
// systems (and the generic POSIX build) have no status register to read: it reads 255.
#if !defined(VORTANEX_GENERIC_POSIX) && defined(__linux__)
#define VORTANEX_LINUX_PARALLEL_PORT 1
#include <linux/lp.h>
#include <linux/major.h>
#include <linux/parport.h>
#include <linux/ppdev.h>
#include <sys/sysmacros.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

#include "platform/signals.hpp"

namespace vortanex::platform {

namespace {

constexpr const char* first_parallel_printer = "/dev/lp0";
constexpr const char* first_parallel_port = "/dev/parport0";

// What the status register of a port with nothing on it reads: every line floating high.
constexpr std::uint8_t empty_bus_status = 255;
// A redirected LPT1 has no status register of its own; it always counts as ready.
constexpr std::uint8_t redirected_status = 223;

std::optional<std::string> setting(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// Opens a path, trying again when a signal that does not end the run interrupts the open.
int open_retrying(const char* path, int flags) {
  while (true) {
    const int fd = ::open(path, flags);
    if (fd >= 0 || errno != EINTR) return fd;
    end_if_termination_pending();
  }
}

std::uint8_t status_from_file(const std::string& path) {
  // Non-blocking, so that a FIFO without a writer reads as an empty file instead of hanging.
  const int fd = open_retrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return empty_bus_status;
  unsigned char byte = empty_bus_status;
  const ssize_t count = ::read(fd, &byte, 1);
  ::close(fd);
  return count == 1 ? byte : empty_bus_status;
}

std::uint8_t status_from_parallel_port() {
#if VORTANEX_LINUX_PARALLEL_PORT
  const int fd = open_retrying(first_parallel_port, O_RDWR | O_CLOEXEC);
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

class Lpt1Port final : public PrinterPort {
 public:
  Lpt1Port(std::optional<std::string> redirection, std::optional<std::string> status_file)
      : redirection_(std::move(redirection)), status_file_(std::move(status_file)) {}
  ~Lpt1Port() override { close_channel(); }
  Lpt1Port(const Lpt1Port&) = delete;
  Lpt1Port& operator=(const Lpt1Port&) = delete;

  std::uint8_t read_status() override {
    if (status_file_) return status_from_file(*status_file_);
    if (redirection_) return redirected_status;
    return status_from_parallel_port();
  }

  bool open_channel() override {
    if (fd_ >= 0) return true;
    const std::string path = redirection_.value_or(first_parallel_printer);
    // Non-blocking for the open alone: a serial line must not wait for a carrier, and the lp
    // driver must not refuse the open over a status that the first write reports more exactly.
    const int fd = open_retrying(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat device {};
    const bool usable = ::fstat(fd, &device) == 0 && S_ISCHR(device.st_mode) &&
                        clear_non_blocking(fd) && (!::isatty(fd) || make_raw(fd));
    if (!usable) {
      ::close(fd);
      return false;
    }
    fd_ = fd;
#if VORTANEX_LINUX_PARALLEL_PORT
    is_lp_device_ = ::major(device.st_rdev) == LP_MAJOR;
    // Paper out and off-line then come back from the write as errors instead of the driver
    // waiting for ever.
    if (is_lp_device_) ::ioctl(fd_, LPABORT, 1);
#endif
    close_at_exit_ = add_exit_action([this] { close_channel(); });
    return true;
  }

  PrinterWriteResult write_byte(std::uint8_t byte) override {
    if (fd_ < 0) return PrinterWriteResult::refused;
    const unsigned char buffer = byte;
    while (true) {
      const ssize_t count = ::write(fd_, &buffer, 1);
      if (count == 1) return PrinterWriteResult::taken;
      if (count == 0) return PrinterWriteResult::refused;
      const int error = errno;
      // Interrupted before the byte was taken: unless the signal ends the run, try again, so
      // that no byte is lost.
      if (error == EINTR) {
        end_if_termination_pending();
        continue;
      }
      return result_of_write_error(error);
    }
  }

  void close_channel() override {
    if (fd_ < 0) return;
    remove_exit_action(close_at_exit_);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  static bool clear_non_blocking(int fd) {
    const int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
  }

  // Every byte must reach the printer unaltered: no 13, 10 for a 10, no tab expansion, no
  // end-of-file byte, no flow-control bytes swallowed.
  static bool make_raw(int fd) {
    struct termios mode {};
    if (::tcgetattr(fd, &mode) != 0) return false;
    ::cfmakeraw(&mode);
    return ::tcsetattr(fd, TCSANOW, &mode) == 0;
  }

  PrinterWriteResult result_of_write_error(int error) const {
    switch (error) {
      case ENOSPC: return PrinterWriteResult::paper_out;
      case EAGAIN:
      case ETIMEDOUT:
      case EBUSY: return PrinterWriteResult::not_ready;
      case EIO: return is_off_line() ? PrinterWriteResult::not_ready : PrinterWriteResult::write_fault;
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
    if (::ioctl(fd_, LPGETSTATUS, &status) != 0) return false;
    return (status & LP_PSELECD) == 0;
#else
    return false;
#endif
  }

  std::optional<std::string> redirection_;
  std::optional<std::string> status_file_;
  int fd_ = -1;
  bool is_lp_device_ = false;
  ExitActionHandle close_at_exit_ = 0;
};

}  // namespace

std::unique_ptr<PrinterPort> make_lpt1_port() {
  return std::make_unique<Lpt1Port>(setting("VORTANEX_LPT1"), setting("VORTANEX_LPT1_STATUS"));
}

}  // namespace vortanex::platform
