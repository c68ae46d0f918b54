// The characters the browser's screen can show: the glyph of every screen code as the program
// maps it, as UTF-8 text on standard output. tools/build-web cuts the screen font down to them.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "platform/shared/cp437.hpp"

int main() {
  for (int code = 0; code < 256; ++code) {
    const std::string_view glyph = vortanex::platform::cp437_to_utf8(static_cast<std::uint8_t>(code));
    std::fwrite(glyph.data(), 1, glyph.size(), stdout);
  }
  std::fputc('\n', stdout);
  return 0;
}
