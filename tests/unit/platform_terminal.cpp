#include "platform/posix/terminal.hpp"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace vortanex::platform {
namespace {

// Opens the terminal on a pty of its own, with SIGHUP ignored (as under nohup), closes the pty's
// other side (the window goes away) and waits: the wait must end the process as SIGHUP does.
[[noreturn]] void hang_up_during(void (*wait)(Terminal&)) {
  alarm(5);  // a wait that never notices ends by SIGALRM instead
  std::signal(SIGHUP, SIG_IGN);
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0 || setsid() < 0 ||
      ioctl(slave, TIOCSCTTY, 0) != 0) {
    _exit(2);
  }
  setenv("TERM", "xterm", 1);
  std::string problem;
  const std::unique_ptr<Terminal> terminal = Terminal::open(problem);
  if (!terminal) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    _exit(3);
  }
  close(master);
  wait(*terminal);
  _exit(4);
}

TEST(TerminalDeathTest, AHungUpTerminalEndsEveryWaitAsSighupDoesEvenWhenIgnored) {
  EXPECT_EXIT(hang_up_during([](Terminal& terminal) { terminal.wait_for_key(std::nullopt); }),
              ::testing::KilledBySignal(SIGHUP), "")
      << "the key wait";
  EXPECT_EXIT(hang_up_during([](Terminal& terminal) { terminal.wait_for_key(std::chrono::seconds(10)); }),
              ::testing::KilledBySignal(SIGHUP), "")
      << "the printer warning's wait, with a time limit";
  EXPECT_EXIT(hang_up_during([](Terminal& terminal) { terminal.await_key_without_echo(); }),
              ::testing::KilledBySignal(SIGHUP), "")
      << "the fatal error report's key wait";
}

}  // namespace
}  // namespace vortanex::platform
