#pragma once
// Console control events: Ctrl-Break (and a Ctrl-C sent as an event), console close, logoff and
// shutdown. The handler runs on a thread of its own; it only notes what arrived and wakes the key
// wait through an event. The real work (restoring the console, closing the printer, ending the
// process) happens in end_if_termination_pending(), called from the program's own thread.
#include <windows.h>

#include "platform/shared/exit_actions.hpp"

namespace vortanex::platform {

// Installs the control handler; safe to call again. False when it cannot be installed.
bool install_ctrl_handling();

// Signalled whenever a control event has arrived since the last take_break_requests().
HANDLE ctrl_event_wakeup();

// Signalled once the console is closing or the user logging off; never reset. Null before
// install_ctrl_handling().
HANDLE termination_wakeup();

// The number of break events (Ctrl-Break, or Ctrl-C as an event) since the last call.
int take_break_requests();

// If the console is closing or the user logging off: runs the exit actions, newest first, then
// ends the process. Otherwise returns at once.
void end_if_termination_pending();

}  // namespace vortanex::platform
