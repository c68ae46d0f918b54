#pragma once
// The calls whose form differs between POSIX systems, each taking the plain POSIX road where the
// system's own is missing or falls short. Built with VORTANEX_GENERIC_POSIX (the CMake option of
// that name), they take the plain road everywhere, so that the road of macOS and the BSDs is
// built and tested on Linux too.
#include <poll.h>
#include <signal.h>
#include <termios.h>

// The parallel-port drivers of Linux (ppdev for the status register, lp for the printer), where
// they exist; elsewhere, and in the generic build, the status register reads 255.
#if !defined(VORTANEX_GENERIC_POSIX) && defined(__linux__)
#define VORTANEX_LINUX_PARALLEL_PORT 1
#endif

namespace vortanex::platform {

#if VORTANEX_LINUX_PARALLEL_PORT
inline constexpr bool has_linux_parallel_port = true;
#else
inline constexpr bool has_linux_parallel_port = false;
#endif

// poll(), for sets that hold a terminal. macOS's poll() cannot wait on a terminal (it reports
// POLLNVAL), so there, and in the generic build, select() waits instead: POLLIN and POLLOUT are
// asked and reported, and a terminal that hangs up shows as readable (its read then fails or
// finds nothing). Negative descriptors are left out, as poll() does.
int poll_terminal(pollfd* watched, nfds_t count, int timeout_ms);

// A pipe with both ends non-blocking and closed on exec: pipe2() where the system has it, else
// pipe() and fcntl(). False (errno set) when it cannot be made.
bool open_nonblocking_pipe(int (&fds)[2]);

// tcsetattr(fd, TCSANOW, &modes), in one system call where the C library would make three
// (glibc on Linux), for modes that came from tcgetattr(). False, errno set, when it fails.
bool set_terminal_modes_now(int fd, const termios& modes);

// Takes a blocked signal out of the pending ones, without waiting when there is none:
// sigtimedwait() where the system has it (not macOS), else sigpending() and sigwait().
void take_pending_signal(int signal_number);

}  // namespace vortanex::platform
