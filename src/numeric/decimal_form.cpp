#include "numeric/decimal_form.hpp"

#include <cmath>
#include <cstdint>

#include "numeric/extended.hpp"
#include "numeric/powers_of_ten.hpp"

namespace vortanex {
namespace {

__extension__ typedef unsigned __int128 Uint128;

constexpr int fraction_bits = 72;
// 922 x 2^-64 lies just under half a unit in the 16th decimal place (half is 922.337... x 2^-64).
constexpr std::uint64_t half_unit_addend = 922;
constexpr std::uint64_t ten_to_the_16 = 10'000'000'000'000'000;

// The decimal exponent e with 10^(e-1) <= 2^(binary_exponent-1), i.e. floor((E-1) log10 2) + 1.
// 78913 / 2^18 is log10 2 closely enough for every exponent a double can have (checked by the
// unit tests); it can fall one short of the final e but never past it.
int estimated_decimal_exponent(int binary_exponent) {
  return (((binary_exponent - 1) * 78913) >> 18) + 1;
}

}  // namespace

DecimalForm decimal_form(double value) {
  DecimalForm form;
  if (value == 0) return form;
  form.negative = std::signbit(value);

  int binary_exponent = 0;
  std::frexp(value, &binary_exponent);
  int exponent = estimated_decimal_exponent(binary_exponent);
  // The scaled value must stay below 1 - 922 x 2^-64, or the rounding addend would carry it to a
  // 17th digit.
  static const Extended scaled_limit = Extended::from_parts({false, ~std::uint64_t{0} - 921, -64});
  Extended scaled = multiply_by_power_of_ten(Extended(std::fabs(value)), -exponent);
  if (scaled >= scaled_limit) {
    ++exponent;
    scaled = scaled * power_of_ten(-1);
  }

  // The scaled value as a fraction with 72 bits after the point; the first dropped bit, set,
  // raises the addend by one unit of 2^-64.
  ExtendedParts parts = scaled.parts();
  int shift = parts.exponent + fraction_bits;
  Uint128 fraction = 0;
  bool first_dropped_bit = false;
  if (shift >= 0) {
    fraction = Uint128{parts.significand} << shift;
  } else if (shift > -64) {
    fraction = parts.significand >> -shift;
    first_dropped_bit = (parts.significand >> (-shift - 1)) & 1;
  }
  Uint128 addend = Uint128{half_unit_addend + (first_dropped_bit ? 1 : 0)} << (fraction_bits - 64);
  Uint128 sum = fraction + addend;
  auto digits = static_cast<std::uint64_t>((sum * ten_to_the_16) >> fraction_bits);

  form.exponent = exponent;
  for (int place = 15; place >= 0; --place) {
    form.digits[static_cast<std::size_t>(place)] = static_cast<char>('0' + digits % 10);
    digits /= 10;
  }
  form.digit_count = 16;
  while (form.digit_count > 1 && form.digits[static_cast<std::size_t>(form.digit_count - 1)] == '0') {
    --form.digit_count;
  }
  return form;
}

}  // namespace vortanex
