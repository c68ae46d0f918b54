#pragma once
// The system calls through which a local printer device is driven. The program uses the
// system's own; tests put scripted ones in their place to show how each failure ends the run.
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "console/line_printer.hpp"
#include "platform/shared/lpt1_port.hpp"

namespace vortanex::platform {

class DeviceCalls {
 public:
  virtual ~DeviceCalls() = default;
  virtual int open(const char* path, int flags) = 0;
  virtual int close(int fd) = 0;
  virtual int fstat(int fd, struct stat* status) = 0;
  virtual ssize_t write(int fd, const void* buffer, size_t count) = 0;
  virtual int poll(pollfd* fds, nfds_t count, int timeout_ms) = 0;
  // The lp driver's own calls: report paper out and off line as errors instead of waiting for
  // ever (LPABORT), and read the printer's status lines (LPGETSTATUS).
  virtual int lp_abort_on_error(int fd) = 0;
  virtual int lp_status(int fd, int* status) = 0;
  virtual int tcgetattr(int fd, termios* modes) = 0;
  virtual int tcsetattr(int fd, int when, const termios* modes) = 0;
  virtual int tcflush(int fd, int queue) = 0;
  // The device is the program's own (controlling) terminal.
  virtual bool is_controlling_terminal(int fd) = 0;
};

DeviceCalls& system_device_calls();

// LPT1 on a local character device, driven through `calls` (posix/lpt1_port.cpp).
std::unique_ptr<PrinterPort> make_device_port(const Lpt1Settings& settings, DeviceCalls& calls);

// read_status_file, with why the file cannot be read noted as LPT1's problem, `device` named.
std::uint8_t read_status_file_noting(const std::string& path, std::string_view device);

// Arms the LPT1 line on standard error for a run that a signal ends. Call it before the terminal
// is opened: exit actions run newest first, so the line comes after the terminal is given back.
void say_lpt1_problem_when_a_signal_ends();

}  // namespace vortanex::platform
