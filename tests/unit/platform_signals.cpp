/*
 * Checks the signal handling by playing each scenario in the child process of a death test, then
 * judging the child by the signal or code it ended with and by its stderr. The child installs the
 * handling, registers exit actions or arms the fault restore, and raises a signal; handlers and
 * actions end with it, so one case does not leak into the next. A termination signal is only
 * recorded as pending until end_if_termination_pending acts on it. The fault cases also need the
 * parent, which opens a pty, lets the child change it, and afterwards reads back its modes and
 * bytes. Nonzero _exit codes mark a step that failed or was wrongly reached.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <exception>
#include <string>

#include "platform/posix/signals.hpp"

#if defined(__SANITIZE_ADDRESS__)
#define VORTANEX_UNDER_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// This test is nested because a preprocessor without __has_feature could not parse the call within
// the #elif condition itself.
#define VORTANEX_UNDER_SANITIZER 1
#endif
#endif

namespace vortanex::platform {
namespace {

// Writes to stderr, the stream EXPECT_EXIT matches; it is unbuffered, so the text survives _exit,
// which flushes nothing.
void say(const char* text) { std::fputs(text, stderr); }

TEST(SignalsDeathTest, TerminationRunsTheExitActionsNewestFirstThenEndsByTheSignal) {
  for (int signal_number : {SIGTERM, SIGHUP, SIGINT, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                            SIGIO, SIGPWR, SIGXCPU, SIGXFSZ, SIGRTMIN, SIGRTMIN + 3, SIGRTMAX}) {
    // The removed action sits between the two kept ones, so the pattern shows both that it is
    // skipped and that the rest keep their newest-first order. "pending" coming first shows that
    // raise returned before any action ran.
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

// Kept out of the macro call because the commas in the braced pollfd initialiser would split the
// macro's argument.
[[noreturn]] void wake_and_notice_a_resize() {
  install_signal_handling();
  std::raise(SIGWINCH);
  pollfd wakeup{signal_wakeup_fd(), POLLIN, 0};
  // A zero timeout makes poll report at once: 1 if the descriptor is readable, 0 if not, so a
  // missing wake-up fails instead of hanging.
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

// Between the two steps of the start-up a termination signal waits, neither lost nor ending the
// process before the exit actions can run; the mask the program started with comes back after.
TEST(SignalsDeathTest, ASignalBeforeTheHandlingIsCompleteWaitsForIt) {
  // SIGUSR2 is blocked beforehand so that restoring the mask can be told from merely emptying it:
  // afterwards SIGUSR2 must still be blocked and SIGTERM must not be.
  EXPECT_EXIT(
      {
        sigset_t blocked_at_start;
        sigemptyset(&blocked_at_start);
        sigaddset(&blocked_at_start, SIGUSR2);
        sigprocmask(SIG_BLOCK, &blocked_at_start, nullptr);
        begin_signal_handling();
        add_exit_action([] { say("terminal restored\n"); });
        std::raise(SIGTERM);
        say(termination_pending() ? "acted on early\n" : "held\n");
        complete_signal_handling();
        sigset_t mask;
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        say(sigismember(&mask, SIGUSR2) == 1 && sigismember(&mask, SIGTERM) == 0 ? "mask as at the start\n"
                                                                                  : "mask changed\n");
        say(termination_pending() ? "pending\n" : "lost\n");
        end_if_termination_pending();
        _exit(3);
      },
      ::testing::KilledBySignal(SIGTERM), "^held\nmask as at the start\npending\nterminal restored\n$");
}

// A terminal (a pty) put in raw mode, whose cooked modes a fault must bring back.
struct RawTerminal {
  // Both descriptors stay -1 if no pty could be opened, which the caller checks before using them.
  int master = -1;
  int slave = -1;
  termios cooked{};
};

RawTerminal raw_terminal() {
  RawTerminal terminal;
  if (openpty(&terminal.master, &terminal.slave, nullptr, nullptr, nullptr) != 0) return terminal;
  tcgetattr(terminal.slave, &terminal.cooked);
  // Without O_NONBLOCK, reading the master until nothing is left would block, as the slave is
  // still open then.
  fcntl(terminal.master, F_SETFL, O_NONBLOCK);
  return terminal;
}

// The modes belong to the terminal and not to the process, so what the child's fault handling
// restores is still visible to the parent after the child has died.
[[noreturn]] void fault_on_raw_terminal(const RawTerminal& terminal, void (*fault)()) {
  install_signal_handling();
  termios raw = terminal.cooked;
  cfmakeraw(&raw);
  tcsetattr(terminal.slave, TCSANOW, &raw);
  arm_fault_restore(terminal.slave, terminal.cooked, "<cursor shown>");
  add_exit_action([] { say("an exit action ran\n"); });  // a fault has no time for them
  fault();
  _exit(7);
}

// Compares field by field, since the bytes of the whole structure may include padding.
bool same_modes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

std::string received(int master) {
  std::string bytes;
  char buffer[256];
  ssize_t count;
  while ((count = read(master, buffer, sizeof buffer)) > 0) bytes.append(buffer, static_cast<std::size_t>(count));
  return bytes;
}

struct Fault {
  const char* name;
  int signal_number;
  void (*raise_it)();
};

TEST(SignalsDeathTest, AFaultRestoresTheTerminalThenEndsByItsOwnSignal) {
  const Fault faults[] = {
      {"SIGSEGV", SIGSEGV, [] { std::raise(SIGSEGV); }},
      {"SIGBUS", SIGBUS, [] { std::raise(SIGBUS); }},
      {"SIGFPE", SIGFPE, [] { std::raise(SIGFPE); }},
      {"SIGILL", SIGILL, [] { std::raise(SIGILL); }},
      {"SIGTRAP", SIGTRAP, [] { std::raise(SIGTRAP); }},
      {"SIGSYS", SIGSYS, [] { std::raise(SIGSYS); }},
      {"abort", SIGABRT, [] { std::abort(); }},
      {"std::terminate", SIGABRT, [] { std::terminate(); }},
#if !defined(VORTANEX_UNDER_SANITIZER)
      // A real one (the sanitizers report it themselves).
      {"a write through a null pointer", SIGSEGV,
       [] {
         // The volatile pointer keeps the compiler from assuming its value, and the volatile
         // target keeps the store from being dropped.
         volatile int* volatile nowhere = nullptr;
         *nowhere = 1;
       }},
#endif
  };
  for (const Fault& fault : faults) {
    // A fresh pty for each fault keeps one case's modes and bytes out of the next.
    const RawTerminal terminal = raw_terminal();
    ASSERT_GE(terminal.slave, 0);
    // An abort may come with text from the runtime, as std::terminate does, so any stderr is
    // accepted there; for the other faults it must be empty, which also shows that the exit action
    // did not run.
    EXPECT_EXIT(fault_on_raw_terminal(terminal, fault.raise_it), ::testing::KilledBySignal(fault.signal_number),
                fault.signal_number == SIGABRT ? "" : "^$")
        << fault.name;
    termios now{};
    tcgetattr(terminal.slave, &now);
    EXPECT_TRUE(same_modes(terminal.cooked, now)) << fault.name << ": modes not restored";
    EXPECT_EQ("<cursor shown>", received(terminal.master)) << fault.name;
    close(terminal.master);
    close(terminal.slave);
  }
}

TEST(SignalsDeathTest, AWriteToAReaderThatHasGoneAwayFailsWithoutEndingTheRun) {
  // With the read end closed, the write must fail with EPIPE and leave nothing pending. The
  // SIGPIPE raised afterwards must still kill the child, so the write may not leave that signal
  // ignored or blocked.
  EXPECT_EXIT(
      {
        install_signal_handling();
        int ends[2];
        if (pipe(ends) != 0) _exit(8);
        close(ends[0]);
        const bool failed = write_without_broken_pipe_signal(ends[1], "x", 1) < 0 && errno == EPIPE;
        if (!failed || termination_pending()) _exit(9);
        std::raise(SIGPIPE);  // from outside, it still ends the run
        end_if_termination_pending();
        _exit(10);
      },
      ::testing::KilledBySignal(SIGPIPE), "");
}

}  // namespace
}  // namespace vortanex::platform
