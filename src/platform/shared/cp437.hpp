#pragma once
// Code page 437: the glyph of every screen code, as Unicode and as UTF-8, and the way back for
// typed characters.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vortanex::platform {

// The glyph of a screen code; code 0 shows as a blank.
char32_t cp437_to_unicode(std::uint8_t code);
// The same glyph encoded as UTF-8 (1 to 3 bytes).
std::string_view cp437_to_utf8(std::uint8_t code);
// The code whose glyph is this character, if code page 437 has one (1 to 255).
std::optional<std::uint8_t> unicode_to_cp437(char32_t character);

// UTF-8 encoding of one Unicode scalar value.
std::string utf8_of(char32_t character);

}  // namespace vortanex::platform
