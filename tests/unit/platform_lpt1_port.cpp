// LPT1 on a local device, driven through scripted system calls: how each failure of the device
// ends the run, and that an interrupted write is retried without sending a byte twice.
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <deque>
#include <string>

#include "console/line_printer.hpp"
#include "fakes.hpp"
#include "platform/posix/device_calls.hpp"
#include "platform/posix/ipp_port.hpp"
#include "platform/posix/posix_calls.hpp"
#include "platform/shared/lpt1_port.hpp"

namespace vortanex::platform {
namespace {

using vortanex::testing::RecordingFatalConsole;
using vortanex::testing::exit_status_of;

constexpr int device_fd = 42;

// A character device: an lp printer, a terminal-type printer or another one, whose writes do
// what the script says.
class ScriptedDeviceCalls : public DeviceCalls {
 public:
  enum class Kind { lp_printer, terminal, other };
  explicit ScriptedDeviceCalls(Kind kind) : kind_(kind) {}

  // Each write takes the next scripted outcome: 0 for "the byte is taken", else the errno it
  // fails with. Once the script is used up every byte is taken.
  void script_writes(std::deque<int> outcomes) { outcomes_ = std::move(outcomes); }

  int open(const char*, int) override { return device_fd; }
  int close(int) override {
    ++closes;
    return 0;
  }
  int fstat(int, struct stat* status) override {
    *status = {};
    status->st_mode = S_IFCHR | 0660;
    status->st_rdev = kind_ == Kind::lp_printer ? makedev(LP_MAJOR, 0) : makedev(136, 7);
    return 0;
  }
  ssize_t write(int, const void* buffer, size_t) override {
    ++write_attempts;
    if (!outcomes_.empty()) {
      const int error = outcomes_.front();
      outcomes_.pop_front();
      if (error != 0) {
        errno = error;
        return -1;
      }
    }
    taken.push_back(*static_cast<const char*>(buffer));
    return 1;
  }
  int poll(pollfd* fds, nfds_t count, int) override {
    ++polls;
    for (nfds_t index = 0; index < count; ++index) {
      fds[index].revents = fds[index].fd == device_fd ? POLLOUT : 0;
    }
    return 1;
  }
  int lp_abort_on_error(int) override { return 0; }
  int lp_status(int, int* status) override {
    *status = lp_selected ? LP_PSELECD : 0;
    return 0;
  }
  int tcgetattr(int, termios* modes) override {
    // A terminal says so only until its other side hangs up; then it fails with EIO.
    if (kind_ != Kind::terminal || tcgetattr_calls++ > 0) {
      errno = kind_ == Kind::terminal ? EIO : ENOTTY;
      return -1;
    }
    *modes = modes_at_open;
    return 0;
  }
  int tcsetattr(int, int, const termios* modes) override {
    modes_set.push_back(*modes);
    return 0;
  }
  int tcflush(int, int) override { return 0; }
  bool is_controlling_terminal(int) override { return is_own_terminal; }

  bool lp_selected = true;
  bool is_own_terminal = false;
  termios modes_at_open = [] {
    termios modes{};
    modes.c_iflag = ICRNL | IXON;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_lflag = ICANON | ECHO | ISIG;
    return modes;
  }();
  std::string taken;
  std::vector<termios> modes_set;
  int write_attempts = 0;
  int polls = 0;
  int closes = 0;

 private:
  Kind kind_;
  std::deque<int> outcomes_;
  int tcgetattr_calls = 0;
};

Lpt1Settings redirected_to_device() {
  Lpt1Settings settings;
  settings.redirection = "/dev/printer";
  return settings;
}

// Prints "Loop" on the device and gives what the fatal error report says (empty if none).
std::string report_of_printing(ScriptedDeviceCalls& calls) {
  RecordingFatalConsole console;
  const auto port = make_device_port(redirected_to_device(), calls);
  {
    LinePrinter printer(*port);
    exit_status_of([&] { printer.print_item("Loop"); });
  }
  return console.output;
}

struct WriteErrorCase {
  const char* name;
  ScriptedDeviceCalls::Kind kind;
  int error;
  bool lp_selected;
  const char* message;
};

class DeviceWriteErrors : public ::testing::TestWithParam<WriteErrorCase> {};

TEST_P(DeviceWriteErrors, EndTheRunWithTheMessageOfTheirCause) {
  const WriteErrorCase& c = GetParam();
  ScriptedDeviceCalls calls(c.kind);
  calls.lp_selected = c.lp_selected;
  calls.script_writes({0, 0, c.error});
  const std::string report = report_of_printing(calls);
  EXPECT_EQ(report.find(std::string("\n") + c.message + " in module VORTANEX"), 0u) << report;
  EXPECT_EQ(calls.taken, "Lo") << "what went before stays sent";
  EXPECT_EQ(calls.write_attempts, 3) << "the failed byte is not tried again";
  EXPECT_EQ(calls.closes, 1);
}

using Kind = ScriptedDeviceCalls::Kind;

INSTANTIATE_TEST_SUITE_P(
    PrinterDevice, DeviceWriteErrors,
    ::testing::Values(
        WriteErrorCase{"PaperOut", Kind::lp_printer, ENOSPC, true, "Out of paper"},
        // Only Linux's lp driver tells an off-line printer from a faulty one.
        WriteErrorCase{"LpOffLine", Kind::lp_printer, EIO, false,
                       has_linux_parallel_port ? "Device timeout" : "Device fault"},
        WriteErrorCase{"LpFault", Kind::lp_printer, EIO, true, "Device fault"},
        WriteErrorCase{"TimedOut", Kind::other, ETIMEDOUT, true, "Device timeout"},
        WriteErrorCase{"Busy", Kind::other, EBUSY, true, "Device timeout"},
        WriteErrorCase{"OtherDeviceIoError", Kind::other, EIO, true, "Device fault"},
        WriteErrorCase{"TerminalHungUp", Kind::terminal, EIO, true, "Device unavailable"},
        WriteErrorCase{"NoSuchDevice", Kind::other, ENODEV, true, "Device unavailable"},
        WriteErrorCase{"NoSuchAddress", Kind::terminal, ENXIO, true, "Device unavailable"},
        WriteErrorCase{"AnyOther", Kind::other, EINVAL, true, "Device I/O error"}),
    [](const ::testing::TestParamInfo<WriteErrorCase>& info) { return std::string(info.param.name); });

TEST(PrinterDevice, InterruptedWriteIsTriedAgainAndSendsTheByteOnce) {
  ScriptedDeviceCalls calls(Kind::terminal);
  calls.script_writes({EINTR, 0, EINTR, EINTR, 0, 0, 0});
  EXPECT_EQ(report_of_printing(calls), "");
  EXPECT_EQ(calls.taken, "Loop");
  EXPECT_EQ(calls.write_attempts, 7);
}

TEST(PrinterDevice, WriteTheDeviceCannotTakeYetWaitsUntilItCan) {
  ScriptedDeviceCalls calls(Kind::other);
  calls.script_writes({0, EAGAIN, EAGAIN, 0, 0});
  EXPECT_EQ(report_of_printing(calls), "");
  EXPECT_EQ(calls.taken, "Loop");
  EXPECT_GE(calls.polls, 1);
}

TEST(PrinterDevice, TheProgramsOwnTerminalIsRefused) {
  ScriptedDeviceCalls calls(Kind::terminal);
  calls.is_own_terminal = true;
  const std::string report = report_of_printing(calls);
  EXPECT_EQ(report.find("\nDevice unavailable in module VORTANEX"), 0u) << report;
  EXPECT_EQ(calls.write_attempts, 0);
  EXPECT_TRUE(calls.modes_set.empty()) << "its modes are not touched";
}

TEST(PrinterDevice, TerminalPrinterIsRawWhilePrintingAndGetsItsModesBack) {
  ScriptedDeviceCalls calls(Kind::terminal);
  EXPECT_EQ(report_of_printing(calls), "");
  ASSERT_EQ(calls.modes_set.size(), 2u);
  EXPECT_EQ(calls.modes_set[0].c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw while printing";
  EXPECT_EQ(calls.modes_set[0].c_oflag & OPOST, 0u);
  EXPECT_EQ(calls.modes_set[1].c_iflag, calls.modes_at_open.c_iflag);
  EXPECT_EQ(calls.modes_set[1].c_oflag, calls.modes_at_open.c_oflag);
  EXPECT_EQ(calls.modes_set[1].c_lflag, calls.modes_at_open.c_lflag);
}

// What a network printer or print queue says of itself, as a status byte.
TEST(NetworkPrinterStatus, StateReasonsAndAcceptingGiveTheStatusByte) {
  constexpr int idle = 3, processing = 4, stopped = 5;
  const struct {
    PrinterState printer;
    int status;
  } cases[] = {
      {{idle, {"none"}, true}, 223},
      {{processing, {"none"}, true}, 223},
      {{idle, {"media-empty-warning"}, true}, 223},
      {{stopped, {"none"}, true}, 199},
      {{idle, {"paused"}, true}, 199},
      {{idle, {"none"}, false}, 199},
      {{idle, {"media-empty"}, true}, 247},
      {{stopped, {"media-jam-error", "media-empty-error"}, true}, 247},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(status_of_printer(c.printer), c.status)
        << c.printer.state << " " << c.printer.reasons.back() << " " << c.printer.accepting_jobs;
  }
}

TEST(Lpt1Settings, TimeOutAndFormatAreCheckedAtTheStart) {
  const struct {
    const char* timeout;
    const char* format;
    bool accepted;
  } cases[] = {{"2", "text", true}, {"30", "raw", true}, {"0", "raw", false},
               {"2.5", "raw", false}, {"soon", "raw", false}, {"5", "pdf", false}};
  for (const auto& c : cases) {
    ::setenv("VORTANEX_LPT1_TIMEOUT", c.timeout, 1);
    ::setenv("VORTANEX_LPT1_FORMAT", c.format, 1);
    std::string problem;
    const auto settings = read_lpt1_settings(problem);
    EXPECT_EQ(settings.has_value(), c.accepted) << c.timeout << " " << c.format;
    EXPECT_EQ(problem.empty(), c.accepted) << problem;
  }
  ::unsetenv("VORTANEX_LPT1_TIMEOUT");
  ::unsetenv("VORTANEX_LPT1_FORMAT");
}

}  // namespace
}  // namespace vortanex::platform
