#pragma once
// The 16-digit decimal form's reference: correctly rounded digits from std::to_chars, and the
// hair around a half of the 16th digit within which either neighbour is allowed.
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

#include "numeric/decimal_form.hpp"

namespace vortanex::testing {

// The decimal form as std::to_chars gives it, correctly rounded to `significant` digits.
struct ReferenceDigits {
  std::string digits;  // exactly `significant` digits
  int exponent = 0;    // magnitude = 0.digits x 10^exponent
};

inline ReferenceDigits reference_digits(double value, int significant) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                              significant - 1);
  std::string text(buffer, result.ptr);
  ReferenceDigits reference;
  std::size_t letter = text.find('e');
  for (std::size_t i = 0; i < letter; ++i) {
    if (text[i] != '.') reference.digits += text[i];
  }
  reference.exponent = std::atoi(text.c_str() + letter + 1) + 1;
  return reference;
}

inline std::string without_trailing_zeros(std::string digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// The 16 digits one unit up, with the carry of a run of nines into a new power of ten.
inline ReferenceDigits one_unit_up(ReferenceDigits reference) {
  std::size_t i = reference.digits.size();
  while (i > 0 && reference.digits[i - 1] == '9') reference.digits[--i] = '0';
  if (i == 0) {
    reference.digits.insert(reference.digits.begin(), '1');
    reference.digits.pop_back();
    ++reference.exponent;
  } else {
    ++reference.digits[i - 1];
  }
  return reference;
}

inline bool form_matches(const DecimalForm& form, const ReferenceDigits& reference) {
  return std::string(form.digit_text()) == without_trailing_zeros(reference.digits) &&
         form.exponent == reference.exponent;
}

// The 16-digit form rounds the scaled value y = |x| x 10^-e, held in extended precision, by adding
// 922 x 2^-64, which is 0.337 x 2^-64 (1.8e-20) short of half a unit of the 16th digit (1e-16 in
// y). y carries at most eight roundings at 2^-64 relative (three stored factors and three
// products, and the correction's factor and product), so |y - exact| < 4.4e-19. Only where the
// exact value lies within 4.6e-19 of a half, that is 0.0046 of a unit of the 16th digit, can the
// result differ from correct rounding; there it must still be one of the two neighbours. "Within
// a hair" is measured on the 25-digit correctly rounded expansion.
constexpr double half_unit_hair = 0.0046;

// How far the value lies from a half of its 16th digit, in units of that digit, and its first 16
// digits (the neighbour below that half).
struct NearestHalf {
  double distance = 0;
  ReferenceDigits below;
};

inline NearestHalf nearest_half(double value) {
  const ReferenceDigits expansion = reference_digits(value, 25);
  return {std::fabs(std::strtod(("0." + expansion.digits.substr(16)).c_str(), nullptr) - 0.5),
          {expansion.digits.substr(0, 16), expansion.exponent}};
}

}  // namespace vortanex::testing
