/*
 * Keeps one process-wide list of undo actions in the order they were added, each under a handle
 * that is never reused. A run takes the whole list out and calls it from the back.
 */
#include "platform/shared/exit_actions.hpp"

#include <algorithm>
#include <utility>
#include <vector>

namespace vortanex::platform {
namespace {

struct ExitAction {
  ExitActionHandle handle;
  std::function<void()> action;
};
std::vector<ExitAction>& exit_actions() {
  static std::vector<ExitAction> actions;
  return actions;
}
ExitActionHandle next_handle = 1;

}  // namespace

ExitActionHandle add_exit_action(std::function<void()> action) {
  const ExitActionHandle handle = next_handle++;
  exit_actions().push_back(ExitAction{handle, std::move(action)});
  return handle;
}

// A handle no longer listed is ignored, so an action may remove itself while a run is calling it.
void remove_exit_action(ExitActionHandle handle) {
  auto& actions = exit_actions();
  actions.erase(std::remove_if(actions.begin(), actions.end(),
                               [handle](const ExitAction& entry) { return entry.handle == handle; }),
                actions.end());
}

void run_exit_actions() {
  std::vector<ExitAction> actions = std::move(exit_actions());
  // A moved-from vector need not be empty.
  exit_actions().clear();
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    if (it->action) it->action();
  }
}

}  // namespace vortanex::platform
