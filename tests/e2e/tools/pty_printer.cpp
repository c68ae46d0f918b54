// A printer on a pseudo-terminal, for the end-to-end tests: prints the path of the slave side
// (the "printer" the program opens), then appends everything the program sends there to FILE
// until it is killed.
//
//   pty_printer [-r] FILE
//
// The slave is left in the terminal's default (cooked) mode, so a byte altered by line
// processing would show in FILE: it is the program's job to put the device in raw mode. With -r
// the tool puts it in raw mode itself, for a program that sees no terminal there (a Windows
// program under wine, for which the device is a printer port). The
// tool keeps the slave open itself, so that reading the master never fails while the program
// has the slave closed.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

int main(int argc, char** argv) {
  const bool raw = argc == 3 && std::string_view(argv[1]) == "-r";
  if (argc != 2 && !raw) {
    std::fprintf(stderr, "usage: pty_printer [-r] FILE\n");
    return 2;
  }
  const char* file = argv[argc - 1];
  const int output = ::open(file, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (output < 0) {
    std::perror(file);
    return 1;
  }
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    std::perror("pty_printer: pseudo-terminal");
    return 1;
  }
  const char* slave_path = ::ptsname(master);
  if (slave_path == nullptr) {
    std::perror("pty_printer: ptsname");
    return 1;
  }
  const int slave = ::open(slave_path, O_RDWR | O_NOCTTY);
  if (slave < 0) {
    std::perror(slave_path);
    return 1;
  }
  if (raw) {
    termios mode{};
    if (::tcgetattr(slave, &mode) != 0) {
      std::perror("pty_printer: tcgetattr");
      return 1;
    }
    ::cfmakeraw(&mode);
    if (::tcsetattr(slave, TCSANOW, &mode) != 0) {
      std::perror("pty_printer: tcsetattr");
      return 1;
    }
  }
  std::printf("%s\n", slave_path);
  std::fflush(stdout);

  char buffer[4096];
  while (true) {
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t done = 0; done < count;) {
      const ssize_t written = ::write(output, buffer + done, static_cast<size_t>(count - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return 1;
      done += written;
    }
  }
  return 0;
}
