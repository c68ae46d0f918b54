#include "numeric/extended.hpp"

#include <bit>
#include <cmath>
#include <cstring>

namespace vortanex {

#if defined(__x86_64__) || defined(__i386__)
HardwareExtended HardwareExtended::from_parts(ExtendedParts parts) {
  long double magnitude = std::ldexp(static_cast<long double>(parts.significand), parts.exponent);
  return HardwareExtended(parts.negative ? -magnitude : magnitude);
}

// Read straight from the x87 layout (64-bit significand with its integer bit, then sign and
// 15-bit biased exponent, little-endian): exact, and far cheaper than frexp and ldexp, which the
// field formatter would otherwise pay for every value.
ExtendedParts HardwareExtended::parts() const {
  constexpr int exponent_bias = 16383;
  constexpr int fraction_bits = 63;
  std::uint64_t significand = 0;
  std::uint16_t sign_and_exponent = 0;
  std::memcpy(&significand, &value_, sizeof significand);
  std::memcpy(&sign_and_exponent, reinterpret_cast<const unsigned char*>(&value_) + sizeof significand,
              sizeof sign_and_exponent);

  ExtendedParts result;
  result.negative = (sign_and_exponent & 0x8000U) != 0;
  int biased_exponent = sign_and_exponent & 0x7FFF;
  // An infinity or a NaN has no parts; zero has significand 0.
  if (biased_exponent == 0x7FFF || significand == 0) return result;
  if (biased_exponent == 0) {
    // A denormal: its exponent is that of the smallest normal, its significand unnormalised.
    int shift = std::countl_zero(significand);
    result.significand = significand << shift;
    result.exponent = 1 - exponent_bias - fraction_bits - shift;
    return result;
  }
  result.significand = significand;
  result.exponent = biased_exponent - exponent_bias - fraction_bits;
  return result;
}
#endif

}  // namespace vortanex
