#include "platform/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <utility>
#include <vector>

#include "platform/posix_calls.hpp"

namespace vortanex::platform {
namespace {

volatile std::sig_atomic_t pending_termination_signal = 0;
volatile std::sig_atomic_t resize_noticed = 0;
int wakeup_read_fd = -1;
int wakeup_write_fd = -1;
bool handlers_installed = false;

// SIGPIPE too: a report written to a closed pipe must not leave the terminal in raw mode.
constexpr int termination_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE};

void wake_key_wait() {
  if (wakeup_write_fd < 0) return;
  const char byte = 1;
  // A full pipe already guarantees a wakeup, so a failed write loses nothing.
  [[maybe_unused]] ssize_t written = write(wakeup_write_fd, &byte, 1);
}

extern "C" void on_termination_signal(int signal_number) {
  const int saved_errno = errno;
  if (pending_termination_signal == 0) pending_termination_signal = signal_number;
  wake_key_wait();
  errno = saved_errno;
}

extern "C" void on_resize_signal(int) {
  const int saved_errno = errno;
  resize_noticed = 1;
  wake_key_wait();
  errno = saved_errno;
}

bool install_handler(int signal_number, void (*handler)(int), bool keep_if_ignored) {
  struct sigaction previous {};
  if (sigaction(signal_number, nullptr, &previous) != 0) return false;
  if (keep_if_ignored && previous.sa_handler == SIG_IGN) return true;
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  for (int blocked : termination_signals) sigaddset(&action.sa_mask, blocked);
  sigaddset(&action.sa_mask, SIGWINCH);
  // No SA_RESTART: a blocking write or wait must come back with EINTR so that a termination
  // request is acted on at once.
  action.sa_flags = 0;
  return sigaction(signal_number, &action, nullptr) == 0;
}

}  // namespace

bool install_signal_handling() {
  if (handlers_installed) return true;
  int fds[2];
  if (!open_nonblocking_pipe(fds)) return false;
  wakeup_read_fd = fds[0];
  wakeup_write_fd = fds[1];
  for (int signal_number : termination_signals) {
    install_handler(signal_number, on_termination_signal, true);
  }
  install_handler(SIGWINCH, on_resize_signal, false);
  handlers_installed = true;
  return true;
}

bool termination_pending() { return pending_termination_signal != 0; }

void end_if_termination_pending() {
  const int signal_number = pending_termination_signal;
  if (signal_number == 0) return;
  run_exit_actions();
  std::signal(signal_number, SIG_DFL);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, signal_number);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  std::raise(signal_number);
  // Only reached if the default action did not end the process.
  _exit(128 + signal_number);
}

bool take_resize_notice() {
  if (resize_noticed == 0) return false;
  resize_noticed = 0;
  return true;
}

int signal_wakeup_fd() { return wakeup_read_fd; }

void drain_signal_wakeups() {
  if (wakeup_read_fd < 0) return;
  char buffer[64];
  while (read(wakeup_read_fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace vortanex::platform
