// Entries of the user's own (TERMINFO is theirs to set): crafted parameter strings, odd names, a
// long file, a FIFO where an entry should be. Each ends in a drawn screen or a message, never a
// crash or a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/vt/terminal_output.hpp"
#include "platform/posix/terminfo.hpp"

namespace vortanex::platform {
namespace {

namespace fs = std::filesystem;

// A terminfo directory of the test's own, searched first (TERMINFO) while it exists.
class OwnTerminfo {
 public:
  OwnTerminfo() {
    char pattern[] = "/tmp/vortanex-terminfo-XXXXXX";
    directory_ = ::mkdtemp(pattern);
    setenv("TERMINFO", directory_.c_str(), 1);
  }
  ~OwnTerminfo() {
    unsetenv("TERMINFO");
    std::error_code ignored;
    fs::remove_all(directory_, ignored);
  }
  // Compiles a source entry with tic.
  void compile(const std::string& source) const {
    const std::string file = directory_ + "/entry.src";
    std::ofstream(file) << source;
    const std::string command = std::string(VORTANEX_TIC) + " -x -o " + directory_ + " " + file + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << source;
  }
  const std::string& path() const { return directory_; }

 private:
  std::string directory_;
};

std::string drawn_with(const TerminalCapabilities& caps) {
  Grid grid{};
  for (auto& row : grid) row.fill(Cell{32, 7});
  for (int colour = 0; colour < 16; ++colour) {
    grid[static_cast<std::size_t>(colour)][static_cast<std::size_t>(colour)] =
        Cell{static_cast<std::uint8_t>('a' + colour), static_cast<std::uint8_t>(colour)};
  }
  TerminalOutput output(caps);
  output.set_terminal_size(25, 80);
  return output.update(grid, {1, 1}, CursorMark::underline) + output.hand_back(ScreenPosition{0, 0});
}

// Parameter strings that trap (LONG_MIN / -1, INT_MIN / -1, the same with %m), read a number as
// a string, or ask for a field two thousand million digits wide: the screen is drawn without
// them, at once.
TEST(OwnTerminfoEntry, CraftedParameterStringsNeitherCrashNorStall) {
  const std::string common = "\tclear=\\E[H\\E[2J, colors#8, cup=\\E[%i%p1%d;%p2%dH, setaf=\\E[3%p1%dm,\n";
  const std::string crafted[] = {
      "\tsetaf=%{9223372036854775807}%~%{0}%{1}%-%/,\n",
      "\tsetaf=%{9223372036854775807}%~%{0}%{1}%-%m,\n",
      "\tsetaf=%{2147483647}%~%{0}%{1}%-%/%d,\n",
      "\tcup=%{2147483647}%~%{0}%{1}%-%m%d, hpa=\\E[%p1%{2147483647}%~%{0}%{1}%-%/%dG,\n",
      "\tcup=\\E[%p1%.2147483646d;%p2%dH,\n",
      "\tcuf=%p1%s, cub=%p1%l%d, Ss=\\E[%p1%s q,\n",
  };
  OwnTerminfo own;
  int number = 0;
  for (const std::string& strings : crafted) {
    const std::string name = "vx-crafted-" + std::to_string(++number);
    // The crafted capabilities come first: tic keeps the first of each name.
    own.compile(name + "|crafted,\n" + strings + common);
    std::string error;
    const auto description = terminfo::load_type(name.c_str(), error);
    ASSERT_TRUE(description) << strings << error;
    const std::clock_t start = std::clock();
    const TerminalCapabilities caps = description->display_capabilities();
    if (can_draw(caps)) {
      const std::string bytes = drawn_with(caps);
      EXPECT_NE(bytes.find('p'), std::string::npos) << strings;
    }
    EXPECT_LT(static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC, 0.5) << strings;
  }
}

// %c of 0 sends 0200, as ncurses does: a NUL byte would be lost on the way or taken as padding,
// and terminals that address the cursor by characters (d200, avatar, hz1500...) misplace it.
TEST(OwnTerminfoEntry, CharacterOfZeroIsSentAs0200) {
  OwnTerminfo own;
  own.compile("vx-by-characters|cursor addressed by characters,\n\tclear=^L, cup=\\E=%p1%c%p2%c,\n");
  std::string error;
  const auto description = terminfo::load_type("vx-by-characters", error);
  ASSERT_TRUE(description) << error;
  EXPECT_EQ(description->with_parameters("cup", 0, 0), "\x1b=\x80\x80");
  EXPECT_EQ(description->with_parameters("cup", 0, 5), "\x1b=\x80\x05");
  EXPECT_EQ(description->display_capabilities().move_cursor(3, 0), "\x1b=\x03\x80");
}

// An entry file longer than 64 KiB (its description at the start) is read as libtinfo reads it.
TEST(OwnTerminfoEntry, LongEntryFileIsRead) {
  OwnTerminfo own;
  fs::create_directories(own.path() + "/v");
  const std::string long_entry = own.path() + "/v/vx-long";
  fs::copy_file(std::string(VORTANEX_RECORDED_TERMINFO) + "/x/xterm-256color", long_entry);
  std::ofstream(long_entry, std::ios::app) << std::string(70000, '\0');
  ASSERT_GT(fs::file_size(long_entry), 65536u);
  std::string error;
  const auto description = terminfo::load_type("vx-long", error);
  ASSERT_TRUE(description) << error;
  EXPECT_EQ(description->with_parameters("cup", 4, 9), "\x1b[5;10H");
}

// Names libtinfo never finds a file for are unknown types, whatever the database holds.
TEST(OwnTerminfoEntry, NamesWithoutAFileAreUnknownTypes) {
  for (const char* type : {"xterm/256color", ".x", "../x/xterm", "vx-no-such-type"}) {
    std::string error;
    EXPECT_FALSE(terminfo::load_type(type, error)) << type;
    EXPECT_EQ(error, std::string("unknown terminal type '") + type + "'; set TERM to your terminal's type");
  }
}

// A FIFO (or anything but a regular file) where an entry should be is refused by name; reading
// it would wait for ever. The load runs in a child, so that a hang fails the test instead of
// stopping it.
TEST(OwnTerminfoEntry, FifoWhereAnEntryShouldBeIsRefusedByName) {
  struct Case {
    const char* type;
    const char* folder;  // the letter or its hexadecimal form
    bool in_home;        // in ~/.terminfo, with no TERMINFO
  };
  for (const Case& item : {Case{"vx-fifo", "v", false}, Case{"vx-fifo-hex", "76", false},
                           Case{"vx-fifo-home", "v", true}}) {
    OwnTerminfo own;
    const std::string directory = own.path() + (item.in_home ? "/.terminfo" : "");
    fs::create_directories(directory + "/" + item.folder);
    const std::string fifo = directory + "/" + item.folder + "/" + item.type;
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (item.in_home) {
        unsetenv("TERMINFO");
        setenv("HOME", own.path().c_str(), 1);
      }
      std::string error;
      const bool loaded = terminfo::load_type(item.type, error).has_value();
      (void)!::write(pipe_fds[1], error.data(), error.size());
      _exit(loaded ? 1 : 0);
    }
    ::close(pipe_fds[1]);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        ADD_FAILURE() << item.type << ": the start-up waits on the FIFO";
        break;
      }
      ::usleep(10'000);
    }
    std::string message(512, '\0');
    const ssize_t got = ::read(pipe_fds[0], message.data(), message.size());
    message.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    ::close(pipe_fds[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << item.type;
    EXPECT_EQ(message, "the terminfo entry " + fifo + " is not a regular file; remove it or set TERM to another type");
  }
}

}  // namespace
}  // namespace vortanex::platform
