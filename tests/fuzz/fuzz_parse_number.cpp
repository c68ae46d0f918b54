// parse_number on any text: never a crash, never -0; and for a plain decimal (sign, digits with
// at most one point, an exponent) the value of a slow exact reference in big integers.
//
// The reference: the first 18 significant digits m and the power k give the exact m x 10^k. Within
// 10^+-27 the number is computed with one rounding to 64 bits and then one to double, so the
// result must be that exactly. Beyond, the stored powers carry a few roundings at 2^-64, so the
// result must be the correctly rounded double, or where the exact value lies within 2^-60 of a
// rounding boundary (also the overflow threshold), one of its two neighbours.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "console/fatal_error.hpp"
#include "console/text_services.hpp"
#include "fakes.hpp"
#include "fuzz_input.hpp"

namespace vortanex::fuzzing {
namespace {

// A natural number in 32-bit limbs, least significant first: just what the reference needs.
class Natural {
 public:
  explicit Natural(std::uint64_t value = 0) {
    for (; value != 0; value >>= 32) limbs_.push_back(static_cast<std::uint32_t>(value));
  }
  static Natural power_of_ten(int exponent) {
    Natural result(1);
    for (int i = 0; i < exponent; ++i) result.multiply(10);
    return result;
  }
  void multiply(std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t product = std::uint64_t{limb} * factor + carry;
      limb = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) limbs_.push_back(static_cast<std::uint32_t>(carry));
    trim();
  }
  Natural shifted_left(int bits) const {
    Natural result;
    result.limbs_.assign(static_cast<std::size_t>(bits / 32), 0);
    std::uint32_t carry = 0;
    const int within = bits % 32;
    for (std::uint32_t limb : limbs_) {
      result.limbs_.push_back(within == 0 ? limb : (limb << within) | carry);
      carry = within == 0 ? 0 : limb >> (32 - within);
    }
    if (carry != 0) result.limbs_.push_back(carry);
    result.trim();
    return result;
  }
  int bit_length() const {
    if (limbs_.empty()) return 0;
    return static_cast<int>(limbs_.size() - 1) * 32 + 32 - std::countl_zero(limbs_.back());
  }
  friend int compare(const Natural& a, const Natural& b) {
    if (a.limbs_.size() != b.limbs_.size()) return a.limbs_.size() < b.limbs_.size() ? -1 : 1;
    for (std::size_t i = a.limbs_.size(); i-- > 0;) {
      if (a.limbs_[i] != b.limbs_[i]) return a.limbs_[i] < b.limbs_[i] ? -1 : 1;
    }
    return 0;
  }
  // a - b for a >= b.
  friend Natural operator-(const Natural& a, const Natural& b) {
    Natural result = a;
    std::int64_t borrow = 0;
    for (std::size_t i = 0; i < result.limbs_.size(); ++i) {
      std::int64_t difference = std::int64_t{result.limbs_[i]} - borrow - (i < b.limbs_.size() ? std::int64_t{b.limbs_[i]} : 0);
      borrow = difference < 0 ? 1 : 0;
      result.limbs_[i] = static_cast<std::uint32_t>(difference + (borrow << 32));
    }
    result.trim();
    return result;
  }

 private:
  void trim() {
    while (!limbs_.empty() && limbs_.back() == 0) limbs_.pop_back();
  }
  std::vector<std::uint32_t> limbs_;
};

// numerator / denominator x 2^-unit_exponent split into a whole quotient (below 2^64) and how the
// remainder stands to half a unit.
struct Division {
  std::uint64_t quotient = 0;
  int remainder_against_half = 0;  // -1 below half a unit, 0 exactly half, 1 above
  bool within_hair_of_half = false;  // the exact value within 2^-60 of it, relative
};

Division divide(const Natural& numerator, const Natural& denominator, int unit_exponent) {
  Natural top = unit_exponent < 0 ? numerator.shifted_left(-unit_exponent) : numerator;
  const Natural bottom = unit_exponent > 0 ? denominator.shifted_left(unit_exponent) : denominator;
  Division result;
  for (int bit = 64; bit-- > 0;) {
    const Natural part = bottom.shifted_left(bit);
    if (compare(top, part) >= 0) {
      top = top - part;
      result.quotient |= std::uint64_t{1} << bit;
    }
  }
  const Natural twice_remainder = top.shifted_left(1);
  result.remainder_against_half = compare(twice_remainder, bottom);
  const Natural distance = result.remainder_against_half >= 0 ? twice_remainder - bottom : bottom - twice_remainder;
  // Within the hair when |2r - d| / 2d <= 2^-60 x q, taken generously with 2^bits(q) for q.
  result.within_hair_of_half =
      compare(distance.shifted_left(59), bottom.shifted_left(std::bit_width(result.quotient))) <= 0;
  return result;
}

enum class Outcome { value, overflow };

struct Expected {
  Outcome outcome = Outcome::value;
  double value = 0;
};

// units x 2^unit_exponent as a double, or the overflow where that is 2^1024 or more.
Expected double_from(std::uint64_t units, int unit_exponent) {
  const double value = std::ldexp(static_cast<double>(units), unit_exponent);
  if (std::isinf(value)) return {Outcome::overflow, 0};
  return {Outcome::value, value};
}

// Where 2^e <= n / d < 2^(e+1).
int binary_exponent(const Natural& numerator, const Natural& denominator) {
  int e = numerator.bit_length() - denominator.bit_length();
  const bool at_least = e >= 0 ? compare(numerator, denominator.shifted_left(e)) >= 0
                               : compare(numerator.shifted_left(-e), denominator) >= 0;
  return at_least ? e : e - 1;
}

std::uint64_t rounded_units(const Division& division) {
  const bool up = division.remainder_against_half > 0 || (division.remainder_against_half == 0 && (division.quotient & 1) != 0);
  return division.quotient + (up ? 1 : 0);
}

struct PlainDecimal {
  bool negative = false;
  std::string significant;  // the digits from the first nonzero one on
  int fraction_digits = 0;  // digits after the point, of all the digits written
  long exponent = 0;
};

std::optional<PlainDecimal> plain_decimal(const std::string& text) {
  PlainDecimal number;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) number.negative = text[at++] == '-';
  std::string digits;
  bool point = false;
  for (; at < text.size(); ++at) {
    if (text[at] == '.' && !point) {
      point = true;
    } else if (text[at] >= '0' && text[at] <= '9') {
      digits += text[at];
      if (point) ++number.fraction_digits;
    } else {
      break;
    }
  }
  if (digits.empty()) return std::nullopt;
  if (at < text.size() && std::string("EeDd").find(text[at]) != std::string::npos) {
    ++at;
    bool negative_exponent = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative_exponent = text[at++] == '-';
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
      number.exponent = std::min(number.exponent * 10 + (text[at] - '0'), 32767L);
    }
    if (negative_exponent) number.exponent = -number.exponent;
  }
  if (at != text.size()) return std::nullopt;
  number.significant = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
  return number;
}

// Which results the reference allows (one, or both neighbours of a boundary).
struct Allowed {
  Expected first;
  std::optional<Expected> second;
  bool admits(Outcome outcome, double value) const {
    auto matches = [&](const Expected& e) {
      return e.outcome == outcome && (outcome == Outcome::overflow || (e.value == value && !std::signbit(value)));
    };
    return matches(first) || (second && matches(*second));
  }
};

Allowed reference(const PlainDecimal& number) {
  if (number.significant.empty()) return {{Outcome::value, 0}, std::nullopt};
  const std::string kept = number.significant.substr(0, 18);
  const long power = static_cast<long>(number.significant.size() - kept.size()) - number.fraction_digits + number.exponent;
  if (power > 400) return {{Outcome::overflow, 0}, std::nullopt};
  if (power < -400) return {{Outcome::value, 0}, std::nullopt};
  Natural numerator(std::stoull(kept));
  Natural denominator(1);
  if (power >= 0) {
    for (long i = 0; i < power; ++i) numerator.multiply(10);
  } else {
    denominator = Natural::power_of_ten(static_cast<int>(-power));
  }
  const int e = binary_exponent(numerator, denominator);
  if (power >= -27 && power <= 27) {
    // One rounding to 64 bits, then one to double (the value lies far inside the normal range).
    const Division to_64_bits = divide(numerator, denominator, e - 63);
    const std::uint64_t units = rounded_units(to_64_bits);
    if (units == 0) return {double_from(std::uint64_t{1} << 52, e + 1 - 52), std::nullopt};  // carried to 2^(e+1)
    const std::uint64_t kept_bits = units >> 11;
    const std::uint64_t dropped = units & 0x7FF;
    const bool up = dropped > 0x400 || (dropped == 0x400 && (kept_bits & 1) != 0);
    return {double_from(kept_bits + (up ? 1 : 0), e - 63 + 11), std::nullopt};
  }
  if (e >= 1024) return {{Outcome::overflow, 0}, std::nullopt};
  const int unit_exponent = std::max(e - 52, -1074);
  const Division division = divide(numerator, denominator, unit_exponent);
  const Expected nearest = double_from(rounded_units(division), unit_exponent);
  if (!division.within_hair_of_half) return {nearest, std::nullopt};
  return {double_from(division.quotient, unit_exponent), double_from(division.quotient + 1, unit_exponent)};
}

}  // namespace
}  // namespace vortanex::fuzzing

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortanex;
  using namespace vortanex::fuzzing;
  const Text text(reinterpret_cast<const char*>(data), size);
  testing::RecordingFatalConsole console;
  console.interactive = false;
  Outcome outcome = Outcome::value;
  double value = 0;
  try {
    value = parse_number(text);
  } catch (const RunEnded&) {
    if (console.output.find("\nOverflow in module") == 0) {
      outcome = Outcome::overflow;
    } else {
      if (!(console.output.find("\nType mismatch in module") == 0)) fail("an unknown fatal error: " + console.output);
      return 0;
    }
  }
  if (outcome == Outcome::value) {
    if (!(std::isfinite(value))) fail("not finite: " + text);
    if (!(value != 0 || !std::signbit(value))) fail("-0 from " + text);
  }
  if (const std::optional<PlainDecimal> number = plain_decimal(text)) {
    const Allowed allowed = reference(*number);
    auto signed_value = [&](double magnitude) { return number->negative ? -magnitude : magnitude; };
    const double magnitude = number->negative ? -value : value;
    if (!(allowed.admits(outcome, value == 0 ? 0.0 : magnitude))) fail("\"" + text + "\" gave " + (outcome == Outcome::overflow ? std::string("Overflow") : std::to_string(value)) +
              ", the reference " + (allowed.first.outcome == Outcome::overflow ? std::string("Overflow")
                                                                               : std::to_string(signed_value(allowed.first.value))));
  }
  return 0;
}
