#include "platform/posix/terminfo.hpp"

// The terminal's description through ncurses' terminfo level: setupterm() with an error
// out-parameter (so that it never prints or exits), tigetstr(), tigetnum(), tigetflag() and
// tiparm(). This is the one file that includes term.h.
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// After every header of ours and of the standard library: its macros name capabilities.
#include <term.h>

namespace vortanex::platform::terminfo {
namespace {

// The directories libtinfo searches before the system's own, in its order: $TERMINFO,
// ~/.terminfo and $TERMINFO_DIRS (where an empty entry stands for the system's). Those the
// environment chooses; the system's own, searched last, are the system's to keep, like the
// programs there.
std::vector<std::string> directories_before_the_systems() {
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  std::vector<std::string> directories;
  if (const char* own = std::getenv("TERMINFO"); own != nullptr && *own != '\0') directories.emplace_back(own);
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    directories.push_back(std::string(home) + "/.terminfo");
  }
  if (const char* list = std::getenv("TERMINFO_DIRS"); list != nullptr && *list != '\0') {
    std::string_view rest(list);
    for (;;) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (entry.empty()) {
        directories.insert(directories.end(), system.begin(), system.end());
      } else {
        directories.emplace_back(entry);
      }
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return directories;
}

// libtinfo reads the first entry file of `type` it finds, and waits for ever on a FIFO there:
// each place it would look before the system's directories is looked at first (stat() does not
// open, so it never blocks), and the first thing that stands there must be a regular file.
// False, with a message naming the file, otherwise. A directory that is not there costs one look.
bool entry_files_are_regular(const std::string& type, std::string& error_message) {
  if (type.empty() || type.find('/') != std::string::npos) return true;  // libtinfo reads no file
  // Some systems file entries under the first letter in hexadecimal ("78" for "x").
  constexpr std::string_view digits = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(type[0]);
  const std::string hex{digits[first >> 4], digits[first & 15]};
  for (const auto& directory : directories_before_the_systems()) {
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) continue;  // nothing can stand in it
    for (const std::string& path : {directory + "/" + type[0] + "/" + type, directory + "/" + hex + "/" + type}) {
      if (::stat(path.c_str(), &status) != 0) continue;
      if (S_ISREG(status.st_mode)) return true;  // the file libtinfo reads
      error_message = "the terminfo entry " + path + " is not a regular file; remove it or set TERM to another type";
      return false;
    }
  }
  return true;
}

// What tputs sends of a string: the padding marks ($<5>, $<2*/>) left out.
std::string without_padding(std::string_view text) {
  if (text.find("$<") == std::string_view::npos) return std::string(text);
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    if (text.compare(at, 2, "$<") == 0) {
      const std::size_t end = text.find('>', at + 2);
      if (end != std::string_view::npos) {
        const std::string_view delay = text.substr(at + 2, end - at - 2);
        const bool is_delay = !delay.empty() && std::isdigit(static_cast<unsigned char>(delay[0])) &&
                              delay.find_first_not_of("0123456789.*/") == std::string_view::npos;
        if (is_delay) {
          at = end + 1;
          continue;
        }
      }
    }
    out.push_back(text[at++]);
  }
  return out;
}

const char* stored(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<const char*>(-1)) return nullptr;  // absent, not a string
  return value;
}

}  // namespace

Description::Description(Description&& other) noexcept : loaded_(std::exchange(other.loaded_, nullptr)) {}

Description& Description::operator=(Description&& other) noexcept {
  if (this != &other) {
    if (loaded_ != nullptr) del_curterm(loaded_);
    loaded_ = std::exchange(other.loaded_, nullptr);
  }
  return *this;
}

Description::~Description() {
  if (loaded_ != nullptr) del_curterm(loaded_);
}

void Description::select() const {
  if (cur_term != loaded_) set_curterm(loaded_);
}

std::optional<Description> load(std::string& error_message) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error_message = "TERM is not set; set it to your terminal's type (e.g. TERM=xterm-256color)";
    return std::nullopt;
  }
  return load_type(type, error_message);
}

std::optional<Description> load_type(const char* type, std::string& error_message) {
  const std::string name(type);
  if (!entry_files_are_regular(name, error_message)) return std::nullopt;
  TERMINAL* const before = cur_term;
  int status = 0;
  // No terminal is named: libtinfo would only read its modes and size, which Terminal reads itself.
  setupterm(type, -1, &status);
  // Status 1: set up. A hardcopy terminal, or a generic type that is not really one, is set up
  // with a complaint (ERR): the description is there, and the display decides whether it draws.
  if (status == 1 && cur_term != nullptr && cur_term != before) return Description(cur_term);
  if (status == -1) {
    error_message = "the terminfo database cannot be found; install it (Debian: ncurses-base)";
  } else {
    error_message = "unknown terminal type '" + name + "'; set TERM to your terminal's type";
  }
  return std::nullopt;
}

std::string Description::string_capability(const char* name) const {
  select();
  const char* value = stored(name);
  return value != nullptr ? without_padding(value) : std::string();
}

std::string Description::with_parameters(const char* name, int first, int second) const {
  select();
  const char* value = stored(name);
  return value != nullptr ? filled(value, first, second) : std::string();
}

std::string Description::raw_string_capability(const char* name) const {
  select();
  const char* value = stored(name);
  return value != nullptr ? std::string(value) : std::string();
}

int Description::number_capability(const char* name) const {
  select();
  const int value = tigetnum(name);
  return value < 0 ? -1 : value;  // absent (-1), cancelled (-2) or not a number (-2)
}

bool Description::flag_capability(const char* name) const {
  select();
  return tigetflag(name) > 0;
}

// tiparm() may not be given a format with numbers where it takes a string (%s, %l: tiparm would
// read a number as a pointer), nor where it divides (%/, %m) by anything but a constant:
// libtinfo's int arithmetic traps on INT_MIN / -1 (SIGFPE). Every division of the terminfo
// database is by a constant such as %{1000} or %' '.
bool fills_safely(std::string_view format) {
  bool after_constant = false;  // the last operation pushed a constant a division may use
  for (std::size_t at = 0; at < format.size();) {
    if (format[at] != '%' || at + 1 >= format.size()) {
      ++at;
      continue;
    }
    const char code = format[at + 1];
    at += 2;
    bool constant = false;
    switch (code) {
      case '{': {
        long long value = 0;
        while (at < format.size() && std::isdigit(static_cast<unsigned char>(format[at]))) {
          value = value * 10 + (format[at++] - '0');
          if (value > INT_MAX) return false;  // libtinfo's int would wrap, to -1 among others
        }
        constant = true;
        break;
      }
      case '\'':
        at += 2;  // %'c'
        constant = true;
        break;
      case 'p': case 'P': case 'g':
        ++at;  // its digit or variable
        break;
      case '/': case 'm':
        if (!after_constant) return false;
        break;
      case 'l': case 's':
        return false;
      default:
        // A printf conversion: [:][flags][width][.precision] then d, o, x, X or s.
        if (code == ':' || std::isdigit(static_cast<unsigned char>(code)) || code == '.' || code == '#' ||
            code == ' ') {
          while (at < format.size() && std::string_view("-+# .0123456789").find(format[at]) != std::string_view::npos) {
            ++at;
          }
          if (at < format.size() && format[at] == 's') return false;
          if (at < format.size()) ++at;
        }
        break;
    }
    after_constant = constant;
  }
  return true;
}

std::string filled(std::string_view capability, int first, int second) {
  const std::string format(capability);
  return fills_safely(format) ? filled_vetted(format, first, second) : std::string();
}

std::string filled_vetted(const std::string& capability, int first, int second) {
  // All nine parameters given: tiparm takes as many as the format names.
  const char* result = tiparm(capability.c_str(), first, second, 0, 0, 0, 0, 0, 0, 0);
  return result != nullptr ? without_padding(result) : std::string();
}

}  // namespace vortanex::platform::terminfo
