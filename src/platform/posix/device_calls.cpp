/*
 * Carries out the printer's device operations with real system calls, behind the DeviceCalls
 * interface. One object without state serves every caller, so descriptors stay the caller's to
 * close, and an interrupted or partial write is the caller's to handle. Where the Linux lp driver
 * is not built in, its two calls fail at once.
 */
#include "platform/posix/device_calls.hpp"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/controlling_terminal.hpp"
#include "platform/posix/posix_calls.hpp"
#if VORTANEX_LINUX_PARALLEL_PORT
#include <linux/lp.h>
#endif

namespace vortanex::platform {

namespace {

class SystemDeviceCalls final : public DeviceCalls {
 public:
  int open(const char* path, int flags) override { return ::open(path, flags); }
  int close(int fd) override { return ::close(fd); }
  int fstat(int fd, struct stat* status) override { return ::fstat(fd, status); }
  ssize_t write(int fd, const void* buffer, size_t count) override {
    return ::write(fd, buffer, count);
  }
  int poll(pollfd* fds, nfds_t count, int timeout_ms) override {
    return poll_terminal(fds, count, timeout_ms);  // a serial printer is a terminal
  }
#if VORTANEX_LINUX_PARALLEL_PORT
  // The argument 1 turns aborting on errors on; 0 would turn it off.
  int lp_abort_on_error(int fd) override { return ::ioctl(fd, LPABORT, 1); }
  int lp_status(int fd, int* status) override { return ::ioctl(fd, LPGETSTATUS, status); }
#else
  int lp_abort_on_error(int) override { return no_lp_driver(); }
  int lp_status(int, int*) override { return no_lp_driver(); }

 private:
  static int no_lp_driver() {
    // The error ioctl itself gives for a request the device does not support.
    errno = ENOTTY;
    return -1;
  }
#endif
  int tcgetattr(int fd, termios* modes) override { return ::tcgetattr(fd, modes); }
  int tcsetattr(int fd, int when, const termios* modes) override {
    return ::tcsetattr(fd, when, modes);
  }
  int tcflush(int fd, int queue) override { return ::tcflush(fd, queue); }
  // Without platform:: the name would find this method, which would call itself without end.
  bool is_controlling_terminal(int fd) override { return platform::is_controlling_terminal(fd); }
};

}  // namespace

DeviceCalls& system_device_calls() {
  static SystemDeviceCalls calls;
  return calls;
}

}  // namespace vortanex::platform
