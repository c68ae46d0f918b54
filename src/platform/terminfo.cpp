/*
 * Loads one terminal description into the curses library's global cur_term and answers capability
 * queries by terminfo name. A load must succeed before any query, since the queries read that
 * shared state. String queries look the name up through stored(), and all but the raw one then go
 * through tputs, which expands them into a string.
 */
#include "platform/terminfo.hpp"

#include <cstdlib>
#include <string>

// Last: it defines macros that would clash with ordinary names in the headers above.
#include <curses.h>
#include <term.h>

namespace vortanex::platform::terminfo {
namespace {

// tputs hands its callback only the byte, so the destination travels through this global;
// renderings must not overlap.
std::string* rendering_target = nullptr;

int append_to_rendering(int byte) {
  rendering_target->push_back(static_cast<char>(byte));
  return byte;
}

// tputs drops the padding marks ($<5>) that terminfo strings may carry.
std::string rendered(const char* capability) {
  std::string out;
  if (capability == nullptr) return out;
  rendering_target = &out;
  tputs(capability, 1, append_to_rendering);
  rendering_target = nullptr;
  return out;
}

const char* stored(const char* name) {
  char* value = tigetstr(name);
  // tigetstr returns -1 for a name that is not a string capability, null for one the terminal
  // lacks.
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

}  // namespace

bool load(int fd, std::string& error_message) {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    error_message = "TERM is not set; set it to your terminal's type (e.g. TERM=xterm-256color)";
    return false;
  }
  return load_type(type, fd, error_message);
}

bool load_type(const char* type, int fd, std::string& error_message) {
  if (cur_term != nullptr) del_curterm(cur_term);
  int status = 0;
  // With a status pointer, setupterm returns on failure instead of printing a message and exiting.
  if (setupterm(type, fd, &status) != OK) {
    if (status == -1) {
      error_message = "the terminfo database cannot be found; install it (Debian: ncurses-base)";
    } else {
      error_message = std::string("unknown terminal type '") + type + "'; set TERM to your terminal's type";
    }
    return false;
  }
  return true;
}

std::string string_capability(const char* name) { return rendered(stored(name)); }

std::string with_parameters(const char* name, int first, int second) {
  const char* capability = stored(name);
  if (capability == nullptr) return {};
  return rendered(tiparm(capability, first, second));
}

std::string raw_string_capability(const char* name) {
  const char* capability = stored(name);
  return capability == nullptr ? std::string() : std::string(capability);
}

int number_capability(const char* name) {
  const int value = tigetnum(name);
  return value < 0 ? -1 : value;
}

// tigetflag gives -1 for a name that is not a flag, which must not count as true.
bool flag_capability(const char* name) { return tigetflag(name) > 0; }

}  // namespace vortanex::platform::terminfo
