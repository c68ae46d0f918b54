#include "platform/posix/posix_calls.hpp"

#include <fcntl.h>
#include <sys/select.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#if !defined(VORTANEX_GENERIC_POSIX) && !defined(__APPLE__)
#define VORTANEX_POLL_WAITS_ON_TERMINALS 1
#endif
#if !defined(VORTANEX_GENERIC_POSIX) && (defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || \
                                         defined(__OpenBSD__) || defined(__DragonFly__))
#define VORTANEX_HAVE_PIPE2 1
#endif
#if !defined(VORTANEX_GENERIC_POSIX) && !defined(__APPLE__)
#define VORTANEX_HAVE_SIGTIMEDWAIT 1
#endif
// Linux with glibc, on the architectures whose kernel termios is glibc's without its tail.
#if !defined(VORTANEX_GENERIC_POSIX) && defined(__linux__) && defined(__GLIBC__) &&                          \
    (defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__) || defined(__riscv) || \
     defined(__s390x__))
#define VORTANEX_SET_MODES_BY_IOCTL 1
#include <sys/ioctl.h>

#include <cstddef>
#endif

namespace vortanex::platform {

#if VORTANEX_SET_MODES_BY_IOCTL

// glibc's tcsetattr() reads the modes before and after setting them, three calls where the kernel
// needs one. Its termios begins with the kernel's (four flags, the line discipline, 19 control
// characters), which is all TCSETS reads; modes that came from tcgetattr() are valid as they are.
static_assert(offsetof(termios, c_cc) == 17 && NCCS >= 19);
bool set_terminal_modes_now(int fd, const termios& modes) { return ::ioctl(fd, TCSETS, &modes) == 0; }

#else

bool set_terminal_modes_now(int fd, const termios& modes) { return ::tcsetattr(fd, TCSANOW, &modes) == 0; }

#endif

#if VORTANEX_POLL_WAITS_ON_TERMINALS

int poll_terminal(pollfd* watched, nfds_t count, int timeout_ms) { return ::poll(watched, count, timeout_ms); }

#else

int poll_terminal(pollfd* watched, nfds_t count, int timeout_ms) {
  fd_set readable;
  fd_set writable;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  int highest = -1;
  for (nfds_t index = 0; index < count; ++index) {
    watched[index].revents = 0;
    const int fd = watched[index].fd;
    if (fd < 0) continue;
    if (fd >= FD_SETSIZE) {
      errno = EINVAL;
      return -1;
    }
    if ((watched[index].events & POLLIN) != 0) FD_SET(fd, &readable);
    if ((watched[index].events & POLLOUT) != 0) FD_SET(fd, &writable);
    highest = std::max(highest, fd);
  }
  timeval wait{};
  wait.tv_sec = timeout_ms / 1000;
  wait.tv_usec = (timeout_ms % 1000) * 1000;
  const int ready = ::select(highest + 1, &readable, &writable, nullptr, timeout_ms < 0 ? nullptr : &wait);
  if (ready <= 0) return ready;
  int reported = 0;
  for (nfds_t index = 0; index < count; ++index) {
    const int fd = watched[index].fd;
    if (fd < 0) continue;
    if (FD_ISSET(fd, &readable)) watched[index].revents |= POLLIN;
    if (FD_ISSET(fd, &writable)) watched[index].revents |= POLLOUT;
    if (watched[index].revents != 0) ++reported;
  }
  return reported;
}

#endif

bool open_nonblocking_pipe(int (&fds)[2]) {
#if VORTANEX_HAVE_PIPE2
  return ::pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0;
#else
  if (::pipe(fds) != 0) return false;
  for (int fd : fds) {
    // A new pipe has no status flags to keep, and F_SETFL leaves its access mode alone.
    if (::fcntl(fd, F_SETFL, O_NONBLOCK) != 0 || ::fcntl(fd, F_SETFD, FD_CLOEXEC) != 0) {
      const int error = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      errno = error;
      return false;
    }
  }
  return true;
#endif
}

void take_pending_signal(int signal_number) {
  sigset_t wanted;
  sigemptyset(&wanted);
  sigaddset(&wanted, signal_number);
#if VORTANEX_HAVE_SIGTIMEDWAIT
  const timespec no_wait{0, 0};
  sigtimedwait(&wanted, nullptr, &no_wait);
#else
  sigset_t pending;
  int taken = 0;
  if (sigpending(&pending) == 0 && sigismember(&pending, signal_number) == 1) sigwait(&wanted, &taken);
#endif
}

}  // namespace vortanex::platform
