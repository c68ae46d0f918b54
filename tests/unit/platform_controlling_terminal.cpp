/*
 * Checks in a forked child, which gives itself a fresh session and terminal, that
 * is_controlling_terminal() tells that terminal from another one and from a pipe.
 */
#include "platform/posix/controlling_terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace vortanex::platform {
namespace {

[[noreturn]] void tell_the_controlling_terminal_apart() {
  int master = -1;
  int slave = -1;
  int other_master = -1;
  int other_slave = -1;
  int pipe_ends[2];
  // The order matters: setsid() leaves the old controlling terminal, and only a session leader
  // without one can take `slave` as its own.
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0 ||
      openpty(&other_master, &other_slave, nullptr, nullptr, nullptr) != 0 || pipe(pipe_ends) != 0 ||
      setsid() < 0 || ioctl(slave, TIOCSCTTY, 0) != 0) {
    _exit(2);
  }
  const int through_dev_tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  int wrong = 0;
  if (!is_controlling_terminal(slave)) wrong |= 4;
  if (!is_controlling_terminal(through_dev_tty)) wrong |= 8;
  if (is_controlling_terminal(other_slave)) wrong |= 16;
  if (is_controlling_terminal(pipe_ends[1])) wrong |= 32;
  // Each failed check has its own bit, so status 20 means that the checks worth 4 and 16 failed.
  _exit(wrong);
}

// Runs under qemu-user as well, whose tcgetsid() answers without filling in the session.
TEST(ControllingTerminalDeathTest, OnlyTheControllingTerminalIsTheInteractiveConsole) {
  EXPECT_EXIT(tell_the_controlling_terminal_apart(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace vortanex::platform
