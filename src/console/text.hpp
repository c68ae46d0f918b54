#pragma once
// Texts are sequences of 8-bit codes shown as code page 437 glyphs. They are held in std::string;
// every reader takes a code as unsigned char.
#include <cstdint>
#include <initializer_list>
#include <string>

namespace vortanex {

using Text = std::string;

inline std::uint8_t code_at(const Text& text, std::size_t index) {
  return static_cast<std::uint8_t>(text[index]);
}

inline Text text_of_codes(std::initializer_list<std::uint8_t> codes) {
  Text text;
  for (std::uint8_t code : codes) text.push_back(static_cast<char>(code));
  return text;
}

}  // namespace vortanex
