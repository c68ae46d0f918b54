#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "platform/signals.hpp"

namespace vortanex::platform {
namespace {

void say(const char* text) { std::fputs(text, stderr); }

TEST(SignalsDeathTest, TerminationRunsTheExitActionsNewestFirstThenEndsByTheSignal) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT}) {
    EXPECT_EXIT(
        {
          install_signal_handling();
          add_exit_action([] { say("printer closed\n"); });
          const ExitActionHandle gone = add_exit_action([] { say("never\n"); });
          add_exit_action([] { say("terminal restored\n"); });
          remove_exit_action(gone);
          std::raise(signal_number);
          say(termination_pending() ? "pending\n" : "lost\n");
          end_if_termination_pending();
          _exit(3);
        },
        ::testing::KilledBySignal(signal_number), "^pending\nterminal restored\nprinter closed\n$")
        << "signal " << signal_number;
  }
}

TEST(SignalsDeathTest, NothingHappensWithoutATerminationSignal) {
  EXPECT_EXIT(
      {
        install_signal_handling();
        add_exit_action([] { say("ran\n"); });
        end_if_termination_pending();
        _exit(termination_pending() ? 4 : 0);
      },
      ::testing::ExitedWithCode(0), "^$");
}

[[noreturn]] void wake_and_notice_a_resize() {
  install_signal_handling();
  std::raise(SIGWINCH);
  pollfd wakeup{signal_wakeup_fd(), POLLIN, 0};
  const bool woken = ::poll(&wakeup, 1, 0) == 1;
  drain_signal_wakeups();
  const bool drained = ::poll(&wakeup, 1, 0) == 0;
  const bool first = take_resize_notice();
  const bool second = take_resize_notice();
  _exit(woken && drained && first && !second && !termination_pending() ? 0 : 5);
}

TEST(SignalsDeathTest, ASignalWakesTheKeyWaitAndAResizeIsNoticedOnce) {
  EXPECT_EXIT(wake_and_notice_a_resize(), ::testing::ExitedWithCode(0), "");
}

TEST(SignalsDeathTest, ASignalIgnoredAtTheStartStaysIgnored) {
  EXPECT_EXIT(
      {
        std::signal(SIGHUP, SIG_IGN);  // as under nohup
        install_signal_handling();
        std::raise(SIGHUP);
        _exit(termination_pending() ? 6 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vortanex::platform
