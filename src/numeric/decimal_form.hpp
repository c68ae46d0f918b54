#pragma once
// The 16-significant-digit decimal form on which the field formatter rounds.
#include <array>
#include <string_view>

namespace vortanex {

// magnitude = 0.d1d2d3... x 10^exponent, the digits without trailing zeros. Zero (also -0) is the
// single digit 0 with exponent 0 and no sign.
struct DecimalForm {
  bool negative = false;
  std::array<char, 16> digits{'0'};
  int digit_count = 1;
  int exponent = 0;

  std::string_view digit_text() const { return {digits.data(), static_cast<std::size_t>(digit_count)}; }
};

// The value's 16 significant digits rounded to nearest with halves going up, by scaling into
// [0.1, 1) at extended precision. The value must be finite.
DecimalForm decimal_form(double value);

}  // namespace vortanex
