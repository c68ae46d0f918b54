/*
 * Waits for a point in steady time in poll() slices of at most one second, looking for a pending
 * termination before each.
 */
#include "platform/posix/pause.hpp"

#include <poll.h>

#include <algorithm>

#include "platform/posix/signals.hpp"

namespace vortanex::platform {

void pause_until(std::chrono::steady_clock::time_point until) {
  while (true) {
    end_if_termination_pending();
    // Rounded up, so that a remainder below a millisecond still sleeps instead of spinning on a
    // zero timeout.
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    if (left <= 0) return;
    // The self-pipe wakes the pause when a signal arrives.
    pollfd wakeup{signal_wakeup_fd(), POLLIN, 0};
    if (::poll(&wakeup, wakeup.fd >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(left, 1000))) > 0) {
      drain_signal_wakeups();
    }
  }
}

}  // namespace vortanex::platform
