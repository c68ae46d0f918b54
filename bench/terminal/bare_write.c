/* The C baseline of the start-up figure: writes the bytes it is given to /dev/tty, linked to the
 * C library only. bare_write.cpp is the same program with libstdc++.
 *
 *   bare_write_c BYTES
 */
#include <fcntl.h>
#include <string.h>
#include <unistd.h>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const char* bytes = argv[1];
  size_t left = strlen(bytes);
  const int fd = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return 1;
  while (left > 0) {
    const ssize_t written = write(fd, bytes, left);
    if (written <= 0) return 1;
    bytes += written;
    left -= (size_t)written;
  }
  return 0;
}
