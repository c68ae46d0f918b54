// A printer on a pseudo-terminal, for the end-to-end tests: prints the path of the slave side
// (the "printer" the program opens), then appends everything the program sends there to FILE
// until it is killed.
//
//   pty_printer FILE
//
// The slave is left in the terminal's default (cooked) mode, so a byte altered by line
// processing would show in FILE: it is the program's job to put the device in raw mode. The
// tool keeps the slave open itself, so that reading the master never fails while the program
// has the slave closed.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pty_printer FILE\n");
    return 2;
  }
  const int output = ::open(argv[1], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (output < 0) {
    std::perror(argv[1]);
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
