#include "platform/posix/signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <exception>
#include <utility>
#include <vector>

#include "platform/posix/posix_calls.hpp"

namespace vortanex::platform {
namespace {

volatile std::sig_atomic_t pending_termination_signal = 0;
volatile std::sig_atomic_t pending_stop_signal = 0;
volatile std::sig_atomic_t continue_noticed = 0;
volatile std::sig_atomic_t resize_noticed = 0;
int wakeup_read_fd = -1;
int wakeup_write_fd = -1;
// Installing the handlers takes two steps, so that the start-up makes few system calls before
// its first screen.
enum class Handling { none, begun, complete };
Handling handling = Handling::none;
sigset_t mask_before_handling;  // the signal mask the program started with

// Every signal whose default action ends the process and which ordinary code can act on. SIGPIPE
// too: one sent from outside must not leave the terminal in raw mode.
constexpr int fixed_termination_signals[] = {
    SIGTERM, SIGHUP,   SIGINT,  SIGQUIT, SIGPIPE, SIGUSR1, SIGUSR2, SIGALRM,
    SIGVTALRM, SIGPROF, SIGIO, SIGXCPU, SIGXFSZ,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// After these the faulting code cannot go on: the terminal is restored in the handler.
constexpr int fault_signals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT};

// The fault restore: two buffers, so that arming again never changes the bytes a handler may be
// reading; the handler only ever runs between two statements of the single thread.
struct FaultRestore {
  int fd = -1;
  termios modes{};
  char bytes[2][256]{};
  std::size_t sizes[2]{};
  volatile std::sig_atomic_t current = 0;
  volatile std::sig_atomic_t armed = 0;
};
FaultRestore fault_restore;

void restore_terminal_after_fault() {
  if (fault_restore.armed == 0) return;
  fault_restore.armed = 0;
  const int slot = fault_restore.current;
  const char* bytes = fault_restore.bytes[slot];
  std::size_t left = fault_restore.sizes[slot];
  // The descriptor is non-blocking: a terminal whose output is stopped costs the bytes, never
  // the modes.
  for (int attempts = 0; left > 0 && attempts < 8; ++attempts) {
    const ssize_t written = ::write(fault_restore.fd, bytes, left);
    if (written > 0) {
      bytes += written;
      left -= static_cast<std::size_t>(written);
    } else if (written < 0 && errno != EINTR) {
      break;
    }
  }
  ::tcsetattr(fault_restore.fd, TCSANOW, &fault_restore.modes);
}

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

extern "C" void on_fault_signal(int signal_number) {
  restore_terminal_after_fault();
  // The signal is blocked while its handler runs: re-raised with the default action, it ends the
  // process as soon as the handler returns (a hardware fault would also come back at once).
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signal_number, &default_action, nullptr);
  raise(signal_number);
}

extern "C" void on_stop_signal(int signal_number) {
  const int saved_errno = errno;
  pending_stop_signal = signal_number;
  wake_key_wait();
  errno = saved_errno;
}

extern "C" void on_continue_signal(int) {
  const int saved_errno = errno;
  continue_noticed = 1;
  wake_key_wait();
  errno = saved_errno;
}

extern "C" void on_resize_signal(int) {
  const int saved_errno = errno;
  resize_noticed = 1;
  wake_key_wait();
  errno = saved_errno;
}

std::terminate_handler previous_terminate = nullptr;

[[noreturn]] void on_terminate() {
  restore_terminal_after_fault();
  // The usual handler says which exception it was (the terminal is readable again) and aborts.
  if (previous_terminate != nullptr) previous_terminate();
  std::abort();
}

// Sets the handler with one call; a signal that was ignored when the program started (nohup) is
// put back to ignored at once. Nothing is lost meanwhile: the deferred signals are blocked while
// their handlers are set, and a fault is synchronous.
void install_handler(int signal_number, void (*handler)(int), bool keep_if_ignored) {
  struct sigaction action {};
  action.sa_handler = handler;
  // No other signal interrupts a handler; the faults, being synchronous, are not blocked.
  sigfillset(&action.sa_mask);
  for (int fault : fault_signals) sigdelset(&action.sa_mask, fault);
  // No SA_RESTART: a blocking write or wait must come back with EINTR so that a termination
  // request is acted on at once.
  action.sa_flags = 0;
  struct sigaction previous {};
  if (sigaction(signal_number, &action, &previous) != 0) return;
  if (keep_if_ignored && previous.sa_handler == SIG_IGN) sigaction(signal_number, &previous, nullptr);
}

void unblock(int signal_number) {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, signal_number);
  sigprocmask(SIG_UNBLOCK, &signals, nullptr);
}

// The signals whose handlers wait until complete_signal_handling(): every termination signal,
// SIGTSTP, SIGTTIN, the continue and the resize. Blocked until then, so one that arrives is acted on then.
sigset_t deferred_signals() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal_number : fixed_termination_signals) sigaddset(&signals, signal_number);
#ifdef SIGRTMIN
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) sigaddset(&signals, signal_number);
#endif
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGTTIN);
  sigaddset(&signals, SIGCONT);
  sigaddset(&signals, SIGWINCH);
  return signals;
}

}  // namespace

bool begin_signal_handling() {
  if (handling != Handling::none) return true;
  int fds[2];
  if (!open_nonblocking_pipe(fds)) return false;
  wakeup_read_fd = fds[0];
  wakeup_write_fd = fds[1];
  const sigset_t deferred = deferred_signals();
  sigprocmask(SIG_BLOCK, &deferred, &mask_before_handling);
  for (int signal_number : fault_signals) install_handler(signal_number, on_fault_signal, true);
  // At once: setting the terminal's modes in the background must stop the program (SIGTTOU),
  // which a blocked SIGTTOU would let through. Nothing reads the terminal before the second
  // step, so SIGTTIN can wait.
  install_handler(SIGTTOU, on_stop_signal, true);
  previous_terminate = std::set_terminate(on_terminate);
  handling = Handling::begun;
  return true;
}

void complete_signal_handling() {
  if (handling != Handling::begun) return;
  handling = Handling::complete;
  for (int signal_number : fixed_termination_signals) {
    install_handler(signal_number, on_termination_signal, true);
  }
#ifdef SIGRTMIN
  for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
    install_handler(signal_number, on_termination_signal, true);
  }
#endif
  install_handler(SIGTSTP, on_stop_signal, true);
  install_handler(SIGTTIN, on_stop_signal, true);
  install_handler(SIGCONT, on_continue_signal, false);
  install_handler(SIGWINCH, on_resize_signal, false);
  // What arrived meanwhile is handled here, as the mask the program started with comes back.
  sigprocmask(SIG_SETMASK, &mask_before_handling, nullptr);
}

bool install_signal_handling() {
  if (!begin_signal_handling()) return false;
  complete_signal_handling();
  return true;
}

bool termination_pending() { return pending_termination_signal != 0; }

void end_if_termination_pending() {
  const int signal_number = pending_termination_signal;
  if (signal_number == 0) return;
  run_exit_actions();
  std::signal(signal_number, SIG_DFL);
  unblock(signal_number);
  std::raise(signal_number);
  // Only reached if the default action did not end the process.
  _exit(128 + signal_number);
}

void end_as_hung_up() {
  if (pending_termination_signal == 0) pending_termination_signal = SIGHUP;
  end_if_termination_pending();
  _exit(128 + SIGHUP);  // not reached
}

int take_stop_request() {
  const int signal_number = pending_stop_signal;
  pending_stop_signal = 0;
  return signal_number;
}

void stop_by_default_action(int signal_number) {
  struct sigaction stop {};
  struct sigaction ours {};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  sigaction(signal_number, &stop, &ours);
  unblock(signal_number);
  std::raise(signal_number);
  // Continued.
  sigaction(signal_number, &ours, nullptr);
}

bool take_continue_notice() {
  if (continue_noticed == 0) return false;
  continue_noticed = 0;
  return true;
}

namespace {
std::function<void()>& job_control_handler() {
  static std::function<void()> handler;
  return handler;
}
}  // namespace

void set_job_control_handler(std::function<void()> handler) { job_control_handler() = std::move(handler); }

std::chrono::steady_clock::duration act_on_job_control() {
  end_if_termination_pending();
  const auto start = std::chrono::steady_clock::now();
  if (job_control_handler()) {
    job_control_handler()();
  } else if (const int stop = take_stop_request()) {
    stop_by_default_action(stop);
  }
  return std::chrono::steady_clock::now() - start;
}

bool take_resize_notice() {
  if (resize_noticed == 0) return false;
  resize_noticed = 0;
  return true;
}

int signal_wakeup_fd() {
  // Whoever waits for signals needs them all handled.
  complete_signal_handling();
  return wakeup_read_fd;
}

void drain_signal_wakeups() {
  if (wakeup_read_fd < 0) return;
  char buffer[64];
  while (read(wakeup_read_fd, buffer, sizeof buffer) > 0) {
  }
}

void arm_fault_restore(int fd, const termios& modes, std::string_view bytes) {
  const int slot = 1 - fault_restore.current;
  const std::size_t size = std::min(bytes.size(), sizeof fault_restore.bytes[slot]);
  std::memcpy(fault_restore.bytes[slot], bytes.data(), size);
  fault_restore.sizes[slot] = size;
  fault_restore.fd = fd;
  fault_restore.modes = modes;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  fault_restore.current = slot;
  fault_restore.armed = 1;
}

void disarm_fault_restore() { fault_restore.armed = 0; }

ssize_t write_without_broken_pipe_signal(int fd, const void* bytes, std::size_t count) {
  sigset_t broken_pipe;
  sigemptyset(&broken_pipe);
  sigaddset(&broken_pipe, SIGPIPE);
  sigset_t previous_mask;
  sigset_t pending_before;
  pthread_sigmask(SIG_BLOCK, &broken_pipe, &previous_mask);
  sigpending(&pending_before);
  const ssize_t written = ::write(fd, bytes, count);
  const int error = errno;
  if (written < 0 && error == EPIPE && sigismember(&pending_before, SIGPIPE) == 0) {
    // Take back the SIGPIPE this write caused; one from outside, already pending, stays.
    take_pending_signal(SIGPIPE);
  }
  pthread_sigmask(SIG_SETMASK, &previous_mask, nullptr);
  errno = error;
  return written;
}

}  // namespace vortanex::platform
