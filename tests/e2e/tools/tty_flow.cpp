// Stops or resumes a terminal's output from outside, as Ctrl-S and Ctrl-Q do:
//   tty_flow off|on DEVICE
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

int main(int argc, char** argv) {
  const std::string_view action = argc == 3 ? argv[1] : "";
  if (action != "off" && action != "on") {
    std::fprintf(stderr, "usage: %s off|on DEVICE\n", argv[0]);
    return 2;
  }
  const int fd = open(argv[2], O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0 || tcflow(fd, action == "off" ? TCOOFF : TCOON) != 0) {
    std::fprintf(stderr, "tty_flow: %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  close(fd);
  return 0;
}
