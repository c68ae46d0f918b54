#pragma once
// Signals from outside the program. The handlers only note what arrived and wake the key wait
// through a self-pipe; the real work (restoring the terminal, closing the printer, ending or
// stopping the process) happens in ordinary code: end_if_termination_pending() and the
// terminal's waits. Only the faults, after which no ordinary code runs again, restore the
// terminal in the handler itself, with bytes prepared beforehand (arm_fault_restore()).
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <string_view>

#include "platform/shared/exit_actions.hpp"

namespace vortanex::platform {

// Installs the handlers, safe to call again:
// - termination: SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE and every other signal whose default
//   action ends the process (SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
//   SIGXCPU, SIGXFSZ, SIGSTKFLT and the realtime signals);
// - faults: SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT (and std::terminate);
// - job control: SIGTSTP, SIGTTIN, SIGTTOU, SIGCONT; and SIGWINCH.
// A signal that was ignored when the program started stays ignored (nohup).
// Returns false (with nothing installed) when the self-pipe cannot be made.
// It is begin_signal_handling() and complete_signal_handling() in one.
bool install_signal_handling();

// The first step, for a start-up that makes few system calls before its first screen: the
// self-pipe, the faults' handlers and SIGTTOU's (setting the modes in the background must stop
// the program), and every other signal above blocked, so that one arriving waits (it is not
// lost, and it cannot end the process in raw mode).
// False (with nothing installed) when the self-pipe cannot be made.
bool begin_signal_handling();
// The second step: the remaining handlers, then the signal mask as the program started with it
// (what arrived meanwhile is acted on from here). Safe to call again; signal_wakeup_fd() calls
// it, since whoever waits for a signal needs them all handled.
void complete_signal_handling();

// A termination signal has arrived and not yet been acted on.
bool termination_pending();

// If a termination signal is pending: runs the exit actions, newest first, then ends the process
// by that signal's default action. Otherwise returns at once. Call it wherever a blocking call
// came back with EINTR, before retrying.
void end_if_termination_pending();

// The terminal has hung up: ends the run as SIGHUP does, also where SIGHUP is ignored, since
// nobody is left to answer.
[[noreturn]] void end_as_hung_up();

// The stop signal (SIGTSTP, SIGTTIN or SIGTTOU) that has arrived and not yet been acted on, or
// 0. Asking clears it.
int take_stop_request();
// Stops the process by the default action of `signal_number`, a stop signal; returns once the
// process has been continued (at once where the system discards the stop: an orphaned process
// group).
void stop_by_default_action(int signal_number);
// True once after each SIGCONT.
bool take_continue_notice();

// A wait outside the terminal's own (the printer's) hands job control to the terminal: it
// registers what it does on a stop request, a continue and a resize (gives itself back and
// stops the process; takes itself again and redraws), and unregisters (nullptr) when given
// back for good. act_on_job_control() acts on a pending termination signal, then calls the
// handler; without one, a stop request stops the process as it stands. It returns how long it
// took, above all the time the process was stopped, which a wait adds to its deadline.
void set_job_control_handler(std::function<void()> handler);
std::chrono::steady_clock::duration act_on_job_control();

// True once after each SIGWINCH (the flag is cleared by asking).
bool take_resize_notice();

// The read end of the self-pipe: readable whenever a signal has arrived since the last
// drain_signal_wakeups(). -1 before install_signal_handling().
int signal_wakeup_fd();
void drain_signal_wakeups();

// What a fault or std::terminate does before the process ends: writes `bytes` (at most 255) to
// `fd` and sets `modes` on it (TCSANOW), with async-signal-safe calls only. Arming again
// replaces the bytes; disarm once the terminal has been given back.
void arm_fault_restore(int fd, const termios& modes, std::string_view bytes);
void disarm_fault_restore();

// write(), except that a reader that has gone away gives EPIPE without SIGPIPE, which would
// end the run: only a SIGPIPE sent from outside does.
ssize_t write_without_broken_pipe_signal(int fd, const void* bytes, std::size_t count);

}  // namespace vortanex::platform
