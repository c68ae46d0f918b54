#pragma once
// What must be undone however the process ends (terminal modes, an open printer channel): the
// ports run these when a signal or a console event ends the run without unwinding.
#include <functional>

namespace vortanex::platform {

// Returns a handle for remove_exit_action().
using ExitActionHandle = int;
ExitActionHandle add_exit_action(std::function<void()> action);
void remove_exit_action(ExitActionHandle handle);

// Runs every exit action, newest first, each at most once: they are taken out before the first
// runs, so one interrupted by a second ending does not run twice.
void run_exit_actions();

}  // namespace vortanex::platform
