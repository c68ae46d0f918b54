/*
 * Loads libcups at run time and hands out one shared table of its functions. The first
 * cups_library call runs open_library, whose result, good or bad, is kept for the rest of the run,
 * so a failed load is not tried again. Callers get the table only when it is complete.
 */
#include "platform/posix/cups_library.hpp"

#include <dlfcn.h>

namespace vortanex::platform {

const char* cups_library_name() {
#ifdef __APPLE__
  return "libcups.2.dylib";
#else
  return "libcups.so.2";
#endif
}

namespace {

struct Opened {
  CupsLibrary functions;
  bool complete = false;
  std::string problem;
};

Opened open_library() {
  Opened opened;
  void* const handle = dlopen(cups_library_name(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = dlerror();
    // dlerror may return null, from which no std::string can be made.
    opened.problem = reason != nullptr ? reason : std::string(cups_library_name()) + " cannot be opened";
    return opened;
  }
// The return leaves open_library itself, so the first missing function ends the look-up with
// complete still false.
#define VORTANEX_CUPS_RESOLVE(name)                                                               \
  opened.functions.name = reinterpret_cast<decltype(&::name)>(dlsym(handle, #name));             \
  if (opened.functions.name == nullptr) {                                                         \
    opened.problem = std::string(cups_library_name()) + " has no " #name " (libcups 2.2 or later is needed)"; \
    return opened;                                                                                \
  }
  VORTANEX_CUPS_FUNCTIONS(VORTANEX_CUPS_RESOLVE)
#undef VORTANEX_CUPS_RESOLVE
  opened.complete = true;
  return opened;
}

}  // namespace

const CupsLibrary* cups_library(std::string& problem) {
  // Opened once, by whichever thread asks first.
  static const Opened opened = open_library();
  if (!opened.complete) {
    problem = opened.problem;
    return nullptr;
  }
  return &opened.functions;
}

}  // namespace vortanex::platform
