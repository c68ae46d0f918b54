// The C++ baseline of the start-up figure: a program built and linked to libstdc++ like Vortanex
// (same compiler, same flags, dynamic) that does nothing but write the bytes it is given to
// /dev/tty. The C baseline (bare_write.c) is the same program without libstdc++.
//
//   bare_write_cxx BYTES
#include <fcntl.h>
#include <unistd.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  // A std::string, so that the program needs libstdc++ as Vortanex does.
  const std::string bytes(argv[1]);
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 1;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const ssize_t written = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (written <= 0) return 1;
    sent += static_cast<std::size_t>(written);
  }
  return 0;
}
