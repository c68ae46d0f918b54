#pragma once
// The print service's thread. A print queue or network printer is asked over the network, and
// any of its answers may be late or never come (a scheduler stopped, a name server or a printer
// that does not answer, a TLS handshake that never ends): those calls run here, one after
// another, never on the thread of the key loop. The key loop hands over tasks and never waits
// for one; the printer's writes wait for theirs with a deadline, and that wait gives way to
// signals as the terminal's own waits do (see wait_for).
//
// A task may outlive the port that asked for it (a call inside the library that ignores every
// deadline): what it uses is shared with it, the thread is never joined, and the process ends
// without waiting for it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

namespace vortanex::platform {

class PrintService {
 public:
  using Clock = std::chrono::steady_clock;
  using Ticket = std::uint64_t;

  PrintService();
  ~PrintService();  // the thread ends after the tasks it was given
  PrintService(const PrintService&) = delete;
  PrintService& operator=(const PrintService&) = delete;

  // Queues `task` after those asked for before; returns at once.
  Ticket ask(std::function<void()> task);
  // The task has run to its end.
  bool done(Ticket ticket) const;

  // Waits until the task has run or `deadline` has passed; true when it has run. A termination
  // signal ends the run at once (its exit actions run); a stop gives the terminal back and stops
  // the process, and on continuing the time stopped is added to `deadline`, so that the time
  // already waited counts. `on_deadline_moved` hears of each such move.
  bool wait_for(Ticket ticket, Clock::time_point& deadline,
                const std::function<void(Clock::duration)>& on_deadline_moved = {});
  // Waits at most `limit` for the task, leaving signals to the waits that follow: for a short
  // look ahead, and for the end of the run (in an exit action, where a signal is being acted on).
  bool wait_briefly(Ticket ticket, Clock::duration limit);

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace vortanex::platform
