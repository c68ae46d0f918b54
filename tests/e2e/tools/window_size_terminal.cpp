// A stand-in for a terminal that takes xterm's window-size control (CSI 8 ; rows ; columns t):
// runs PROGRAM on a pty of its own, of ROWSxCOLUMNS, and resizes the pty as each request asks
// (the program gets SIGWINCH), unless --ignore. Once TEXT has arrived after the last resize, it
// types KEYS and waits for the program to end. It prints each request ("request ROWS COLUMNS"),
// then the exit status ("exit N", 128+N for signal N) and the pty's size at the end.
//
//   window_size_terminal [--ignore] ROWSxCOLUMNS TEXT KEYS PROGRAM [ARGUMENTS...]
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

int main(int argc, char** argv) {
  int first = 1;
  const bool ignore = argc > 1 && std::strcmp(argv[1], "--ignore") == 0;
  if (ignore) ++first;
  winsize size{};
  if (argc - first < 4 || std::sscanf(argv[first], "%hux%hu", &size.ws_row, &size.ws_col) != 2) {
    std::fprintf(stderr, "usage: %s [--ignore] ROWSxCOLUMNS TEXT KEYS PROGRAM [ARGUMENTS...]\n", argv[0]);
    return 2;
  }
  const std::string text = argv[first + 1];
  const std::string keys = argv[first + 2];
  char** program = argv + first + 3;

  int master = -1;
  const pid_t child = forkpty(&master, nullptr, nullptr, &size);
  if (child < 0) {
    std::perror("forkpty");
    return 1;
  }
  if (child == 0) {
    execvp(program[0], program);
    _exit(127);
  }

  const std::regex request(R"(\x1b\[8;([0-9]+);([0-9]+)t)");
  std::string received;
  std::size_t looked_at = 0;   // where the search for the next request starts
  std::size_t text_from = 0;   // TEXT counts only after the last resize
  bool typed = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  for (;;) {
    if (std::chrono::steady_clock::now() > deadline) {
      std::printf("timed out; received: %s\n", received.c_str());
      kill(child, SIGKILL);
      break;
    }
    pollfd watched{master, POLLIN, 0};
    if (poll(&watched, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t count = read(master, buffer, sizeof buffer);
    if (count <= 0) break;  // the program has ended (EIO once no one holds the pty)
    received.append(buffer, static_cast<std::size_t>(count));
    std::smatch found;
    std::string rest = received.substr(looked_at);
    while (std::regex_search(rest, found, request)) {
      std::printf("request %s %s\n", found[1].str().c_str(), found[2].str().c_str());
      std::fflush(stdout);
      looked_at += static_cast<std::size_t>(found.position(0) + found.length(0));
      if (!ignore) {
        size.ws_row = static_cast<unsigned short>(std::stoi(found[1].str()));
        size.ws_col = static_cast<unsigned short>(std::stoi(found[2].str()));
        ioctl(master, TIOCSWINSZ, &size);
        text_from = looked_at;
      }
      rest = received.substr(looked_at);
    }
    if (!typed && received.find(text, text_from) != std::string::npos) {
      typed = true;
      if (write(master, keys.data(), keys.size()) != static_cast<ssize_t>(keys.size())) break;
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::printf("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  std::printf("size %d %d\n", size.ws_row, size.ws_col);
  return 0;
}
