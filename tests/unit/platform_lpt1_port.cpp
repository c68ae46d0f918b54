// LPT1 on a local device, driven through scripted system calls: how each failure of the device
// ends the run, and that an interrupted write is retried without sending a byte twice.
#include <gtest/gtest.h>
#include <linux/lp.h>
#include <linux/major.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <csignal>
#include <utility>
#include <deque>
#include <string>

#include "console/line_printer.hpp"
#include "fakes.hpp"
#include "platform/posix/device_calls.hpp"
#include "platform/posix/ipp_port.hpp"
#include "platform/posix/posix_calls.hpp"
#include "platform/posix/signals.hpp"
#include "platform/shared/lpt1_port.hpp"
#include "platform/shared/lpt1_problem.hpp"
#include "platform/shared/lpt1_settings.hpp"

namespace vortanex::platform {
namespace {

using vortanex::testing::RecordingFatalConsole;
using vortanex::testing::exit_status_of;

// open() hands this descriptor out and poll() looks for it: an entry for another descriptor in the
// same wait gets no events.
constexpr int device_fd = 42;

// A character device: an lp printer, a terminal-type printer or another one, whose writes do
// what the script says.
class ScriptedDeviceCalls : public DeviceCalls {
 public:
  // The kind decides two answers: fstat() gives lp_printer the lp major number, and tcgetattr()
  // succeeds for terminal alone. A terminal and another device share one device number, so only
  // tcgetattr() tells them apart.
  enum class Kind { lp_printer, terminal, other };
  explicit ScriptedDeviceCalls(Kind kind) : kind_(kind) {}

  // The open fails with this errno (0: it succeeds); fstat gives this file type.
  int open_error = 0;
  mode_t file_type = S_IFCHR;

  // Each write takes the next scripted outcome: 0 for "the byte is taken", else the errno it
  // fails with. Once the script is used up every byte is taken.
  void script_writes(std::deque<int> outcomes) { outcomes_ = std::move(outcomes); }

  int open(const char*, int) override {
    if (open_error == 0) return device_fd;
    errno = open_error;
    return -1;
  }
  // Counted so that a test can require exactly one close, also after a failed write.
  int close(int) override {
    ++closes;
    return 0;
  }
  int fstat(int, struct stat* status) override {
    *status = {};
    status->st_mode = file_type | 0660;
    status->st_rdev = kind_ == Kind::lp_printer ? makedev(LP_MAJOR, 0) : makedev(136, 7);
    return 0;
  }
  // Takes one byte whatever length is asked for. An outcome is used up even when it is a failure,
  // and a refused byte never reaches `taken`: with {0, 0, ENOSPC}, "Loop" leaves "Lo" there after
  // three attempts.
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
    // exchange() clears the flag before the signal goes out, so only the first wait brings a stop.
    // raise() returns after an installed handler has run, so the request is already noted when
    // this poll reports the device ready.
    if (std::exchange(stop_at_poll, false)) std::raise(SIGTSTP);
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
  bool stop_at_poll = false;  // a stop arrives during the first wait for the device
  // The flags of a terminal in ordinary line mode. They have to be set here for the raw-mode test
  // to mean something: it checks that some of them are cleared while printing and that all three
  // fields come back.
  termios modes_at_open = [] {
    termios modes{};
    modes.c_iflag = ICRNL | IXON;
    modes.c_oflag = OPOST | ONLCR;
    modes.c_lflag = ICANON | ECHO | ISIG;
    return modes;
  }();
  std::string taken;
  std::vector<termios> modes_set;
  // Counts refused writes too, so attempts less the size of `taken` is the number of failures and
  // retries.
  int write_attempts = 0;
  int polls = 0;
  int closes = 0;

 private:
  Kind kind_;
  std::deque<int> outcomes_;
  int tcgetattr_calls = 0;
};

// The scripted open() ignores the path, so no such device need exist; the name matters only in the
// problem line, which quotes it.
Lpt1Settings redirected_to_device() {
  Lpt1Settings settings;
  settings.redirection = "/dev/printer";
  return settings;
}

// Prints "Loop" on the device and gives what the fatal error report says (empty if none).
std::string report_of_printing(ScriptedDeviceCalls& calls) {
  RecordingFatalConsole console;
  // The port lives until this function returns, so by the time a caller looks at `calls`, both the
  // printer and the port are gone and what they do on their way out, such as closing or setting
  // modes back, has been counted.
  const auto port = make_device_port(redirected_to_device(), calls);
  {
    // The inner block ends the printer before the console's output is read, and before the port it
    // refers to goes away.
    LinePrinter printer(*port);
    exit_status_of([&] { printer.print_item("Loop"); });
  }
  return console.output;
}

// One row for each cause. `name` becomes part of the test's name, so it may hold only letters and
// digits; `lp_selected` reaches the port only through lp_status(); `message` leaves out the
// leading line feed and the module, which the test adds.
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
  // "L" and "o" are taken and the third write, the second "o", meets the error.
  calls.script_writes({0, 0, c.error});
  const std::string report = report_of_printing(calls);
  // Position 0 means that the report starts with this text; a report with something before it
  // fails just as one without it does.
  EXPECT_EQ(report.find(std::string("\n") + c.message + " in module VORTANEX"), 0u) << report;
  EXPECT_EQ(calls.taken, "Lo") << "what went before stays sent";
  EXPECT_EQ(calls.write_attempts, 3) << "the failed byte is not tried again";
  EXPECT_EQ(calls.closes, 1);
}

using Kind = ScriptedDeviceCalls::Kind;

// EIO stands in four rows because the number alone does not settle the message: it depends on
// whether the device is an lp printer, whether that printer is selected, and whether a terminal
// still answers tcgetattr().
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
  // Three interruptions and four bytes taken make the seven attempts: one retry before "L", two
  // before the first "o", none after it.
  calls.script_writes({EINTR, 0, EINTR, EINTR, 0, 0, 0});
  EXPECT_EQ(report_of_printing(calls), "");
  EXPECT_EQ(calls.taken, "Loop");
  EXPECT_EQ(calls.write_attempts, 7);
}

TEST(PrinterDevice, WriteTheDeviceCannotTakeYetWaitsUntilItCan) {
  ScriptedDeviceCalls calls(Kind::other);
  // "L" goes out, the next byte is refused twice and then taken, and the last 0 takes the second
  // "o". The script is then used up, so "p" is taken by default. The number of waits is left open:
  // one may serve both refusals.
  calls.script_writes({0, EAGAIN, EAGAIN, 0, 0});
  EXPECT_EQ(report_of_printing(calls), "");
  EXPECT_EQ(calls.taken, "Loop");
  EXPECT_GE(calls.polls, 1);
}

// A stop that arrives while the printer trickles (takes a byte now and then) is acted on at the
// first wait, through the terminal's job control, not once the listing is through: one pending
// as the listing starts, and one that arrives during a wait after which the device, said to be
// ready, still refuses the byte.
TEST(PrinterDevice, AStopWhileThePrinterTricklesIsActedOnAtTheFirstWait) {
  // This has to succeed before any SIGTSTP is raised: without a handler the signal's default
  // action would suspend the test program itself.
  ASSERT_TRUE(install_signal_handling());
  struct Case {
    const char* what;
    std::deque<int> writes;
    bool stop_at_poll;
  };
  // Both scripts refuse the second byte first, so the first wait comes with only "L" taken. In the
  // first case the signal is raised before printing starts; in the second poll() raises it, and a
  // third EAGAIN refuses the byte after that wait.
  for (const Case& item : {Case{"pending at the start", {0, EAGAIN, EAGAIN, 0, EAGAIN, 0, 0}, false},
                           Case{"during the wait", {0, EAGAIN, EAGAIN, EAGAIN, 0}, true}}) {
    ScriptedDeviceCalls calls(Kind::other);
    calls.script_writes(item.writes);
    calls.stop_at_poll = item.stop_at_poll;
    std::vector<std::size_t> bytes_taken_at_stops;
    // The handler may be called with no stop pending, so only a call that takes a request is
    // noted. It holds references to `calls` and to the vector, both local to this round of the
    // loop.
    set_job_control_handler([&] {
      if (take_stop_request() != 0) bytes_taken_at_stops.push_back(calls.taken.size());
    });
    if (!item.stop_at_poll) std::raise(SIGTSTP);
    const std::string report = report_of_printing(calls);
    // Taken out before the objects it refers to end with this round, so that a later signal cannot
    // reach them.
    set_job_control_handler(nullptr);
    EXPECT_EQ(report, "") << item.what;
    EXPECT_EQ(calls.taken, "Loop") << item.what;
    // One entry of 1 says that the stop was taken once, after "L" and before the first "o". Acting
    // on it after the whole text would give 4, and taking it twice would give two entries.
    EXPECT_EQ(bytes_taken_at_stops, std::vector<std::size_t>{1}) << item.what;
  }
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
  // The first entry is the change to raw, the second the return to the old modes. The check must
  // end the test on failure, since the lines below index both entries.
  ASSERT_EQ(calls.modes_set.size(), 2u);
  EXPECT_EQ(calls.modes_set[0].c_lflag & (ICANON | ECHO | ISIG), 0u) << "raw while printing";
  EXPECT_EQ(calls.modes_set[0].c_oflag & OPOST, 0u);
  EXPECT_EQ(calls.modes_set[1].c_iflag, calls.modes_at_open.c_iflag);
  EXPECT_EQ(calls.modes_set[1].c_oflag, calls.modes_at_open.c_oflag);
  EXPECT_EQ(calls.modes_set[1].c_lflag, calls.modes_at_open.c_lflag);
}

// What a network printer or print queue says of itself, as a status byte.
TEST(NetworkPrinterStatus, StateReasonsAndAcceptingGiveTheStatusByte) {
  // The table fixes which sign wins. An empty tray gives 247 even when the printer is stopped and
  // the reason comes second in the list, but the same reason with "-warning" leaves the status at
  // 223. Stopped, paused or not accepting jobs gives 199.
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
    // The failure text takes the last reason, so each row needs at least one; "none" fills that
    // place.
    EXPECT_EQ(status_of_printer(c.printer), c.status)
        << c.printer.state << " " << c.printer.reasons.back() << " " << c.printer.accepting_jobs;
  }
}

// Why LPT1 failed, as the line on standard error names it.
TEST(PrinterDevice, EachFailureNotesItsReasonForStandardError) {
  const struct {
    const char* name;
    Kind kind;
    int open_error;
    mode_t file_type;
    bool own_terminal;
    // 0 leaves the script empty, so that every write succeeds; another value strikes the first
    // byte.
    int write_error;
    const char* reason;
  } cases[] = {
      {"missing", Kind::other, ENOENT, S_IFCHR, false, 0, "No such file or directory"},
      {"not allowed", Kind::other, EACCES, S_IFCHR, false, 0, "Permission denied"},
      {"a plain file", Kind::other, 0, S_IFREG, false, 0,
       "a plain file, not a printer device (file:PATH prints into a file)"},
      {"a directory", Kind::other, 0, S_IFDIR, false, 0, "a directory, not a printer device"},
      {"the own terminal", Kind::terminal, 0, S_IFCHR, true, 0, "the terminal Vortanex runs in, not a printer"},
      {"a write error", Kind::other, 0, S_IFCHR, false, ENODEV, "No such device"},
  };
  for (const auto& c : cases) {
    // The noted problem outlives the port that noted it. Clearing it for each row keeps a row that
    // notes nothing from passing on the reason of the row before.
    clear_lpt1_problem();
    ScriptedDeviceCalls calls(c.kind);
    calls.open_error = c.open_error;
    calls.file_type = c.file_type;
    calls.is_own_terminal = c.own_terminal;
    if (c.write_error != 0) calls.script_writes({c.write_error});
    EXPECT_NE(report_of_printing(calls), "") << c.name;
    EXPECT_EQ(lpt1_problem_line(),
              std::string("vortanex: LPT1 is /dev/printer: ") + c.reason + "; see VORTANEX_LPT1 in vortanex(1)\n")
        << c.name;
  }
  // A device that serves clears what an earlier failure noted.
  ScriptedDeviceCalls calls(Kind::other);
  // Nothing is cleared before this run, so the "No such device" of the last row is still noted
  // when it starts.
  EXPECT_EQ(report_of_printing(calls), "");
  EXPECT_EQ(lpt1_problem_line(), "");
}

TEST(PrinterDevice, AStatusFileThatCannotBeReadIsNotedAndReadsAsNotReady) {
  clear_lpt1_problem();
  ScriptedDeviceCalls calls(Kind::other);
  Lpt1Settings settings = redirected_to_device();
  settings.status_file = "/nonexistent/lpt1.status";
  // The port is a temporary that ends with this statement, so the line checked next must be kept
  // outside it.
  EXPECT_EQ(make_device_port(settings, calls)->read_status(), 255);
  EXPECT_EQ(lpt1_problem_line(),
            "vortanex: LPT1 is /dev/printer: its status file /nonexistent/lpt1.status: No such file or directory; "
            "see VORTANEX_LPT1 in vortanex(1)\n");
  // Keeps the note from reaching a later test in the same process.
  clear_lpt1_problem();
}

TEST(Lpt1Settings, AreCheckedAtTheStart) {
  // An empty string stands for a variable that is not set. The timeout must be a whole number of
  // seconds above 0, so "0", "2.5" and "soon" are refused, and "file:" and "pdf:" need a path
  // after the colon.
  const struct {
    const char* lpt1;
    const char* timeout;
    const char* format;
    bool accepted;
  } cases[] = {{"/dev/usb/lp0", "2", "text", true}, {"", "30", "raw", true},   {"", "0", "raw", false},
               {"", "2.5", "raw", false},           {"", "soon", "raw", false}, {"", "5", "pdf", false},
               {"file:/tmp/x", "", "", true},         {"file:", "", "", false},     {"pdf:", "", "", false},
               {"pdf:design.pdf", "", "text", true}};
  for (const auto& c : cases) {
    const SettingLookup lookup = [&c](const char* name) -> std::optional<std::string> {
      const std::string_view setting = name;
      const char* value = setting == "VORTANEX_LPT1"           ? c.lpt1
                          : setting == "VORTANEX_LPT1_TIMEOUT" ? c.timeout
                          : setting == "VORTANEX_LPT1_FORMAT"  ? c.format
                                                               : "";
      // Turns the table's empty string into "not set", the answer a name outside the three also
      // gets.
      if (*value == '\0') return std::nullopt;
      return std::string(value);
    };
    std::string problem;
    const auto settings = parse_lpt1_settings(lookup, problem);
    EXPECT_EQ(settings.has_value(), c.accepted) << c.lpt1 << " " << c.timeout << " " << c.format;
    // A reason must be given exactly when the settings are refused.
    EXPECT_EQ(problem.empty(), c.accepted) << problem;
  }
}

TEST(Lpt1Settings, ComeFromTheEnvironment) {
  ::setenv("VORTANEX_LPT1", "pdf:design.pdf", 1);
  ::setenv("VORTANEX_LPT1_TIMEOUT", "7", 1);
  std::string problem;
  // The variables are removed right after this call and before the ASSERT, which would leave the
  // test on failure and let them reach later tests.
  const auto settings = read_lpt1_settings(problem);
  ::unsetenv("VORTANEX_LPT1");
  ::unsetenv("VORTANEX_LPT1_TIMEOUT");
  ASSERT_TRUE(settings.has_value()) << problem;
  EXPECT_EQ(settings->redirection, "pdf:design.pdf");
  EXPECT_EQ(settings->timeout, std::chrono::seconds(7));
}

}  // namespace
}  // namespace vortanex::platform
