// The terminal figures of Vortanex, measured side by side in one run on private pseudo-terminals
// of 80 x 25 (tools/measure-terminal builds the programs and runs this):
//
// - start-up: the time from execve() until the whole first screen has arrived on the pty, for
//   each Vortanex binary given and for the baselines that only write the same bytes to /dev/tty
//   (bare_write_c; bare_write_cxx linked to libstdc++ like Vortanex; with --cxx-tinfo, the same
//   with libtinfo loaded, as Vortanex loads it, but never called). The runs of all programs
//   alternate, so that a busy machine slows them alike; medians are compared.
// - reads per paste: the read() calls (/proc/PID/io syscr) a Vortanex binary makes while 10,000
//   characters pasted at its first question arrive.
// - system calls per pass of the printer warning screen, counted with strace, when strace is
//   there.
// - system calls from execve() until the whole first screen is written, with strace, against
//   the C++ baseline's.
// - the start-up goals: the first Vortanex given at most 1.05 x the C++ baseline and at most 120
//   system calls before its first screen; with --check the exit status is 1 when one is missed.
//
//   terminal_figures [--runs N] [--term TERM] [--check] --c BARE_C --cxx BARE_CXX [--cxx-tinfo BARE]
//                    LABEL=VORTANEX...
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void die(const std::string& message) {
  std::fprintf(stderr, "terminal_figures: %s\n", message.c_str());
  std::exit(1);
}

struct Program {
  std::string label;
  std::string path;
  std::vector<std::string> arguments;  // after the path
};

// A program running on a pseudo-terminal of its own, as its controlling terminal.
struct PtyChild {
  pid_t pid = -1;
  int master = -1;
  int slave = -1;  // kept by us only when asked (to look at the input queue)
};

// Where the child writes the time at which it calls execve(), for the parent to read.
Clock::time_point* exec_time = nullptr;

PtyChild spawn_on_pty(const Program& program, const std::vector<std::string>& environment, bool keep_slave) {
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  termios modes{};
  cfmakeraw(&modes);  // the bytes arrive as they were written, whoever writes them
  PtyChild child;
  if (openpty(&child.master, &child.slave, nullptr, &modes, &size) != 0) die("openpty failed");
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.path.c_str()));
  for (const auto& argument : program.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  child.pid = fork();
  if (child.pid < 0) die("fork failed");
  if (child.pid == 0) {
    setsid();
    ioctl(child.slave, TIOCSCTTY, 0);
    dup2(child.slave, 0);
    dup2(child.slave, 1);
    dup2(child.slave, 2);
    if (child.slave > 2) close(child.slave);
    close(child.master);
    *exec_time = Clock::now();
    execve(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  if (!keep_slave) {
    close(child.slave);
    child.slave = -1;
  }
  return child;
}

// Reads what arrives on the master until `enough` says so or `quiet` passes without a byte;
// false when the deadline passed first.
bool read_until(int master, std::string& received, std::size_t wanted, std::chrono::milliseconds quiet,
                Clock::duration limit = std::chrono::seconds(10)) {
  const auto deadline = Clock::now() + limit;
  char buffer[8192];
  while (received.size() < wanted) {
    pollfd watched{master, POLLIN, 0};
    const int ready = poll(&watched, 1, static_cast<int>(quiet.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) return wanted == SIZE_MAX;  // quiet: the end when no count was wanted
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) return false;
    received.append(buffer, static_cast<std::size_t>(count));
    if (Clock::now() > deadline) return false;
  }
  return true;
}

void end_child(PtyChild& child) {
  kill(child.pid, SIGTERM);
  std::string rest;
  read_until(child.master, rest, SIZE_MAX, std::chrono::milliseconds(200), std::chrono::seconds(2));
  int status = 0;
  if (waitpid(child.pid, &status, WNOHANG) == 0) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, &status, 0);
  }
  close(child.master);
  if (child.slave >= 0) close(child.slave);
}

std::vector<std::string> environment_with(const std::string& term, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, "TERM=", 5) != 0) environment.emplace_back(*entry);
  }
  environment.push_back("TERM=" + term);
  for (const auto& entry : extra) environment.push_back(entry);
  return environment;
}

// The first screen a Vortanex binary sends: everything until it has been quiet for a while.
std::string first_screen_of(const Program& program, const std::vector<std::string>& environment) {
  PtyChild child = spawn_on_pty(program, environment, false);
  std::string screen;
  read_until(child.master, screen, SIZE_MAX, std::chrono::milliseconds(500));
  end_child(child);
  if (screen.empty()) die(program.path + " sent nothing");
  return screen;
}

// Microseconds from execve() until `wanted` bytes have arrived.
double start_up_time(const Program& program, const std::vector<std::string>& environment, std::size_t wanted) {
  PtyChild child = spawn_on_pty(program, environment, false);
  std::string received;
  if (!read_until(child.master, received, wanted, std::chrono::milliseconds(5000))) {
    die(program.label + ": the first screen did not arrive");
  }
  const auto arrived = Clock::now();
  const double micros = std::chrono::duration<double, std::micro>(arrived - *exec_time).count();
  end_child(child);
  return micros;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1))];
}

long io_counter(pid_t pid, const std::string& name) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  std::string key;
  long value = 0;
  while (io >> key >> value) {
    if (key == name + ":") return value;
  }
  die("cannot read /proc/" + std::to_string(pid) + "/io");
}

struct PasteFigures {
  long reads = 0;
  long writes = 0;
};

// Pastes `characters` digits at the first question and counts the system calls it takes the
// program to take them all in.
PasteFigures paste_reads(const Program& program, const std::vector<std::string>& environment,
                         std::size_t characters) {
  PtyChild child = spawn_on_pty(program, environment, true);
  std::string screen;
  read_until(child.master, screen, SIZE_MAX, std::chrono::milliseconds(300));
  const long reads_before = io_counter(child.pid, "syscr");
  const long writes_before = io_counter(child.pid, "syscw");

  std::string paste;
  for (std::size_t index = 0; index < characters; ++index) paste.push_back(static_cast<char>('0' + index % 10));
  fcntl(child.master, F_SETFL, fcntl(child.master, F_GETFL) | O_NONBLOCK);
  std::size_t sent = 0;
  char buffer[8192];
  const auto deadline = Clock::now() + std::chrono::seconds(30);
  for (;;) {
    if (Clock::now() > deadline) die(program.label + ": the paste was not taken in");
    pollfd watched{child.master, static_cast<short>(POLLIN | (sent < paste.size() ? POLLOUT : 0)), 0};
    const int ready = poll(&watched, 1, 300);
    if (ready < 0 && errno == EINTR) continue;
    if (ready == 0) {
      int waiting = 0;
      ioctl(child.slave, FIONREAD, &waiting);
      if (sent == paste.size() && waiting == 0) break;  // all taken in, and the program is quiet
      continue;
    }
    if ((watched.revents & POLLIN) != 0) {
      [[maybe_unused]] const ssize_t count = read(child.master, buffer, sizeof buffer);
    }
    if ((watched.revents & POLLOUT) != 0 && sent < paste.size()) {
      const ssize_t count = write(child.master, paste.data() + sent, paste.size() - sent);
      if (count > 0) sent += static_cast<std::size_t>(count);
    }
  }
  PasteFigures figures{io_counter(child.pid, "syscr") - reads_before, io_counter(child.pid, "syscw") - writes_before};
  end_child(child);
  return figures;
}

void send(int master, const std::string& text) {
  if (write(master, text.data(), text.size()) != static_cast<ssize_t>(text.size())) die("cannot type");
  usleep(150'000);
}

// System calls per pass of the printer warning screen: the program runs under strace with a
// printer that is not ready, and the calls between consecutive polls of the steady passes are
// counted. Empty when strace is not there.
std::optional<std::pair<double, double>> printer_pass_calls(const Program& program, const std::string& term,
                                                            const std::string& scratch) {
  if (system("command -v strace >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string status_file = scratch + "/lpt1.status";
  const std::string log = scratch + "/printer.strace";
  std::ofstream(status_file, std::ios::binary) << '\0';
  Program traced{program.label, "/usr/bin/strace", {"-qq", "-o", log, "--", program.path}};
  if (access(traced.path.c_str(), X_OK) != 0) traced.path = "/bin/strace";
  PtyChild child = spawn_on_pty(traced, environment_with(term, {"VORTANEX_LPT1_STATUS=" + status_file}), false);
  std::string seen;
  read_until(child.master, seen, SIZE_MAX, std::chrono::milliseconds(500));
  send(child.master, "1296\r");
  send(child.master, "20\r");
  send(child.master, "p\r");
  usleep(2'000'000);
  end_child(child);

  std::ifstream lines(log);
  std::vector<int> calls_between_polls;
  int count = -1;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("---", 0) == 0 || line.rfind("+++", 0) == 0) continue;
    if (line.rfind("poll(", 0) == 0) {
      if (count >= 0) calls_between_polls.push_back(count + 1);
      count = 0;
    } else if (count >= 0) {
      ++count;
    }
  }
  // The steady passes: the first ones draw the screen, the last one is the termination.
  if (calls_between_polls.size() < 5) return std::nullopt;
  std::vector<double> steady(calls_between_polls.end() - 4, calls_between_polls.end() - 1);
  return std::pair{*std::min_element(steady.begin(), steady.end()), *std::max_element(steady.begin(), steady.end())};
}

// The system calls from execve() until the program has written `wanted` bytes to the terminal
// (its first screen), counted with strace. Empty when strace is not there.
std::optional<int> calls_before_first_screen(const Program& program, const std::vector<std::string>& environment,
                                             std::size_t wanted, const std::string& scratch) {
  if (system("command -v strace >/dev/null 2>&1") != 0) return std::nullopt;
  const std::string log = scratch + "/start-up.strace";
  Program traced{program.label, "/usr/bin/strace", {"-qq", "-o", log, "--", program.path}};
  for (const auto& argument : program.arguments) traced.arguments.push_back(argument);
  if (access(traced.path.c_str(), X_OK) != 0) traced.path = "/bin/strace";
  PtyChild child = spawn_on_pty(traced, environment, false);
  std::string screen;
  read_until(child.master, screen, wanted, std::chrono::milliseconds(5000));
  usleep(100'000);
  end_child(child);
  std::ifstream lines(log);
  int calls = 0;
  std::size_t written = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("---", 0) == 0 || line.rfind("+++", 0) == 0) continue;
    ++calls;
    // write(FD, ..., COUNT) = WRITTEN, to the terminal (not standard error)
    if (line.rfind("write(", 0) == 0 && line.rfind("write(2,", 0) != 0) {
      const auto equals = line.rfind(" = ");
      if (equals != std::string::npos) written += static_cast<std::size_t>(std::max(0L, std::atol(line.c_str() + equals + 3)));
      if (written >= wanted) return calls;
    }
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 100;
  bool check = false;
  std::string term = "xterm-256color";
  std::string bare_c, bare_cxx, bare_cxx_tinfo;
  std::vector<Program> vortanex;
  for (int index = 1; index < argc; ++index) {
    const std::string argument = argv[index];
    auto value = [&] {
      if (index + 1 >= argc) die("missing value after " + argument);
      return std::string(argv[++index]);
    };
    if (argument == "--runs") {
      runs = std::stoi(value());
    } else if (argument == "--term") {
      term = value();
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--c") {
      bare_c = value();
    } else if (argument == "--cxx") {
      bare_cxx = value();
    } else if (argument == "--cxx-tinfo") {
      bare_cxx_tinfo = value();
    } else if (const auto equals = argument.find('='); equals != std::string::npos) {
      vortanex.push_back({argument.substr(0, equals), argument.substr(equals + 1), {}});
    } else {
      die("usage: terminal_figures [--runs N] [--term TERM] [--check] --c BARE_C --cxx BARE_CXX "
          "[--cxx-tinfo BARE] LABEL=VORTANEX...");
    }
  }
  if (vortanex.empty() || bare_c.empty() || bare_cxx.empty()) die("name the baselines and at least one Vortanex");

  exec_time = static_cast<Clock::time_point*>(
      mmap(nullptr, sizeof(Clock::time_point), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  if (exec_time == MAP_FAILED) die("mmap failed");
  signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> environment = environment_with(term);

  // The baselines write what the first Vortanex given sends for its first screen.
  std::vector<std::size_t> screen_sizes;
  std::string bytes;
  for (const auto& program : vortanex) {
    const std::string screen = first_screen_of(program, environment);
    if (bytes.empty()) bytes = screen;
    screen_sizes.push_back(screen.size());
  }
  if (bytes.find('\0') != std::string::npos) die("the first screen holds a NUL byte");
  std::vector<Program> programs = {{"bare write (C)", bare_c, {bytes}}, {"bare write (C++)", bare_cxx, {bytes}}};
  std::vector<std::size_t> wanted = {bytes.size(), bytes.size()};
  if (!bare_cxx_tinfo.empty()) {
    programs.push_back({"bare write (C++, tinfo)", bare_cxx_tinfo, {bytes}});
    wanted.push_back(bytes.size());
  }
  const std::size_t first_vortanex = programs.size();
  for (std::size_t index = 0; index < vortanex.size(); ++index) {
    programs.push_back(vortanex[index]);
    wanted.push_back(screen_sizes[index]);
  }

  std::printf("TERM=%s, 80 x 25, %d runs of each program, alternating\n\n", term.c_str(), runs);
  std::vector<std::vector<double>> times(programs.size());
  for (int run = 0; run < runs; ++run) {
    for (std::size_t step = 0; step < programs.size(); ++step) {
      const std::size_t index = (step + static_cast<std::size_t>(run)) % programs.size();
      times[index].push_back(start_up_time(programs[index], environment, wanted[index]));
    }
  }
  const double c_median = median(times[0]);
  const double cxx_median = median(times[1]);
  std::printf("start-up, exec to the whole first screen on the pty (microseconds)\n");
  std::printf("  %-22s %8s %8s %8s %10s %10s %7s\n", "program", "median", "p10", "p90", "/ C", "/ C++", "bytes");
  for (std::size_t index = 0; index < programs.size(); ++index) {
    const double m = median(times[index]);
    std::printf("  %-22s %8.0f %8.0f %8.0f %10.2f %10.2f %7zu\n", programs[index].label.c_str(), m,
                percentile(times[index], 0.1), percentile(times[index], 0.9), m / c_median, m / cxx_median,
                wanted[index]);
  }

  std::printf("\nreads per 10,000-character paste at the first question\n");
  std::printf("  %-22s %8s %8s\n", "program", "read()s", "write()s");
  for (const auto& program : vortanex) {
    const PasteFigures figures = paste_reads(program, environment, 10'000);
    std::printf("  %-22s %8ld %8ld\n", program.label.c_str(), figures.reads, figures.writes);
  }

  char scratch_template[] = "/tmp/terminal_figures.XXXXXX";
  const char* scratch = mkdtemp(scratch_template);
  if (scratch == nullptr) die("mkdtemp failed");
  std::printf("\nsystem calls per pass of the printer warning screen (strace)\n");
  for (const auto& program : vortanex) {
    const auto calls = printer_pass_calls(program, term, scratch);
    if (calls) {
      std::printf("  %-22s %8.0f to %.0f\n", program.label.c_str(), calls->first, calls->second);
    } else {
      std::printf("  %-22s %8s\n", program.label.c_str(), "(no strace, or too few passes)");
    }
  }

  std::printf("\nsystem calls from exec until the whole first screen is written (strace)\n");
  std::optional<int> first_calls;
  for (std::size_t index = 1; index < programs.size(); ++index) {
    const auto calls = calls_before_first_screen(programs[index], environment, wanted[index], scratch);
    if (index == first_vortanex) first_calls = calls;
    if (calls) {
      std::printf("  %-22s %8d\n", programs[index].label.c_str(), *calls);
    } else {
      std::printf("  %-22s %8s\n", programs[index].label.c_str(), "(no strace)");
    }
  }

  const double ratio = median(times[first_vortanex]) / cxx_median;
  const bool fast_enough = ratio <= 1.05;
  const bool few_calls = !first_calls || *first_calls <= 120;
  std::printf("\nstart-up goals for %s: %.2f x the C++ writer (at most 1.05): %s; %s system calls before "
              "the first screen (at most 120): %s\n",
              programs[first_vortanex].label.c_str(), ratio, fast_enough ? "met" : "NOT MET",
              first_calls ? std::to_string(*first_calls).c_str() : "?", few_calls ? "met" : "NOT MET");
  if (!bare_cxx_tinfo.empty()) {
    std::printf("  against the C++ writer that loads libtinfo: %.2f x (loading it alone: %.2f x the C++ writer)\n",
                median(times[first_vortanex]) / median(times[2]), median(times[2]) / cxx_median);
  }
  std::string cleanup = std::string("rm -rf '") + scratch + "'";
  [[maybe_unused]] const int removed = system(cleanup.c_str());
  return check && !(fast_enough && few_calls) ? 1 : 0;
}
