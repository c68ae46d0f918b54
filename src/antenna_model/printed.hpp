#pragma once
// printf into a string, for the figures and pictures of the analysis: formats the compiler checks.
#include <cstdarg>
#include <cstdio>
#include <string>

namespace vortanex::antenna_model {

// What the format makes of the values; at most 255 bytes, which every use stays well within.
inline std::string printed(const char* format, ...) __attribute__((format(printf, 1, 2)));
inline std::string printed(const char* format, ...) {
  char buffer[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  return buffer;
}

}  // namespace vortanex::antenna_model
