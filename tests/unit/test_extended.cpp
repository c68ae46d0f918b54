// The software extended type against an exact reference on every processor, and against the x87
// long double bit for bit where there is one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/extended.hpp"
#include "numeric/soft_extended.hpp"

namespace vortanex {
namespace {

// __extension__ keeps pedantic builds from objecting to a type outside the standard. The reference
// needs the width for full 64 by 64 bit products and for the remainders in long division.
__extension__ typedef unsigned __int128 Uint128;
constexpr std::uint64_t top_bit = std::uint64_t{1} << 63;
constexpr double infinity = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------------------------
// What a value is, down to the last bit, in a form both types and the reference can give.

struct Outcome {
  // The significand and the exponent carry meaning for the finite kind alone; comparison ignores
  // them for zeros and infinities.
  enum class Kind { zero, finite, infinite, not_a_number } kind = Kind::zero;
  bool negative = false;
  // The value is significand x 2^exponent. Keeping the top bit set gives a finite value one
  // spelling, so comparing fields compares values: 1.0 is 2^63 x 2^-63, stored as {top_bit, -63}.
  std::uint64_t significand = 0;  // top bit set when finite
  int exponent = 0;

  bool operator==(const Outcome& other) const {
    if (kind != other.kind) return false;
    if (kind == Kind::not_a_number) return true;  // a NaN's sign is not kept
    if (negative != other.negative) return false;
    return kind != Kind::finite || (significand == other.significand && exponent == other.exponent);
  }
};

// KnownResults compares these strings instead of the outcomes themselves, so the text has to show
// all that operator== looks at: the sign (except for a NaN), the full significand and the
// exponent.
std::string describe(const Outcome& value) {
  const char* sign = value.negative ? "-" : "+";
  char text[80];
  switch (value.kind) {
    case Outcome::Kind::zero: std::snprintf(text, sizeof text, "%s0", sign); break;
    case Outcome::Kind::infinite: std::snprintf(text, sizeof text, "%sinf", sign); break;
    case Outcome::Kind::not_a_number: std::snprintf(text, sizeof text, "nan"); break;
    case Outcome::Kind::finite:
      std::snprintf(text, sizeof text, "%s0x%016llx*2^%d", sign,
                    static_cast<unsigned long long>(value.significand), value.exponent);
      break;
  }
  return text;
}

// Zero is told by its significand, and its exponent is dropped, while its sign is kept because -0
// and +0 count as different outcomes. A nonzero significand is copied without being normalised, so
// comparisons rely on parts() delivering it with the top bit set.
Outcome finite_outcome(const ExtendedParts& parts) {
  if (parts.significand == 0) return {Outcome::Kind::zero, parts.negative, 0, 0};
  return {Outcome::Kind::finite, parts.negative, parts.significand, parts.exponent};
}

// NaN and the infinities are sorted out by comparison first, because finite_outcome can describe
// nothing but zeros and finite values.
Outcome outcome_of(SoftExtended value) {
  if (!(value == value)) return {Outcome::Kind::not_a_number, false, 0, 0};
  if (value == SoftExtended(infinity)) return {Outcome::Kind::infinite, false, 0, 0};
  if (value == SoftExtended(-infinity)) return {Outcome::Kind::infinite, true, 0, 0};
  return finite_outcome(value.parts());
}

// Taken apart with the standard library, not with either type.
Outcome outcome_of(double value) {
  if (std::isnan(value)) return {Outcome::Kind::not_a_number, false, 0, 0};
  const bool negative = std::signbit(value);
  if (std::isinf(value)) return {Outcome::Kind::infinite, negative, 0, 0};
  if (value == 0) return {Outcome::Kind::zero, negative, 0, 0};
  int exponent = 0;
  // frexp gives a fraction in [0.5, 1), for subnormals too, so scaling by 2^64 lands in [2^63,
  // 2^64): it fits the integer and has its top bit set. For 1.0 the fraction is 0.5 and the
  // exponent 1, which gives 2^63 and 1 - 64 = -63. A double has 53 significant bits, so nothing is
  // lost.
  const double fraction = std::frexp(std::fabs(value), &exponent);
  return {Outcome::Kind::finite, negative, static_cast<std::uint64_t>(std::ldexp(fraction, 64)), exponent - 64};
}

#if defined(__x86_64__) || defined(__i386__)
Outcome outcome_of(HardwareExtended value) {
  // Only a NaN is unequal to itself; the infinities are the only values that equal theirs.
  if (!(value == value)) return {Outcome::Kind::not_a_number, false, 0, 0};
  const HardwareExtended infinity(std::numeric_limits<double>::infinity());
  // One test catches both infinities, and the comparison with zero then supplies the sign.
  if (value == infinity || value == -infinity) return {Outcome::Kind::infinite, value < HardwareExtended(), 0, 0};
  return finite_outcome(value.parts());
}
#endif

// ---------------------------------------------------------------------------------------------
// The exact reference: operands and results as big integers times a power of two, rounded one
// bit at a time. It shares nothing with the type under test but the idea of rounding.

class Magnitude {
 public:
  // Builds value x 2^shift by setting single bits. The shift must not be negative, since set_bit
  // has no place for bits below index 0. A zero value sets no bit and leaves the limbs empty.
  static Magnitude of(Uint128 value, int shift) {
    Magnitude result;
    for (int bit = 0; bit < 128; ++bit) {
      if (((value >> bit) & 1) != 0) result.set_bit(bit + shift);
    }
    return result;
  }
  bool is_zero() const { return bit_length() == 0; }
  // Position of the highest set bit plus one, or 0 for zero. Leading zero limbs are skipped, which
  // lets combine and divide_by leave them in place untrimmed. With limbs {0, 1}, that is 2^32, the
  // result is 1 * 32 + 32 - 31 = 33.
  int bit_length() const {
    for (std::size_t limb = limbs_.size(); limb-- > 0;) {
      if (limbs_[limb] != 0) return static_cast<int>(limb) * 32 + 32 - std::countl_zero(limbs_[limb]);
    }
    return 0;
  }
  // Bits outside the stored limbs read as zero on both sides. reference_round depends on this: it
  // asks for negative indices when a magnitude is shorter than the precision, and for indices past
  // the top when a value lies far below the smallest step.
  bool bit(int index) const {
    if (index < 0 || index / 32 >= static_cast<int>(limbs_.size())) return false;
    return ((limbs_[static_cast<std::size_t>(index / 32)] >> (index % 32)) & 1) != 0;
  }
  // An index of zero or less has nothing below it and gives false.
  bool any_bit_below(int index) const {
    for (int i = 0; i < index && i < bit_length(); ++i) {
      if (bit(i)) return true;
    }
    return false;
  }
  // Scans from the longer number's top bit down; the first bit that differs decides, and a is the
  // smaller if b is the one that has it. Equal values run through to false.
  friend bool operator<(const Magnitude& a, const Magnitude& b) {
    const int length = std::max(a.bit_length(), b.bit_length());
    for (int i = length - 1; i >= 0; --i) {
      if (a.bit(i) != b.bit(i)) return b.bit(i);
    }
    return false;
  }
  friend Magnitude operator+(const Magnitude& a, const Magnitude& b) { return combine(a, b, 1); }
  friend Magnitude operator-(const Magnitude& a, const Magnitude& b) { return combine(a, b, -1); }  // a >= b
  // Divides in place; true when a remainder is left.
  bool divide_by(std::uint64_t divisor) {
    Uint128 remainder = 0;
    for (std::size_t limb = limbs_.size(); limb-- > 0;) {
      const Uint128 current = (remainder << 32) | limbs_[limb];
      limbs_[limb] = static_cast<std::uint32_t>(current / divisor);
      remainder = current % divisor;
    }
    return remainder != 0;
  }

 private:
  void set_bit(int index) {
    const auto limb = static_cast<std::size_t>(index / 32);
    if (limbs_.size() <= limb) limbs_.resize(limb + 1, 0);
    limbs_[limb] |= std::uint32_t{1} << (index % 32);
  }
  // Adds or subtracts limb by limb, with sign being 1 or -1. The extra top limb takes the last
  // carry of a sum. For a difference a must be at least b, or the final borrow would be lost.
  // Example, 2^32 - 1: the low limb gives 0 - 1 = -1, which becomes 2^32 - 1 with carry -1, and
  // the next limb gives 1 - 0 - 1 = 0.
  static Magnitude combine(const Magnitude& a, const Magnitude& b, int sign) {
    Magnitude result;
    result.limbs_.resize(std::max(a.limbs_.size(), b.limbs_.size()) + 1, 0);
    std::int64_t carry = 0;
    for (std::size_t i = 0; i < result.limbs_.size(); ++i) {
      const std::int64_t x = i < a.limbs_.size() ? a.limbs_[i] : 0;
      const std::int64_t y = i < b.limbs_.size() ? b.limbs_[i] : 0;
      std::int64_t sum = x + sign * y + carry;
      carry = sum < 0 ? -1 : sum >> 32;
      if (sum < 0) sum += std::int64_t{1} << 32;
      result.limbs_[i] = static_cast<std::uint32_t>(sum & 0xFFFFFFFF);
    }
    return result;
  }
  std::vector<std::uint32_t> limbs_;
};

// (magnitude + something below its last bit when inexact) x 2^exponent
struct ExactValue {
  bool negative = false;
  Magnitude magnitude;
  int exponent = 0;
  // Set when a division leaves a remainder: the true value then lies above the magnitude by less
  // than one unit of its last bit.
  bool inexact = false;
};

// precision counts the leading bit. smallest_step_exponent is the weight of the smallest denormal,
// below which no result bit can lie. largest_exponent is the weight of the top bit of the largest
// finite value.
struct Format {
  int precision;
  int smallest_step_exponent;
  int largest_exponent;
};
constexpr Format x87_extended{64, -16445, 16383};
constexpr Format ieee_double{53, -1074, 1023};

// Rounds to nearest, ties to even, by picking out the bits to keep and then looking at what lies
// below them. The result is normalised to 64 bits whatever the format, so a rounded double can be
// compared with outcome_of(double).
Outcome reference_round(const ExactValue& value, Format format) {
  const int length = value.magnitude.bit_length();
  if (length == 0) return {Outcome::Kind::zero, value.negative, 0, 0};
  const int top_weight = value.exponent + length - 1;
  // The weight of the last bit kept. Normally it sits precision - 1 places below the top bit; near
  // the bottom of the range the floor takes over and fewer bits survive. A value of 2^-16446 in
  // the x87 format gets step -16445, so its single bit becomes the half bit and kept is 0.
  int step = std::max(top_weight - (format.precision - 1), format.smallest_step_exponent);
  // Number of low bits of the magnitude that fall away. It is negative when the magnitude is
  // shorter than the precision; the loop then reads zeros below bit 0, which shifts the value
  // left, and there is no half bit to round on.
  const int dropped = step - value.exponent;
  Uint128 kept = 0;  // one bit wider than any precision, for the carry of rounding up
  for (int i = 0; i < 64; ++i) {
    if (value.magnitude.bit(dropped + i)) kept |= Uint128{1} << i;
  }
  const bool half = value.magnitude.bit(dropped - 1);
  const bool beyond_half = value.inexact || value.magnitude.any_bit_below(dropped - 1);
  // Exactly half goes to the even neighbour. For 1 + 2^-64, kept is 2^63, which is even, with
  // nothing past the half bit, so it stays 1; with anything more below, or an odd kept, it would
  // go up.
  if (half && (beyond_half || (kept & 1) != 0)) ++kept;
  if (kept == 0) return {Outcome::Kind::zero, value.negative, 0, 0};
  // Rounding up all ones yields exactly 2^precision, so the bit shifted out is a zero and nothing
  // is lost. This has to come before the cast, which would turn 2^64 into 0.
  if ((kept >> format.precision) != 0) {
    kept >>= 1;
    ++step;
  }
  const auto significand = static_cast<std::uint64_t>(kept);
  const auto width = static_cast<int>(std::bit_width(significand));
  // Checked after rounding, because rounding itself can overflow. The largest x87 value plus half
  // a step carries to 2^63 with step 16321, and 16321 + 63 = 16384 exceeds 16383.
  if (step + width - 1 > format.largest_exponent) return {Outcome::Kind::infinite, value.negative, 0, 0};
  // Moves the leading bit to bit 63 and lowers the exponent to match. A normal double keeps 53
  // bits, so it shifts by 11.
  return {Outcome::Kind::finite, value.negative, significand << (64 - width), step - (64 - width)};
}

ExactValue exact(const ExtendedParts& parts) {
  return {parts.negative, Magnitude::of(parts.significand, 0), parts.exponent, false};
}

ExactValue exact_sum(ExtendedParts a, ExtendedParts b) {
  // Zeros are handled before alignment because they have no bits to align. The sum of two zeros is
  // negative only when both are.
  if (a.significand == 0 && b.significand == 0) return {a.negative && b.negative, Magnitude{}, 0, false};
  if (a.significand == 0) return exact(b);
  if (b.significand == 0) return exact(a);
  // Both operands are expressed in units of the lower exponent, which makes both shifts
  // nonnegative and keeps every bit. Operands at opposite ends of the range make numbers some
  // 32,000 bits long.
  const int lowest = std::min(a.exponent, b.exponent);
  const Magnitude x = Magnitude::of(a.significand, a.exponent - lowest);
  const Magnitude y = Magnitude::of(b.significand, b.exponent - lowest);
  if (a.negative == b.negative) return {a.negative, x + y, lowest, false};
  // With opposite signs the smaller magnitude is taken from the larger, as combine requires, and
  // the larger one gives the sign.
  if (x < y) return {b.negative, y - x, lowest, false};
  if (y < x) return {a.negative, x - y, lowest, false};
  // Exact cancellation gives +0, the rule for rounding to nearest.
  return {false, Magnitude{}, 0, false};
}

ExactValue exact_product(ExtendedParts a, ExtendedParts b) {
  const Uint128 product = static_cast<Uint128>(a.significand) * b.significand;
  return {a.negative != b.negative, Magnitude::of(product, 0), a.exponent + b.exponent, false};
}

ExactValue exact_quotient(ExtendedParts a, ExtendedParts b) {  // b is not zero
  // a has its top bit set and b is below 2^64, so the widened quotient exceeds 2^139 and has at
  // least 140 bits. That leaves at least 76 bits beyond the 64 kept, so the half bit is always a
  // real quotient bit, and the remainder matters only as the inexact flag. The widening is taken
  // back out of the exponent.
  constexpr int widening = 140;
  Magnitude quotient = Magnitude::of(a.significand, widening);
  const bool remainder = quotient.divide_by(b.significand);
  return {a.negative != b.negative, quotient, a.exponent - b.exponent - widening, remainder};
}

// ---------------------------------------------------------------------------------------------
// Operands: seeded, from several families that each aim at a different way of going wrong.

enum class Operation { add, subtract, multiply, divide };
constexpr std::array all_operations{Operation::add, Operation::subtract, Operation::multiply, Operation::divide};

const char* name_of(Operation operation) {
  switch (operation) {
    case Operation::add: return "+";
    case Operation::subtract: return "-";
    case Operation::multiply: return "*";
    case Operation::divide: return "/";
  }
  return "?";
}

template <typename Number>
Number apply(Operation operation, Number a, Number b) {
  switch (operation) {
    case Operation::add: return a + b;
    case Operation::subtract: return a - b;
    case Operation::multiply: return a * b;
    case Operation::divide: return a / b;
  }
  return a;
}

// Takes finite operands only, since ExtendedParts are read here as plain numbers. Cases without a
// finite nonzero exact result are answered directly, the rest by exact arithmetic and a single
// rounding.
Outcome reference(Operation operation, ExtendedParts a, ExtendedParts b) {
  switch (operation) {
    case Operation::add: return reference_round(exact_sum(a, b), x87_extended);
    // a - b is computed as a + (-b). The zero signs work out as well: for 0 - 0 the operands
    // become +0 and -0, which are not both negative, so the result is +0.
    case Operation::subtract: b.negative = !b.negative; return reference_round(exact_sum(a, b), x87_extended);
    case Operation::multiply:
      if (a.significand == 0 || b.significand == 0) return {Outcome::Kind::zero, a.negative != b.negative, 0, 0};
      return reference_round(exact_product(a, b), x87_extended);
    case Operation::divide:
      // This has to precede the next test, which would otherwise report 0 / 0 as an infinity.
      if (b.significand == 0 && a.significand == 0) return {Outcome::Kind::not_a_number, false, 0, 0};
      if (b.significand == 0) return {Outcome::Kind::infinite, a.negative != b.negative, 0, 0};
      if (a.significand == 0) return {Outcome::Kind::zero, a.negative != b.negative, 0, 0};
      return reference_round(exact_quotient(a, b), x87_extended);
  }
  return {};
}

// One seeded generator feeds all draws, so adding, removing or reordering a draw changes every
// operand after it. std::uniform_int_distribution is not specified bit for bit, so the operands
// may differ between standard libraries.
class Operands {
 public:
  explicit Operands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t bits() { return random_(); }
  int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool coin() { return (random_() & 1) != 0; }

  // Forcing the top bit makes the significand normalised and nonzero. Zero operands still occur,
  // when from_parts rounds a value far below the smallest denormal.
  ExtendedParts value(std::uint64_t significand, int exponent) { return {coin(), significand | top_bit, exponent}; }
  ExtendedParts random_significand(int exponent) { return value(bits(), exponent); }

  // The significand's last bits set to just below, at or just above half of the step that
  // rounding at `dropped` bits leaves: the near-ties.
  std::uint64_t near_tie(std::uint64_t significand, int dropped) {
    // Outside this range there is no half bit inside the significand to aim at, so it is returned
    // as it came; callers may therefore pass a count computed from any exponent.
    if (dropped < 1 || dropped > 63) return significand;
    const std::uint64_t half = std::uint64_t{1} << (dropped - 1);
    const std::uint64_t low_mask = (half << 1) - 1;
    // For dropped = 4, half is 8 and the low four bits become 0111, 1000 or 1001. For dropped = 1,
    // half + 1 is 2 and needs the mask below to stay out of the bits that are kept.
    const std::uint64_t low = std::array<std::uint64_t, 3>{half - 1, half, half + 1}[static_cast<std::size_t>(between(0, 2))];
    return ((significand & ~low_mask) | (low & low_mask)) | top_bit;
  }

  using Family = std::function<std::pair<ExtendedParts, ExtendedParts>(Operands&)>;

 private:
  std::mt19937_64 random_;
};

struct OperandFamily {
  const char* name;
  Operands::Family make;
};

// With the top bit set, 2^63 x 2^(-16445 - 63) is 2^-16445, the smallest denormal. The same 63
// separates the highest exponent from the weight 16383 of the top bit.
constexpr int lowest_exponent = -16445 - 63;  // significand exponent of the smallest denormal
constexpr int highest_exponent = 16383 - 63;  // of the largest finite value

std::vector<OperandFamily> operand_families() {
  return {
      {"anywhere in range",
       [](Operands& o) {
         return std::pair{o.random_significand(o.between(lowest_exponent - 70, highest_exponent)),
                          o.random_significand(o.between(lowest_exponent - 70, highest_exponent))};
       }},
      {"close magnitudes",
       [](Operands& o) {
         const int exponent = o.between(-300, 300);
         // Offsets up to 70 go past the 64 bits of a significand, so the smaller operand ranges
         // from full overlap to affecting nothing but the rounding.
         return std::pair{o.random_significand(exponent), o.random_significand(exponent + o.between(-70, 70))};
       }},
      {"near powers of two",
       [](Operands& o) {
         auto pick = [&o] {
           // One, its next two neighbours, the two largest significands and a number with just two
           // bits set: values where sums carry into a new top bit, or where differences lose
           // theirs and need one more bit from below.
           const std::array<std::uint64_t, 6> significands{top_bit,     top_bit + 1, top_bit + 2, ~std::uint64_t{0},
                                                           ~std::uint64_t{1}, top_bit | (std::uint64_t{1} << o.between(0, 62))};
           return significands[static_cast<std::size_t>(o.between(0, 5))];
         };
         const int exponent = o.between(-100, 100);
         return std::pair{o.value(pick(), exponent), o.value(pick(), exponent + o.between(-66, 66))};
       }},
      {"near ties",
       [](Operands& o) {
         const int exponent = o.between(-100, 100);
         switch (o.between(0, 2)) {
           case 0: {  // sums: the smaller one worth about half a step of the larger
             // The larger operand's step is 2^exponent, and top_bit x 2^(exponent - 64) is
             // 2^(exponent - 1), exactly half of it. The offset of -1 to 1 makes it a quarter, a
             // half or a whole step.
             const std::uint64_t half = o.coin() ? top_bit : o.near_tie(o.bits(), o.between(1, 63));
             return std::pair{o.random_significand(exponent), o.value(half, exponent - 64 + o.between(-1, 1))};
           }
           case 1: {  // products (2^63 + 2^i)(2^63 + 2^j) with i + j = 62 lie exactly on a half
             // The product is 2^126 + 2^(63+i) + 2^(63+j) + 2^62. It has 127 bits, so 63 are
             // dropped and the 2^62 term is exactly the half bit. The wobble moves either factor
             // by one to leave the tie; a -1 cast to unsigned wraps, and adding it subtracts one.
             const int i = o.between(0, 62);
             const std::uint64_t wobble_a = static_cast<std::uint64_t>(o.between(-1, 1));
             const std::uint64_t wobble_b = static_cast<std::uint64_t>(o.between(-1, 1));
             return std::pair{o.value(top_bit + (std::uint64_t{1} << i) + wobble_a, exponent),
                              o.value(top_bit + (std::uint64_t{1} << (62 - i)) + wobble_b, o.between(-100, 100))};
           }
           default: {  // quotients of a rounded product by one of its factors
             const ExtendedParts factor = o.random_significand(o.between(-100, 100));
             const ExtendedParts divisor = o.random_significand(o.between(-100, 100));
             // Dividing the rounded product by one factor comes out very near the other factor.
             // The type under test only supplies an operand here; the expected quotient is worked
             // out separately from whatever this gives.
             const ExtendedParts product = (SoftExtended::from_parts(factor) * SoftExtended::from_parts(divisor)).parts();
             return std::pair{product, divisor};
           }
         }
       }},
      {"edges of the range",
       [](Operands& o) {
         // Results near the smallest denormal, near the smallest normal, or near overflow.
         const int target = std::array{lowest_exponent + 63 + o.between(-70, 5), -16382 + o.between(-3, 3),
                                       16383 + o.between(-2, 1)}[static_cast<std::size_t>(o.between(0, 2))];
         const int first = o.between(-8000, 8000);
         switch (o.between(0, 2)) {
           case 0:  // a product lands there
             // The top bits weigh first + 63 and target - 126 - first + 63, which add up to
             // target, and the product's top bit lies there or one higher. Where the clamp takes
             // effect the product lands elsewhere, but both operands stay finite.
             return std::pair{o.random_significand(first),
                              o.random_significand(std::clamp(target - 126 - first, lowest_exponent, highest_exponent))};
           case 1:  // a quotient lands there
             return std::pair{o.random_significand(std::clamp(target - 63 + first, lowest_exponent, highest_exponent)),
                              o.random_significand(std::clamp(first, lowest_exponent, highest_exponent))};
           default:  // two values there meet
             // Values at exponent target - 63 have their top bit at target. The lower bound
             // reaches two below the smallest denormal, so operands that from_parts must round are
             // included; the upper bound keeps them from overflowing.
             return std::pair{o.random_significand(std::clamp(target - 63, lowest_exponent - 2, highest_exponent)),
                              o.random_significand(std::clamp(target - 63 + o.between(-3, 3), lowest_exponent - 2, highest_exponent))};
         }
       }},
  };
}

// Collects the first few mismatches of a long run so that a failure shows where and how.
class Mismatches {
 public:
  // Counts all mismatches but writes out just the first five, shared with expect, so a widespread
  // failure still reports its true number without flooding the output.
  void check(const Outcome& got, const Outcome& wanted, const std::string& what) {
    if (got == wanted) return;
    if (++count_ <= 5) report_ += what + ": got " + describe(got) + ", wanted " + describe(wanted) + "\n";
  }
  void expect(bool holds, const std::string& what) {
    // The counter stands behind the && so that it moves only when the condition fails.
    if (!holds && ++count_ <= 5) report_ += what + "\n";
  }
  int count() const { return count_; }
  const std::string& report() const { return report_; }

 private:
  int count_ = 0;
  std::string report_;
};

std::string describe(const ExtendedParts& parts) { return describe(finite_outcome(parts)); }

// The significand exponent at which rounding to double drops `dropped` bits of a 64-bit significand.
int exponent_dropping(int dropped) { return -1074 - dropped; }

// ---------------------------------------------------------------------------------------------
// Against the exact reference (every processor).

std::string operation_test_name(const ::testing::TestParamInfo<Operation>& info) {
  switch (info.param) {
    case Operation::add: return "add";
    case Operation::subtract: return "subtract";
    case Operation::multiply: return "multiply";
    case Operation::divide: return "divide";
  }
  return "unknown";
}

class SoftAgainstReference : public ::testing::TestWithParam<Operation> {};

TEST_P(SoftAgainstReference, EveryOperationIsTheExactResultRoundedOnce) {
  const Operation operation = GetParam();
  Mismatches mismatches;
  // Each operation has its own seed, so the four runs see different operands and can be repeated
  // separately.
  Operands operands(0x5EED0000 + static_cast<int>(operation));
  for (const OperandFamily& family : operand_families()) {
    for (int i = 0; i < 3000; ++i) {
      const auto [first, second] = family.make(operands);
      const SoftExtended a = SoftExtended::from_parts(first);
      const SoftExtended b = SoftExtended::from_parts(second);
      ASSERT_NE(outcome_of(b).kind, Outcome::Kind::infinite) << "the reference takes finite operands only";
      ASSERT_NE(outcome_of(a).kind, Outcome::Kind::infinite) << "the reference takes finite operands only";
      // The reference is given a.parts() and b.parts(), not the generated pair: from_parts may
      // already have rounded a tiny operand, and both sides must start from the same value.
      mismatches.check(outcome_of(apply(operation, a, b)), reference(operation, a.parts(), b.parts()),
                       std::string(family.name) + ": " + describe(a.parts()) + " " + name_of(operation) + " " +
                           describe(b.parts()));
    }
  }
  EXPECT_EQ(mismatches.count(), 0) << mismatches.report();
}

INSTANTIATE_TEST_SUITE_P(Operations, SoftAgainstReference, ::testing::ValuesIn(all_operations),
                         operation_test_name);

TEST(SoftExtended, ConversionsAreTheExactValueRoundedOnce) {
  Mismatches mismatches;
  Operands o(0xC0FFEE);
  for (int i = 0; i < 20000; ++i) {
    // To double: normal, subnormal and overflowing results, many of them near a tie.
    const int dropped = o.between(1, 63);
    // The last choice puts the top bit at weight 1022 to 1024, around the largest double; at 961
    // the value is at least 2^1024 and must overflow.
    const std::array exponents{o.between(-1200, 1000), exponent_dropping(dropped), o.between(1023 - 63 - 1, 1023 - 63 + 1)};
    const int exponent = exponents[static_cast<std::size_t>(o.between(0, 2))];
    // A normal double keeps 53 of 64 bits and drops 11. Below that, the fixed last step of 2^-1074
    // decides: exponent -1114 drops 40. Exponents near -1200 give counts above 63, which near_tie
    // passes over.
    const int dropped_there = std::max(63 - 52, -1074 - exponent);
    const ExtendedParts parts = o.value(o.coin() ? o.near_tie(o.bits(), dropped_there) : o.bits(), exponent);
    const SoftExtended value = SoftExtended::from_parts(parts);
    mismatches.check(outcome_of(value.to_double()), reference_round(exact(value.parts()), ieee_double),
                     "to_double of " + describe(value.parts()));

    // From parts, rounded where they lie below the denormals' last bit.
    const ExtendedParts tiny = o.value(o.near_tie(o.bits(), dropped), lowest_exponent - dropped);
    mismatches.check(outcome_of(SoftExtended::from_parts(tiny)), reference_round(exact(tiny), x87_extended),
                     "from_parts " + describe(tiny));

    // From double and integers: exact.
    const double number = std::bit_cast<double>(o.bits());
    if (!std::isnan(number)) mismatches.check(outcome_of(SoftExtended(number)), outcome_of(number), "from double");
    // The random shift varies the length of the integer; without it nearly all draws would have
    // close to 64 bits. Any such integer fits the precision, so reference_round only normalises
    // it.
    const std::uint64_t whole = o.bits() >> o.between(0, 63);
    mismatches.check(outcome_of(SoftExtended::from_uint64(whole)), reference_round(exact({false, whole, 0}), x87_extended),
                     "from_uint64");
  }
  EXPECT_EQ(mismatches.count(), 0) << mismatches.report();
}

// Accepts a significand without its top bit set, so powers of two read plainly: soft(1, -64) is
// 2^-64.
SoftExtended soft(std::uint64_t significand, int exponent, bool negative = false) {
  return SoftExtended::from_parts({negative, significand, exponent});
}

TEST(SoftExtended, KnownResults) {
  const SoftExtended one = SoftExtended(1.0);
  const SoftExtended largest = soft(~std::uint64_t{0}, highest_exponent);
  const SoftExtended smallest = soft(1, -16445);
  struct Case {
    const char* what;
    SoftExtended got;
    Outcome wanted;
  };
  using K = Outcome::Kind;
  // Above 1 the step is 2^-63, so soft(1, -64) is half of it; just below 1 the step is 2^-64 and
  // half is 2^-65. For 1/3, 2^65 / 3 is 0xAAAAAAAAAAAAAAAA and two thirds, which rounds up to end
  // in AB. The smallest normal less the smallest denormal is (2^63 - 1) x 2^-16445, normalised to
  // (2^64 - 2) x 2^-16446.
  const Case cases[] = {
      {"1/3", one / SoftExtended(3.0), {K::finite, false, 0xAAAAAAAAAAAAAAAB, -65}},
      {"2/3", SoftExtended(2.0) / SoftExtended(3.0), {K::finite, false, 0xAAAAAAAAAAAAAAAB, -64}},
      {"1 + half a step: tie to even", one + soft(1, -64), {K::finite, false, top_bit, -63}},
      {"1 + just over half a step", one + soft(top_bit + 1, -127), {K::finite, false, top_bit + 1, -63}},
      {"odd + half a step: tie up", soft(top_bit + 1, -63) + soft(1, -64), {K::finite, false, top_bit + 2, -63}},
      {"1 - half the step below 1: tie to the even 1", one - soft(1, -65), {K::finite, false, top_bit, -63}},
      {"x - x is +0", one - one, {K::zero, false, 0, 0}},
      {"-0 + -0 is -0", SoftExtended(-0.0) + SoftExtended(-0.0), {K::zero, true, 0, 0}},
      {"-0 + 0 is +0", SoftExtended(-0.0) + SoftExtended(0.0), {K::zero, false, 0, 0}},
      {"-(0) is -0", -SoftExtended(), {K::zero, true, 0, 0}},
      {"0 x -1 is -0", SoftExtended() * -one, {K::zero, true, 0, 0}},
      {"largest + half a step overflows", largest + soft(top_bit, highest_exponent - 64), {K::infinite, false, 0, 0}},
      {"largest + less than half a step", largest + soft(~std::uint64_t{0}, highest_exponent - 65), {K::finite, false, ~std::uint64_t{0}, highest_exponent}},
      {"-largest x 2 overflows", -largest * SoftExtended(2.0), {K::infinite, true, 0, 0}},
      {"smallest denormal", smallest, {K::finite, false, top_bit, lowest_exponent}},
      {"smallest / 2: tie to zero", smallest / SoftExtended(2.0), {K::zero, false, 0, 0}},
      {"-smallest / 2 keeps its sign", -smallest / SoftExtended(2.0), {K::zero, true, 0, 0}},
      {"smallest x 0.75 rounds up", smallest * SoftExtended(0.75), {K::finite, false, top_bit, lowest_exponent}},
      {"smallest x 1.5: tie to 2", smallest * SoftExtended(1.5), {K::finite, false, top_bit, lowest_exponent + 1}},
      {"smallest normal - smallest denormal", soft(1, -16382) - smallest, {K::finite, false, ~std::uint64_t{0} - 1, -16446}},
      {"1 / 0", one / SoftExtended(), {K::infinite, false, 0, 0}},
      {"-1 / 0", -one / SoftExtended(), {K::infinite, true, 0, 0}},
      {"1 / -infinity", one / SoftExtended(-infinity), {K::zero, true, 0, 0}},
      {"0 / 0", SoftExtended() / SoftExtended(), {K::not_a_number, false, 0, 0}},
      {"infinity - infinity", SoftExtended(infinity) - SoftExtended(infinity), {K::not_a_number, false, 0, 0}},
      {"0 x infinity", SoftExtended() * SoftExtended(infinity), {K::not_a_number, false, 0, 0}},
      {"largest uint64", SoftExtended::from_uint64(~std::uint64_t{0}), {K::finite, false, ~std::uint64_t{0}, 0}},
      {"uint64 zero is +0", SoftExtended::from_uint64(0), {K::zero, false, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(outcome_of(c.got)), describe(c.wanted)) << c.what;
}

TEST(SoftExtended, KnownConversionsToDouble) {
  const double smallest_subnormal = std::numeric_limits<double>::denorm_min();
  const double largest = std::numeric_limits<double>::max();
  struct Case {
    SoftExtended value;
    double wanted;
  };
  // Subnormal doubles step by 2^-1074, so 2^-1075 is a tie between zero and one step. At the top,
  // steps are 2^971 and the boundary to infinity is 2^1024 - 2^970, which is (2^64 - 1024) x
  // 2^960; the significand 2^64 - 1025 is one unit short of it and must give the largest double.
  const Case cases[] = {
      {soft(1, -1075), 0.0},                                   // a tie goes to the even zero
      {soft(top_bit + 1, -1075 - 63), smallest_subnormal},     // just above the tie
      {soft(3, -1076), smallest_subnormal},                    // three quarters
      {soft(3, -1075), 2 * smallest_subnormal},                // a tie goes to the even 2
      {soft(1, -1075, true), -0.0},
      {soft(~std::uint64_t{0}, -1022 - 64), 0x1p-1022},        // rounds up into the normals
      {soft((std::uint64_t{1} << 54) - 1, 1024 - 54), infinity},  // 2^1024 - 2^970: past the largest
      {soft(~std::uint64_t{0} - 1024, 960), largest},               // just short of that
      {soft(1, 1024), infinity},
      {SoftExtended::from_uint64((std::uint64_t{1} << 53) + 1), 0x1p53},  // tie to even
      {SoftExtended::from_uint64((std::uint64_t{1} << 53) + 3), 0x1p53 + 4},
  };
  for (const Case& c : cases) {
    const double got = c.value.to_double();
    // Compared as bits because == on doubles would take -0.0 for 0.0 and miss a lost sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(c.wanted))
        << describe(c.value.parts()) << " gave " << got << ", wanted " << c.wanted;
  }
  // Kept out of the table because a NaN has many bit patterns and the bitwise comparison would
  // demand one of them.
  EXPECT_TRUE(std::isnan((SoftExtended() / SoftExtended()).to_double()));
}

TEST(SoftExtended, ComparesByValue) {
  const SoftExtended nan = SoftExtended() / SoftExtended();
  // Must be strictly ascending, since the expected ordering of two entries is simply that of their
  // indices. That is why zero appears once, and the equality of -0 and +0 is checked separately
  // below.
  const std::vector<SoftExtended> ascending{SoftExtended(-infinity), soft(~std::uint64_t{0}, highest_exponent, true),
                                            SoftExtended(-2.0), SoftExtended(-1.5), SoftExtended(-1.0),
                                            soft(1, -16445, true), SoftExtended(), soft(1, -16445), SoftExtended(0.5),
                                            SoftExtended(1.0), soft(top_bit + 1, -63), SoftExtended(infinity)};
  for (std::size_t i = 0; i < ascending.size(); ++i) {
    for (std::size_t j = 0; j < ascending.size(); ++j) {
      // Comparing indices gives a strong ordering, which is converted to the partial ordering that
      // values with NaN need.
      EXPECT_EQ(ascending[i] <=> ascending[j], std::partial_ordering(i <=> j)) << i << " against " << j;
      EXPECT_EQ(ascending[i] == ascending[j], i == j) << i << " against " << j;
    }
    EXPECT_EQ(ascending[i] <=> nan, std::partial_ordering::unordered);
    EXPECT_FALSE(ascending[i] == nan);
  }
  EXPECT_TRUE(SoftExtended(-0.0) == SoftExtended(0.0));
  EXPECT_FALSE(nan == nan);
}

TEST(SoftExtended, WorksAtCompileTime) {
  // constexpr and static_assert force the compiler to evaluate the arithmetic, so using anything
  // not allowed in a constant expression would break the build instead of failing a test.
  constexpr SoftExtended third = SoftExtended(1.0) / SoftExtended(3.0);
  static_assert(third.parts().significand == 0xAAAAAAAAAAAAAAAB);
  static_assert((SoftExtended(435.5) * SoftExtended(2.0)).to_double() == 871.0);
  EXPECT_EQ(third.parts().exponent, -65);
}

// ---------------------------------------------------------------------------------------------
// Against the x87 (where there is one): the same bits for the same operands, everywhere.

#if defined(__x86_64__) || defined(__i386__)

class SoftAgainstHardware : public ::testing::TestWithParam<Operation> {};

TEST_P(SoftAgainstHardware, EveryOperationGivesTheSameBits) {
  const Operation operation = GetParam();
  Mismatches mismatches;
  Operands operands(0xA6EE0000 + static_cast<int>(operation));
  for (const OperandFamily& family : operand_families()) {
    for (int i = 0; i < 50000; ++i) {
      const auto [first, second] = family.make(operands);
      const SoftExtended soft_a = SoftExtended::from_parts(first);
      const SoftExtended soft_b = SoftExtended::from_parts(second);
      const HardwareExtended hard_a = HardwareExtended::from_parts(first);
      const HardwareExtended hard_b = HardwareExtended::from_parts(second);
      const std::string what = std::string(family.name) + ": " + describe(first) + " " + name_of(operation) + " " + describe(second);
      // The operands are compared before the results, so a difference in from_parts is reported
      // under its own name and not just as a wrong result of the operation.
      mismatches.check(outcome_of(soft_a), outcome_of(hard_a), "operand " + describe(first));
      const SoftExtended soft_result = apply(operation, soft_a, soft_b);
      const HardwareExtended hard_result = apply(operation, hard_a, hard_b);
      mismatches.check(outcome_of(soft_result), outcome_of(hard_result), what);
      mismatches.check(outcome_of(soft_result.to_double()), outcome_of(hard_result.to_double()), "to_double of " + what);
      // The orderings and the equalities are compared between the types separately, as <=> and ==
      // are distinct operators and could disagree.
      mismatches.expect((soft_a <=> soft_b) == (hard_a <=> hard_b) && (soft_a == soft_b) == (hard_a == hard_b),
                        "comparing " + what);
    }
  }
  EXPECT_EQ(mismatches.count(), 0) << mismatches.report();
}

INSTANTIATE_TEST_SUITE_P(Operations, SoftAgainstHardware, ::testing::ValuesIn(all_operations),
                         operation_test_name);

TEST(SoftAgainstHardware, ConversionsGiveTheSameBits) {
  Mismatches mismatches;
  Operands o(0xD0B1E);
  for (int i = 0; i < 200000; ++i) {
    const int dropped = o.between(1, 63);
    const std::array exponents{o.between(-1200, 1000), exponent_dropping(dropped), o.between(1023 - 63 - 1, 1023 - 63 + 1),
                               lowest_exponent - dropped};
    // The upper bound has to match the four entries of the array above.
    const int exponent = exponents[static_cast<std::size_t>(o.between(0, 3))];
    const int dropped_there = exponent < lowest_exponent ? lowest_exponent - exponent : std::max(63 - 52, -1074 - exponent);
    const ExtendedParts parts = o.value(o.coin() ? o.near_tie(o.bits(), dropped_there) : o.bits(), exponent);
    const SoftExtended soft_value = SoftExtended::from_parts(parts);
    const HardwareExtended hard_value = HardwareExtended::from_parts(parts);
    mismatches.check(outcome_of(soft_value), outcome_of(hard_value), "from_parts " + describe(parts));
    mismatches.check(outcome_of(soft_value.to_double()), outcome_of(hard_value.to_double()), "to_double " + describe(parts));
    // Outcomes keep the sign of zero, so this also shows whether negating an operand that was
    // rounded to zero flips its sign.
    mismatches.check(outcome_of(-soft_value), outcome_of(-hard_value), "negating " + describe(parts));

    const double number = std::bit_cast<double>(o.bits());
    if (!std::isnan(number)) mismatches.check(outcome_of(SoftExtended(number)), outcome_of(HardwareExtended(number)), "from double");
    const std::uint64_t whole = o.bits() >> o.between(0, 63);
    mismatches.check(outcome_of(SoftExtended::from_uint64(whole)), outcome_of(HardwareExtended::from_uint64(whole)), "from_uint64");
  }
  EXPECT_EQ(mismatches.count(), 0) << mismatches.report();
}

#endif

}  // namespace
}  // namespace vortanex
