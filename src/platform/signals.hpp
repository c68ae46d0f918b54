#pragma once
// Signals from outside the program. The handlers only note what arrived and wake the key wait
// through a self-pipe; the real work (restoring the terminal, closing the printer, ending the
// process) happens in end_if_termination_pending(), called from ordinary code.
#include "platform/exit_actions.hpp"

namespace vortanex::platform {

// Installs the handlers of SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE and SIGWINCH; safe to call
// again.
// A termination signal that was ignored when the program started stays ignored (nohup).
// Returns false (with nothing installed) when the self-pipe cannot be made.
bool install_signal_handling();

// A termination signal (SIGTERM, SIGHUP, SIGINT, SIGQUIT or SIGPIPE) has arrived and not yet been
// acted on.
bool termination_pending();

// If a termination signal is pending: runs the exit actions, newest first, then ends the process
// by that signal's default action. Otherwise returns at once. Call it wherever a blocking call
// came back with EINTR, before retrying.
void end_if_termination_pending();

// True once after each SIGWINCH (the flag is cleared by asking).
bool take_resize_notice();

// The read end of the self-pipe: readable whenever a signal has arrived since the last
// drain_signal_wakeups(). -1 before install_signal_handling().
int signal_wakeup_fd();
void drain_signal_wakeups();

}  // namespace vortanex::platform
