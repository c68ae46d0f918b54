/*
 * Runs tasks one at a time, in the order asked, on a detached thread, and lets callers wait for
 * them by ticket. ask() queues a task under the mutex and wakes the thread; when the task is over
 * the thread records its ticket and writes a byte to a pipe, which wakes the poll() in wait_for()
 * or wait_briefly().
 */
#include "platform/posix/print_service.hpp"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/posix/posix_calls.hpp"
#include "platform/posix/signals.hpp"

namespace vortanex::platform {

// Owned jointly by the service and its thread, so the pipe closes only when the last of the two
// lets go.
struct PrintService::Shared {
  mutable std::mutex mutex;
  std::condition_variable work_came;
  std::deque<std::pair<Ticket, std::function<void()>>> queue;
  Ticket last_asked = 0;
  Ticket last_done = 0;
  bool ending = false;
  // Written by the thread after each task, so that a wait in poll() wakes.
  int done_read_fd = -1;
  int done_write_fd = -1;

  ~Shared() {
    if (done_read_fd >= 0) ::close(done_read_fd);
    if (done_write_fd >= 0) ::close(done_write_fd);
  }

  void run() {
    std::unique_lock lock(mutex);
    while (true) {
      work_came.wait(lock, [this] { return ending || !queue.empty(); });
      // An empty queue here means that `ending` is set; tasks still queued at that point are run
      // first.
      if (queue.empty()) return;
      auto [ticket, task] = std::move(queue.front());
      queue.pop_front();
      // The task runs unlocked, so ask() and done() need not wait for it.
      lock.unlock();
      task();
      task = nullptr;  // what it holds goes before the wait says it is done
      lock.lock();
      // Tickets finish in rising order, so one number answers for all: 5 means 1 to 5 are done. It
      // is set before the byte is written, so a woken waiter sees it.
      last_done = ticket;
      const char byte = 1;
      // A full pipe already guarantees a wakeup.
      [[maybe_unused]] const ssize_t written = ::write(done_write_fd, &byte, 1);
    }
  }
};

PrintService::PrintService() : shared_(std::make_shared<Shared>()) {
  int fds[2];
  if (open_nonblocking_pipe(fds)) {
    shared_->done_read_fd = fds[0];
    shared_->done_write_fd = fds[1];
  }
  // Signals are the key loop's: the thread blocks them all, so that each reaches the thread that
  // acts on it and no wait here is cut short by one.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  // A new thread inherits its creator's mask, so the signals are blocked before it is made and
  // restored after.
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  std::thread([shared = shared_] { shared->run(); }).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

PrintService::~PrintService() {
  const std::lock_guard lock(shared_->mutex);
  shared_->ending = true;
  shared_->work_came.notify_one();
}

PrintService::Ticket PrintService::ask(std::function<void()> task) {
  const std::lock_guard lock(shared_->mutex);
  // The first ticket is 1, as 0 would count as done from the start.
  const Ticket ticket = ++shared_->last_asked;
  shared_->queue.emplace_back(ticket, std::move(task));
  shared_->work_came.notify_one();
  return ticket;
}

bool PrintService::done(Ticket ticket) const {
  const std::lock_guard lock(shared_->mutex);
  return shared_->last_done >= ticket;
}

namespace {

// Reads until the non-blocking pipe is empty; a byte left behind would make the next poll() return
// at once.
void drain(int fd) {
  char buffer[64];
  while (::read(fd, buffer, sizeof buffer) > 0) {
  }
}

int milliseconds_until(PrintService::Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - PrintService::Clock::now()).count();
  // Rounds up and stays within a second: 2.3 ms gives 3, 5 s gives 1000, a past deadline 0.
  // Without a pipe, the waits still look again at each timeout.
  return static_cast<int>(std::clamp<long long>(left, 0, 1000));
}

}  // namespace

bool PrintService::wait_briefly(Ticket ticket, Clock::duration limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  // The ticket is checked before the time, so a limit of zero is a plain look.
  while (!done(ticket)) {
    if (Clock::now() >= deadline) return false;
    pollfd watched{shared_->done_read_fd, POLLIN, 0};
    if (::poll(&watched, 1, milliseconds_until(deadline)) > 0) drain(shared_->done_read_fd);
  }
  return true;
}

bool PrintService::wait_for(Ticket ticket, Clock::time_point& deadline,
                            const std::function<void(Clock::duration)>& on_deadline_moved) {
  while (true) {
    if (done(ticket)) return true;
    if (Clock::now() >= deadline) return false;
    pollfd watched[2] = {{shared_->done_read_fd, POLLIN, 0}, {signal_wakeup_fd(), POLLIN, 0}};
    const int ready = ::poll(watched, 2, milliseconds_until(deadline));
    if (ready < 0 && errno != EINTR) return done(ticket);
    if (watched[0].revents != 0) drain(shared_->done_read_fd);
    // An interrupted poll() leaves revents at zero, so the interruption itself is taken as the
    // sign of a signal.
    if (ready < 0 || watched[1].revents != 0) {
      drain_signal_wakeups();
      const Clock::duration stopped = act_on_job_control();
      deadline += stopped;
      if (on_deadline_moved) on_deadline_moved(stopped);
    }
  }
}

}  // namespace vortanex::platform
