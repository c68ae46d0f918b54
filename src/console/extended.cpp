/*
 * Converts a long double to sign, integer significand and power of two, and back, on x86 only.
 */
#include "console/extended.hpp"

#include <cmath>

namespace vortanex {

#if defined(__x86_64__) || defined(__i386__)
HardwareExtended HardwareExtended::from_parts(ExtendedParts parts) {
  long double magnitude = std::ldexp(static_cast<long double>(parts.significand), parts.exponent);
  return HardwareExtended(parts.negative ? -magnitude : magnitude);
}

ExtendedParts HardwareExtended::parts() const {
  ExtendedParts result;
  // Unlike a comparison with zero, signbit also catches -0.0.
  result.negative = std::signbit(value_);
  // Converting an infinite fraction to an integer would be undefined.
  if (value_ == 0.0L || !std::isfinite(value_)) return result;
  int exponent = 0;
  long double fraction = std::frexp(std::fabs(value_), &exponent);  // in [0.5, 1)
  // Scaling by 2^64 sets the top bit: 1.0 is 0.5 * 2^1, giving significand 2^63, exponent -63.
  result.significand = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  result.exponent = exponent - 64;
  return result;
}
#endif

}  // namespace vortanex
