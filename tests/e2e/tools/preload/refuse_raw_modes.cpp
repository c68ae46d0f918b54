// Preloaded into the program (LD_PRELOAD): while the file named by $VX_REFUSE_RAW_MODES exists,
// the terminal refuses raw mode (EIO), as a terminal that cannot be taken again after a stop.
// Canonical modes (giving the terminal back) still go through.
#include <dlfcn.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdlib>

namespace {

bool refused(const termios* modes) {
  const char* flag = std::getenv("VX_REFUSE_RAW_MODES");
  return flag != nullptr && modes != nullptr && (modes->c_lflag & ICANON) == 0 && access(flag, F_OK) == 0;
}

}  // namespace

extern "C" int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list arguments;
  va_start(arguments, request);
  void* argument = va_arg(arguments, void*);
  va_end(arguments);
  using Ioctl = int (*)(int, unsigned long, ...);
  static const auto real = reinterpret_cast<Ioctl>(dlsym(RTLD_NEXT, "ioctl"));
  if ((request == TCSETS || request == TCSETSW || request == TCSETSF) && refused(static_cast<const termios*>(argument))) {
    errno = EIO;
    return -1;
  }
  return real(fd, request, argument);
}

extern "C" int tcsetattr(int fd, int actions, const termios* modes) noexcept {
  using Tcsetattr = int (*)(int, int, const termios*);
  static const auto real = reinterpret_cast<Tcsetattr>(dlsym(RTLD_NEXT, "tcsetattr"));
  if (refused(modes)) {
    errno = EIO;
    return -1;
  }
  return real(fd, actions, modes);
}
