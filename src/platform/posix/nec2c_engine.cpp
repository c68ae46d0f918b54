/*
 * Runs one child process per deck and gathers their output files in deck order. run() writes the
 * decks into a fresh folder, starts children up to a limit, and sits in one poll() loop over their
 * pipes and the signal wakeup descriptor; end of file on a pipe marks a run as ended, after which
 * its status is collected and its output read. Workspace holds the folder, the children and the
 * progress bar, and once the folder is made, each return goes through finish(), which tidies it.
 * The exit action reaches the same Workspace through a static pointer, so analyses must not
 * overlap.
 */
#include "platform/posix/nec2c_engine.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/shared/exit_actions.hpp"
#include "platform/posix/posix_calls.hpp"
#include "platform/posix/signals.hpp"

namespace vortanex::platform {
namespace {

using antenna_model::EngineOutcome;
using Clock = std::chrono::steady_clock;

// More runs at once than this would only share the same processors and memory (a run of 99
// elements holds a matrix of some 230 MB).
constexpr unsigned most_runs_at_once = 8;

// A pid or descriptor of -1 means there is nothing to kill or close, which is how end_runs()
// passes over runs not yet started or already collected.
struct Run {
  pid_t pid = -1;
  int messages = -1;  // the read end of the pipe of its standard output and error
  std::string said;
};

// Everything that must go however the analysis ends; shared with the exit action, which a
// termination signal runs.
struct Workspace {
  std::string folder;
  std::vector<Run> runs;
  bool progress_shown = false;

  // SIGKILL ends even a stopped process, and the waitpid() after it leaves no zombie behind.
  // Resetting both fields makes a second call harmless.
  void end_runs() {
    for (Run& run : runs) {
      if (run.pid > 0) {
        kill(run.pid, SIGKILL);
        while (waitpid(run.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        run.pid = -1;
      }
      if (run.messages >= 0) close(run.messages);
      run.messages = -1;
    }
  }
  // Unlinks the plain files one by one, since rmdir() takes only an empty folder; nothing here
  // descends into subfolders. The cleared name makes a later call return at once.
  void remove_folder() {
    if (folder.empty()) return;
    if (DIR* listing = opendir(folder.c_str())) {
      while (const dirent* entry = readdir(listing)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        unlink((folder + "/" + entry->d_name).c_str());
      }
      closedir(listing);
    }
    rmdir(folder.c_str());
    folder.clear();
  }
  void clear_progress() {
    if (!progress_shown) return;
    // Spaces written over the bar between two carriage returns leave the cursor in the first
    // column; the minus one leaves out the terminating NUL.
    static constexpr char blank[] = "\r                                                            \r";
    [[maybe_unused]] ssize_t written = write(STDERR_FILENO, blank, sizeof blank - 1);
    progress_shown = false;
  }
  void tidy() {
    // The runs must end first: one still alive could create a file after the folder was listed,
    // and rmdir() would then fail.
    end_runs();
    remove_folder();
    clear_progress();
  }
};

void show_progress(Workspace& workspace, std::size_t done, std::size_t total) {
  constexpr std::size_t width = 26;
  // Integer division rounds down, so the bar is full only when all steps are done: 3 of 10 gives 3
  // * 26 / 10 = 7 marks and 19 dots. A total of zero shows a full bar instead of dividing by zero.
  const std::size_t filled = total == 0 ? width : done * width / total;
  std::string bar = "\rnec2c [" + std::string(filled, '#') + std::string(width - filled, '.') + "] " +
                    std::to_string(done) + "/" + std::to_string(total) + " steps";
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, bar.data(), bar.size());
  workspace.progress_shown = true;
}

bool write_file(const std::string& path, const std::string& text) {
  // O_EXCL refuses a name that already exists, and 0600 keeps the deck readable by its owner only.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  std::size_t at = 0;
  // write() may take only part of the text, so the loop goes on from where it stopped. A return of
  // zero counts as failure, or the loop could spin forever.
  while (at < text.size()) {
    const ssize_t written = write(fd, text.data() + at, text.size() - at);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      close(fd);
      return false;
    }
    at += static_cast<std::size_t>(written);
  }
  // Some file systems report a failed write only at close(), so its result decides too.
  return close(fd) == 0;
}

// Replaces whatever `text` held. After a read error it returns false with the part read so far
// still in `text`.
bool read_file(const std::string& path, std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  char buffer[65536];
  std::size_t count;
  text.clear();
  while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, count);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// Steps count from 0 in the code and from 1 in file names and messages: step 0 with "nec" gives
// "step01.nec".
std::string step_name(std::size_t step, const char* ending) {
  char name[32];
  std::snprintf(name, sizeof name, "step%02zu.%s", step + 1, ending);
  return name;
}

// Starts nec2c on one deck in the folder; its standard output and error go to a pipe, whose end
// also tells when it has ended.
bool start_run(const std::string& program, const std::string& folder, std::size_t step, Run& run) {
  int ends[2];
  if (!open_nonblocking_pipe(ends)) return false;
  // The file names carry no folder because the child changes into it before exec. They are built
  // before fork(), as allocating memory in the child is not async-signal-safe.
  const std::string input = "-i" + step_name(step, "nec");
  const std::string output = "-o" + step_name(step, "out");
  char* const arguments[] = {const_cast<char*>(program.c_str()), const_cast<char*>(input.c_str()),
                             const_cast<char*>(output.c_str()), nullptr};
  const pid_t pid = fork();
  if (pid < 0) {
    close(ends[0]);
    close(ends[1]);
    return false;
  }
  if (pid == 0) {
    // Only async-signal-safe calls from here to exec.
    sigset_t none;
    sigemptyset(&none);
    // The signal mask survives exec, so without this nec2c would start with whatever this thread
    // had blocked.
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const int null_input = open("/dev/null", O_RDONLY);
    if (null_input >= 0) dup2(null_input, STDIN_FILENO);
    // The pipe's own descriptors close on exec, but copies made by dup2() do not, so nec2c keeps
    // just these two as its way to the pipe.
    dup2(ends[1], STDOUT_FILENO);
    dup2(ends[1], STDERR_FILENO);
    if (chdir(folder.c_str()) == 0) execv(program.c_str(), arguments);
    // Reached only when chdir() or execv() failed; run() then reports exit status 127. _exit()
    // skips the exit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  // The parent must drop its write end, or the read end would never reach end of file and the run
  // would never count as ended.
  close(ends[1]);
  run.pid = pid;
  run.messages = ends[0];
  run.said.clear();
  return true;
}

std::string first_line(const std::string& text) {
  const std::size_t start = text.find_first_not_of(" \n");
  if (start == std::string::npos) return "";
  // Without a line break, find() gives npos and substr() cuts the huge length down to the rest of
  // the text.
  return text.substr(start, text.find('\n', start) - start);
}

// Trims blanks at both ends of the last line that has anything else on it: "a\n  bad card \n"
// gives "bad card".
std::string last_line(const std::string& text) {
  const std::size_t end = text.find_last_not_of(" \n");
  if (end == std::string::npos) return "";
  const std::size_t after_break = text.rfind('\n', end) + 1;  // 0 when there is no break: npos + 1
  const std::size_t start = text.find_first_not_of(' ', after_break);
  return text.substr(start, end + 1 - start);
}

}  // namespace

std::string find_on_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return access(program.c_str(), X_OK) == 0 ? program : "";
  const char* path = std::getenv("PATH");
  std::string folders = path != nullptr ? path : "/usr/bin:/bin";
  std::size_t at = 0;
  // The comparison includes the size itself so that an empty entry after a trailing colon is still
  // tried: "/a:" gives "/a" and then the current folder.
  while (at <= folders.size()) {
    std::size_t end = folders.find(':', at);
    if (end == std::string::npos) end = folders.size();
    // An empty entry is the current folder.
    const std::string candidate = (end > at ? folders.substr(at, end - at) : std::string(".")) + "/" + program;
    struct stat status {};
    // access() alone would accept a folder, whose X bit means that it can be searched.
    if (stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    at = end + 1;
  }
  return "";
}

Nec2cEngine::Nec2cEngine(std::string program) : program_(std::move(program)) {}

EngineOutcome Nec2cEngine::run(const std::vector<std::string>& decks, int time_limit_seconds,
                               std::vector<std::string>& outputs, std::string& problem) {
  const std::string program = find_on_path(program_);
  if (program.empty()) {
    problem = "the analysis needs nec2c (Debian: apt-get install nec2c)";
    return EngineOutcome::missing;
  }
  if (!install_signal_handling()) {
    problem = std::string("cannot set up the signal handling: ") + std::strerror(errno);
    return EngineOutcome::failed;
  }
  const char* temporary = std::getenv("TMPDIR");
  std::string pattern = std::string(temporary != nullptr && *temporary != '\0' ? temporary : "/tmp") + "/vortanex-nec.XXXXXX";
  // mkdtemp() replaces the X's in place, so `pattern` holds the real folder name afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    problem = "cannot make a temporary folder for nec2c (" + pattern + "): " + std::strerror(errno);
    return EngineOutcome::failed;
  }
  static Workspace* active = nullptr;  // the exit action's way to the workspace
  Workspace workspace;
  workspace.folder = pattern;
  active = &workspace;
  const ExitActionHandle exit_action = add_exit_action([] {
    if (active != nullptr) active->tidy();
  });
  // The exit action stays in place until the tidying is over, so a termination in between still
  // finishes it. The pointer is cleared before `workspace` goes out of scope.
  const auto finish = [&](EngineOutcome outcome) {
    workspace.tidy();
    active = nullptr;
    remove_exit_action(exit_action);
    return outcome;
  };

  for (std::size_t step = 0; step < decks.size(); ++step) {
    if (!write_file(workspace.folder + "/" + step_name(step, "nec"), decks[step])) {
      problem = "cannot write nec2c's deck in " + workspace.folder + ": " + std::strerror(errno);
      return finish(EngineOutcome::failed);
    }
  }
  const bool show = isatty(STDERR_FILENO) == 1;
  const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
  // hardware_concurrency() may give 0 when the number is unknown, hence the floor of 1. 20 decks
  // on 4 processors run 4 at once, on 16 processors 8. With no decks the loop below is skipped and
  // the outcome is done.
  const std::size_t at_once = std::min<std::size_t>({decks.size(), processors, most_runs_at_once});
  workspace.runs.assign(decks.size(), Run{});
  outputs.assign(decks.size(), std::string());
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(time_limit_seconds);
  std::size_t started = 0;
  std::size_t finished = 0;
  std::size_t running = 0;
  if (show) show_progress(workspace, 0, decks.size());
  while (finished < decks.size()) {
    while (running < at_once && started < decks.size()) {
      if (!start_run(program, workspace.folder, started, workspace.runs[started])) {
        problem = std::string("cannot start nec2c: ") + std::strerror(errno);
        return finish(EngineOutcome::failed);
      }
      ++started;
      ++running;
    }
    std::vector<pollfd> watched;
    std::vector<std::size_t> watched_step;
    // The wakeup descriptor always takes entry 0, so entry k of `watched` belongs to entry k - 1
    // of `watched_step`.
    watched.push_back({signal_wakeup_fd(), POLLIN, 0});
    for (std::size_t step = 0; step < started; ++step) {
      if (workspace.runs[step].messages >= 0) {
        watched.push_back({workspace.runs[step].messages, POLLIN, 0});
        watched_step.push_back(step);
      }
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
      problem = "nec2c did not finish within " + std::to_string(time_limit_seconds) +
                (time_limit_seconds == 1 ? " second" : " seconds") +
                " (--time-limit SECONDS sets the limit)";
      return finish(EngineOutcome::failed);
    }
    // The cap keeps the timeout within an int; after a wait of a full minute the loop just works
    // out the time left again.
    const int ready = poll(watched.data(), watched.size(), static_cast<int>(std::min<long long>(left, 60000)));
    if (ready < 0 && errno != EINTR) {
      problem = std::string("cannot wait for nec2c: ") + std::strerror(errno);
      return finish(EngineOutcome::failed);
    }
    if (watched[0].revents != 0) drain_signal_wakeups();
    // Ctrl-Z stops the runs and the program alike; the time stopped does not count.
    deadline += act_on_job_control();
    for (std::size_t k = 1; k < watched.size(); ++k) {
      if (watched[k].revents == 0) continue;
      Run& run = workspace.runs[watched_step[k - 1]];
      char buffer[4096];
      const ssize_t count = read(run.messages, buffer, sizeof buffer);
      if (count > 0) {
        // Past the cap the bytes are still read but dropped, so that a talkative run cannot fill
        // the pipe.
        if (run.said.size() < 65536) run.said.append(buffer, static_cast<std::size_t>(count));
        continue;
      }
      if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      // Its end of the pipe is closed: it has ended.
      close(run.messages);
      run.messages = -1;
      int status = 0;
      while (waitpid(run.pid, &status, 0) < 0 && errno == EINTR) end_if_termination_pending();
      // Once collected, the pid may be given to another process, so end_runs() must not find it
      // here.
      run.pid = -1;
      --running;
      ++finished;
      const std::size_t step = watched_step[k - 1];
      std::string said = first_line(run.said);
      if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // nec2c writes most of its complaints into its output, as its last line.
        std::string output;
        if (said.empty() && read_file(workspace.folder + "/" + step_name(step, "out"), output)) {
          said = last_line(output);
        }
        problem = "nec2c failed on the deck of step " + std::to_string(step + 1) + " (" +
                  (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status))
                                       : "exit status " + std::to_string(WEXITSTATUS(status))) +
                  (said.empty() ? "" : ": " + said) + ")";
        // One failed deck fails the whole analysis; finish() kills the runs still going.
        return finish(EngineOutcome::failed);
      }
      if (!read_file(workspace.folder + "/" + step_name(step, "out"), outputs[step])) {
        problem = "nec2c left no output for step " + std::to_string(step + 1) + (said.empty() ? "" : ": " + said);
        return finish(EngineOutcome::failed);
      }
      if (show) show_progress(workspace, finished, decks.size());
    }
  }
  return finish(EngineOutcome::done);
}

}  // namespace vortanex::platform
