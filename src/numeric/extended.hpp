#pragma once
// The program's extended-precision number: a 64-bit significand, rounding to nearest even after
// every operation. The calculation, the number parser and the field formatter do all their
// arithmetic in it and round to double once, when a result is stored.
//
// On x86-64 it wraps the x87 long double. Where long double is something else (113-bit quad,
// or plain double) or when VORTANEX_SOFT_EXTENDED is set, a software implementation with the
// same results bit for bit stands in (numeric/soft_extended.hpp).
#include <compare>
#include <cstdint>
#include <limits>

#include "numeric/extended_parts.hpp"

#if !defined(VORTANEX_SOFT_EXTENDED) && \
    !(defined(__x86_64__) || defined(__i386__)) // only the x87 has the 64-bit long double
#define VORTANEX_SOFT_EXTENDED 1
#endif

#if defined(VORTANEX_SOFT_EXTENDED)
#include "numeric/soft_extended.hpp"
#endif

namespace vortanex {

#if defined(__x86_64__) || defined(__i386__)
class HardwareExtended {
 public:
  static_assert(std::numeric_limits<long double>::digits == 64,
                "HardwareExtended needs the 64-bit-significand long double");

  constexpr HardwareExtended() = default;
  constexpr explicit HardwareExtended(double value) : value_(value) {}
  static constexpr HardwareExtended from_uint64(std::uint64_t value) {
    return HardwareExtended(static_cast<long double>(value));
  }
  // significand x 2^exponent, exact (the significand has at most 64 bits) where it lies in range.
  static HardwareExtended from_parts(ExtendedParts parts);
  // Finite values only: an infinity or a NaN gives significand 0, as the software type does.
  ExtendedParts parts() const;

  constexpr double to_double() const { return static_cast<double>(value_); }

  friend constexpr HardwareExtended operator+(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ + b.value_);
  }
  friend constexpr HardwareExtended operator-(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ - b.value_);
  }
  friend constexpr HardwareExtended operator*(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ * b.value_);
  }
  friend constexpr HardwareExtended operator/(HardwareExtended a, HardwareExtended b) {
    return HardwareExtended(a.value_ / b.value_);
  }
  friend constexpr HardwareExtended operator-(HardwareExtended a) { return HardwareExtended(-a.value_); }
  friend constexpr bool operator==(HardwareExtended a, HardwareExtended b) { return a.value_ == b.value_; }
  friend constexpr std::partial_ordering operator<=>(HardwareExtended a, HardwareExtended b) {
    return a.value_ <=> b.value_;
  }

 private:
  constexpr explicit HardwareExtended(long double value) : value_(value) {}
  long double value_ = 0.0L;
};
#endif

#if defined(VORTANEX_SOFT_EXTENDED)
using Extended = SoftExtended;
#else
using Extended = HardwareExtended;
#endif

}  // namespace vortanex
