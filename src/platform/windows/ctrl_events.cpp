#include "platform/windows/ctrl_events.hpp"

#include <atomic>

namespace vortanex::platform {
namespace {

std::atomic<int> break_requests{0};
std::atomic<bool> termination_requested{false};
HANDLE wakeup = nullptr;
HANDLE termination = nullptr;  // set only by the events that end the run
bool handler_installed = false;

// What a console program ended by its console's close reports.
constexpr UINT closed_exit_status = 0xC000013A;

BOOL WINAPI on_ctrl_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      ++break_requests;
      SetEvent(wakeup);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      termination_requested = true;
      SetEvent(termination);
      SetEvent(wakeup);
      // Returning would end the process at once, before the program's thread has restored the
      // console: that thread ends the process instead (the system ends it after its time-out).
      Sleep(INFINITE);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace

bool install_ctrl_handling() {
  if (handler_installed) return true;
  wakeup = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  termination = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (wakeup == nullptr || termination == nullptr || !SetConsoleCtrlHandler(on_ctrl_event, TRUE)) {
    if (wakeup != nullptr) CloseHandle(wakeup);
    if (termination != nullptr) CloseHandle(termination);
    wakeup = nullptr;
    termination = nullptr;
    return false;
  }
  handler_installed = true;
  return true;
}

HANDLE ctrl_event_wakeup() { return wakeup; }

HANDLE termination_wakeup() { return termination; }

int take_break_requests() {
  if (wakeup != nullptr) ResetEvent(wakeup);
  return break_requests.exchange(0);
}

void end_if_termination_pending() {
  if (!termination_requested) return;
  run_exit_actions();
  ExitProcess(closed_exit_status);
}

}  // namespace vortanex::platform
