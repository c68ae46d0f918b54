// A printer on a pseudo-terminal, for the end-to-end tests: prints the path of the slave side
// (the "printer" the program opens), then appends everything the program sends there to FILE
// until it is killed.
//
//   pty_printer [--raw] [--stop-after N [--trickle-every MS] | --hang-up-after N] FILE
//
//   --raw              the tool puts the slave in raw mode itself, for a program that sees no
//                      terminal there (a Windows program under wine, for which it is a printer
//                      port);
//   --stop-after N     once N bytes have arrived, the printer stops taking bytes (its output is
//                      suspended with tcflow, as a serial printer holding CTS low would);
//   --trickle-every MS once stopped, the printer's output is let go for a moment every MS
//                      milliseconds, as a printer that is nearly stuck (how much passes each
//                      time is the system's affair: nothing, a byte, or all that waits);
//   --hang-up-after N  once N bytes have arrived, the printer goes away (the master side is
//                      closed, as when a USB serial printer is unplugged).
//
// The slave is left in the terminal's default (cooked) mode, so a byte altered by line
// processing would show in FILE: it is the program's job to put the device in raw mode. The
// tool keeps the slave open itself, so that reading the master never fails while the program
// has the slave closed.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  long stop_after = -1;
  long hang_up_after = -1;
  long trickle_every_ms = -1;
  bool raw = false;
  int argument = 1;
  if (argument + 1 < argc && std::strcmp(argv[argument], "--raw") == 0) {
    raw = true;
    ++argument;
  }
  for (; argument + 1 < argc; argument += 2) {
    if (std::strcmp(argv[argument], "--stop-after") == 0) {
      stop_after = std::atol(argv[argument + 1]);
    } else if (std::strcmp(argv[argument], "--trickle-every") == 0) {
      trickle_every_ms = std::atol(argv[argument + 1]);
    } else if (std::strcmp(argv[argument], "--hang-up-after") == 0) {
      hang_up_after = std::atol(argv[argument + 1]);
    } else {
      break;
    }
  }
  if (argument + 1 != argc) {
    std::fprintf(stderr, "usage: pty_printer [--raw] [--stop-after N [--trickle-every MS] | --hang-up-after N] FILE\n");
    return 2;
  }
  const int output = ::open(argv[argument], O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
  if (output < 0) {
    std::perror(argv[argument]);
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

  long received = 0;
  bool stopped = false;
  char buffer[4096];
  while (true) {
    if (stopped && trickle_every_ms > 0) {
      // Let go for a moment, and stop again at once.
      pollfd input{master, POLLIN, 0};
      if (::poll(&input, 1, static_cast<int>(trickle_every_ms)) == 0) {
        ::tcflow(slave, TCOON);
        ::tcflow(slave, TCOOFF);
        continue;
      }
    }
    const ssize_t count = ::read(master, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) break;
    for (ssize_t done = 0; done < count;) {
      const ssize_t written = ::write(output, buffer + done, static_cast<size_t>(count - done));
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return 1;
      done += written;
    }
    const long before = received;
    received += count;
    if (stop_after >= 0 && before < stop_after && received >= stop_after) {
      ::tcflow(slave, TCOOFF);
      stopped = true;
    }
    if (hang_up_after >= 0 && received >= hang_up_after) return 0;
  }
  return 0;
}
