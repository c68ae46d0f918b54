#pragma once
// The extended-precision number done in software, for processors whose long double is not the
// x87 type (113-bit quad on aarch64, plain double elsewhere). Its results equal the x87's bit for
// bit: a 64-bit significand, every operation rounded once to nearest with ties to even, and the
// x87 exponent range, with gradual underflow through its denormals (smallest 2^-16445) and
// overflow to infinity from 2^16384 on.
//
// NaN: an invalid operation (infinity - infinity, 0 x infinity, 0 / 0, infinity / infinity) or a
// NaN operand gives a NaN, which equals nothing and is unordered; its sign and payload are not
// kept, and to_double gives the default quiet NaN. The program never makes one.
// parts() describes finite values only: an infinity or a NaN gives significand 0.
//
// The bits of a double are read and made with the compiler's __builtin_bit_cast (what std::bit_cast
// is made of), since the WebAssembly build's standard library has no std::bit_cast.
#include <bit>
#include <compare>
#include <cstdint>
#include <limits>
#include <utility>

#include "numeric/extended_parts.hpp"

namespace vortanex {

namespace soft_extended_detail {
__extension__ typedef unsigned __int128 Uint128;
}  // namespace soft_extended_detail

class SoftExtended {
 public:
  constexpr SoftExtended() = default;
  constexpr explicit SoftExtended(double value) { *this = from_double_bits(__builtin_bit_cast(std::uint64_t, value)); }
  static constexpr SoftExtended from_uint64(std::uint64_t value) { return finite(false, value, 0); }
  // significand x 2^exponent; exact where it lies in range, rounded like any result otherwise.
  static constexpr SoftExtended from_parts(ExtendedParts parts) {
    if (parts.significand == 0) return zero(parts.negative);
    // Far beyond the range every value is zero or infinity; the clamp keeps the sums below from
    // overflowing int.
    constexpr int far = 1 << 20;
    int exponent = parts.exponent < -far ? -far : parts.exponent > far ? far : parts.exponent;
    return rounded(parts.negative, parts.significand, exponent, false);
  }
  constexpr ExtendedParts parts() const {
    ExtendedParts result;
    result.negative = negative_;
    if (kind_ == Kind::finite) {
      result.significand = significand_;
      result.exponent = exponent_;
    }
    return result;
  }

  constexpr double to_double() const {
    constexpr std::uint64_t sign_bit = std::uint64_t{1} << 63;
    const std::uint64_t sign = negative_ ? sign_bit : 0;
    switch (kind_) {
      case Kind::zero: return __builtin_bit_cast(double, sign);
      case Kind::infinite: return __builtin_bit_cast(double, sign | double_infinity_bits);
      case Kind::not_a_number: return std::numeric_limits<double>::quiet_NaN();
      case Kind::finite: break;
    }
    const int top_weight_before = exponent_ + 63;
    if (top_weight_before >= -1022 && top_weight_before <= 1023) {
      // The usual case, a normal double: 11 bits go. The significand's top bit lands on the
      // exponent field's lowest bit, so a carry out of rounding, overflow to infinity included,
      // moves into the exponent by itself.
      std::uint64_t kept = significand_ >> 11;
      const bool round_bit = ((significand_ >> 10) & 1) != 0;
      if (round_bit && ((significand_ & 0x3FF) != 0 || (kept & 1) != 0)) ++kept;
      return __builtin_bit_cast(double, sign | ((static_cast<std::uint64_t>(top_weight_before + 1022) << 52) + kept));
    }
    Rounding r = round_to(double_format, significand_, exponent_, false);
    if (r.kind == Kind::zero) return __builtin_bit_cast(double, sign);
    if (r.kind == Kind::infinite) return __builtin_bit_cast(double, sign | double_infinity_bits);
    const auto width = static_cast<int>(std::bit_width(r.significand));
    const int top_weight = r.exponent + width - 1;
    if (top_weight < -1022) return __builtin_bit_cast(double, sign | r.significand);  // subnormal: exponent is -1074
    const std::uint64_t fraction = (r.significand << (53 - width)) & ((std::uint64_t{1} << 52) - 1);
    return __builtin_bit_cast(double, sign | (static_cast<std::uint64_t>(top_weight + 1023) << 52) | fraction);
  }

  friend constexpr SoftExtended operator+(SoftExtended a, SoftExtended b) { return add(a, b); }
  friend constexpr SoftExtended operator-(SoftExtended a, SoftExtended b) { return add(a, -b); }
  friend constexpr SoftExtended operator*(SoftExtended a, SoftExtended b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::not_a_number || b.kind_ == Kind::not_a_number) return not_a_number();
    if (a.kind_ == Kind::infinite || b.kind_ == Kind::infinite) {
      if (a.kind_ == Kind::zero || b.kind_ == Kind::zero) return not_a_number();
      return infinity(negative);
    }
    if (a.kind_ == Kind::zero || b.kind_ == Kind::zero) return zero(negative);
    const Uint128 product = static_cast<Uint128>(a.significand_) * b.significand_;  // exact
    return rounded(negative, product, a.exponent_ + b.exponent_, false);
  }
  friend constexpr SoftExtended operator/(SoftExtended a, SoftExtended b) {
    const bool negative = a.negative_ != b.negative_;
    if (a.kind_ == Kind::not_a_number || b.kind_ == Kind::not_a_number) return not_a_number();
    if (a.kind_ == Kind::infinite) return b.kind_ == Kind::infinite ? not_a_number() : infinity(negative);
    if (b.kind_ == Kind::infinite) return zero(negative);
    if (b.kind_ == Kind::zero) return a.kind_ == Kind::zero ? not_a_number() : infinity(negative);
    if (a.kind_ == Kind::zero) return zero(negative);
    // Both significands have their top bit set, so the quotient of the dividend widened by 64
    // bits has 64 or 65 bits. Two more quotient bits give at least 66, so the rounding bit is a
    // true quotient bit, and the remainder says whether anything follows it.
    const Uint128 dividend = static_cast<Uint128>(a.significand_) << 64;
    Uint128 quotient = dividend / b.significand_;
    Uint128 remainder = dividend - quotient * b.significand_;  // saves a second long division
    for (int extra_bit = 0; extra_bit < 2; ++extra_bit) {
      remainder <<= 1;
      quotient <<= 1;
      if (remainder >= b.significand_) {
        remainder -= b.significand_;
        quotient |= 1;
      }
    }
    return rounded(negative, quotient, a.exponent_ - b.exponent_ - 66, remainder != 0);
  }
  friend constexpr SoftExtended operator-(SoftExtended a) {
    a.negative_ = !a.negative_;
    return a;
  }
  friend constexpr bool operator==(SoftExtended a, SoftExtended b) {
    return (a <=> b) == std::partial_ordering::equivalent;
  }
  friend constexpr std::partial_ordering operator<=>(SoftExtended a, SoftExtended b) {
    if (a.kind_ == Kind::not_a_number || b.kind_ == Kind::not_a_number) return std::partial_ordering::unordered;
    if (a.kind_ == Kind::zero && b.kind_ == Kind::zero) return std::partial_ordering::equivalent;  // +0 == -0
    const int sign_a = a.kind_ == Kind::zero ? 0 : a.negative_ ? -1 : 1;
    const int sign_b = b.kind_ == Kind::zero ? 0 : b.negative_ ? -1 : 1;
    if (sign_a != sign_b) return sign_a <=> sign_b;
    const std::partial_ordering magnitudes = compare_magnitudes(a, b);
    return sign_a < 0 ? 0 <=> magnitudes : magnitudes;
  }

 private:
  using Uint128 = soft_extended_detail::Uint128;
  enum class Kind : std::uint8_t { zero, finite, infinite, not_a_number };

  // A binary floating-point format: significand bits, the weight of its smallest step (the
  // last bit of the smallest denormal) and the largest weight of a top bit.
  struct Format {
    int precision;
    int smallest_step_exponent;
    int largest_exponent;
  };
  static constexpr Format extended_format{64, -16445, 16383};
  static constexpr Format double_format{53, -1074, 1023};
  static constexpr std::uint64_t double_infinity_bits = std::uint64_t{0x7FF} << 52;

  // A rounded value: significand x 2^exponent, the significand not shifted up to the top.
  struct Rounding {
    Kind kind;
    std::uint64_t significand;
    int exponent;
  };

  // Rounds (wide + something below its last bit when inexact) x 2^exponent to the format, to
  // nearest with ties to even. Where inexact is set the wide value must have more bits than the
  // format's precision, so that the something lies below the rounding bit; the quotient, the
  // only caller that sets it, has at least 66.
  static constexpr Rounding round_to(Format format, Uint128 wide, int exponent, bool inexact) {
    if (wide == 0) return {Kind::zero, 0, 0};
    // With the top bit moved to bit 127 the kept bits and the rounding bits of a normal result
    // lie at fixed places.
    const int leading = count_leading_zeros(wide);
    wide <<= leading;
    exponent -= leading;
    int dropped = 128 - format.precision;
    if (exponent + dropped < format.smallest_step_exponent) {
      dropped = format.smallest_step_exponent - exponent;  // a denormal, or zero
      if (dropped > 128) return {Kind::zero, 0, 0};        // below half the smallest step
    }
    const Uint128 half = Uint128{1} << (dropped - 1);
    const Uint128 rest = wide & ((half << 1) - 1);
    Uint128 kept = dropped == 128 ? 0 : wide >> dropped;
    if (rest > half || (rest == half && (inexact || (kept & 1) != 0))) ++kept;
    if (kept >> format.precision != 0) {  // carried into a new top bit
      kept >>= 1;
      ++dropped;
    }
    if (kept == 0) return {Kind::zero, 0, 0};
    const auto significand = static_cast<std::uint64_t>(kept);
    const int result_exponent = exponent + dropped;
    if (result_exponent + static_cast<int>(std::bit_width(significand)) - 1 > format.largest_exponent) {
      return {Kind::infinite, 0, 0};
    }
    return {Kind::finite, significand, result_exponent};
  }

  static constexpr int count_leading_zeros(Uint128 value) {
    const auto high = static_cast<std::uint64_t>(value >> 64);
    return high != 0 ? std::countl_zero(high) : 64 + std::countl_zero(static_cast<std::uint64_t>(value));
  }

  static constexpr SoftExtended rounded(bool negative, Uint128 wide, int exponent, bool inexact) {
    const Rounding r = round_to(extended_format, wide, exponent, inexact);
    switch (r.kind) {
      case Kind::zero: return zero(negative);
      case Kind::infinite: return infinity(negative);
      default: return finite(negative, r.significand, r.exponent);
    }
  }

  // An exact value; the significand need not have its top bit set yet.
  static constexpr SoftExtended finite(bool negative, std::uint64_t significand, int exponent) {
    if (significand == 0) return zero(negative);
    const int shift = std::countl_zero(significand);
    SoftExtended result;
    result.kind_ = Kind::finite;
    result.negative_ = negative;
    result.significand_ = significand << shift;
    result.exponent_ = exponent - shift;
    return result;
  }
  static constexpr SoftExtended zero(bool negative) {
    SoftExtended result;
    result.negative_ = negative;
    return result;
  }
  static constexpr SoftExtended infinity(bool negative) {
    SoftExtended result;
    result.kind_ = Kind::infinite;
    result.negative_ = negative;
    return result;
  }
  static constexpr SoftExtended not_a_number() {
    SoftExtended result;
    result.kind_ = Kind::not_a_number;
    return result;
  }

  static constexpr SoftExtended from_double_bits(std::uint64_t bits) {
    const bool negative = (bits >> 63) != 0;
    const auto biased_exponent = static_cast<int>((bits >> 52) & 0x7FF);
    const std::uint64_t fraction = bits & ((std::uint64_t{1} << 52) - 1);
    if (biased_exponent == 0x7FF) return fraction == 0 ? infinity(negative) : not_a_number();
    if (biased_exponent == 0) return finite(negative, fraction, -1074);  // zero or subnormal
    return finite(negative, fraction | (std::uint64_t{1} << 52), biased_exponent - 1075);
  }

  // Which of two values is larger in magnitude, an infinity being larger than any finite value.
  static constexpr std::partial_ordering compare_magnitudes(SoftExtended a, SoftExtended b) {
    if (a.kind_ != b.kind_) return a.kind_ <=> b.kind_;
    if (a.kind_ != Kind::finite) return std::partial_ordering::equivalent;
    if (a.exponent_ != b.exponent_) return a.exponent_ <=> b.exponent_;  // top bits are set
    return a.significand_ <=> b.significand_;
  }

  static constexpr SoftExtended add(SoftExtended a, SoftExtended b) {
    if (a.kind_ == Kind::not_a_number || b.kind_ == Kind::not_a_number) return not_a_number();
    if (a.kind_ == Kind::infinite) {
      return b.kind_ == Kind::infinite && a.negative_ != b.negative_ ? not_a_number() : a;
    }
    if (b.kind_ == Kind::infinite) return b;
    if (a.kind_ == Kind::zero) return b.kind_ == Kind::zero ? zero(a.negative_ && b.negative_) : b;
    if (b.kind_ == Kind::zero) return a;
    if (compare_magnitudes(a, b) == std::partial_ordering::less) std::swap(a, b);
    // The larger significand goes 62 bits up, leaving room for a carry above and for the
    // smaller one's bits below. Bits of the smaller one that fall off the bottom are folded
    // into the last bit ("sticky"): the rounding point stays at least 60 bits higher, so the
    // exact sum and this one round alike.
    constexpr int headroom = 62;
    const Uint128 larger = static_cast<Uint128>(a.significand_) << headroom;
    const Uint128 smaller_unaligned = static_cast<Uint128>(b.significand_) << headroom;
    const int distance = a.exponent_ - b.exponent_;
    Uint128 smaller = 1;  // all of it below the last bit
    if (distance < 128) {
      const Uint128 lost = smaller_unaligned & ((Uint128{1} << distance) - 1);
      smaller = (smaller_unaligned >> distance) | (lost != 0 ? 1 : 0);
    }
    if (a.negative_ == b.negative_) return rounded(a.negative_, larger + smaller, a.exponent_ - headroom, false);
    const Uint128 difference = larger - smaller;
    if (difference == 0) return zero(false);  // x - x is +0 when rounding to nearest
    return rounded(a.negative_, difference, a.exponent_ - headroom, false);
  }

  // In this order the whole value is 16 bytes and travels in two registers.
  std::uint64_t significand_ = 0;  // top bit set for a finite value
  std::int32_t exponent_ = 0;      // value = significand x 2^exponent
  Kind kind_ = Kind::zero;
  bool negative_ = false;
};

}  // namespace vortanex
