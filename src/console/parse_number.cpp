#include <cstdint>

#include "numeric/extended.hpp"
#include "console/fatal_error.hpp"
#include "numeric/powers_of_ten.hpp"
#include "console/text_services.hpp"

namespace vortanex {
namespace {

constexpr int most_significant_digits = 18;
constexpr int largest_exponent_value = 32767;

bool is_leading_blank(std::uint8_t code) { return code == ' ' || code == '\t' || code == '\n'; }
// Inside a decimal number a carriage return is passed over as well.
bool is_inner_blank(std::uint8_t code) { return is_leading_blank(code) || code == '\r'; }
bool is_digit(std::uint8_t code) { return code >= '0' && code <= '9'; }

int digit_value(std::uint8_t code, int base) {
  int value = -1;
  if (is_digit(code)) value = code - '0';
  if (code >= 'A' && code <= 'F') value = code - 'A' + 10;
  if (code >= 'a' && code <= 'f') value = code - 'a' + 10;
  return value < base ? value : -1;
}

// The codes of the text from a position on, with the blanks inside a number passed over.
class NumberReader {
 public:
  NumberReader(const Text& text, std::size_t at) : text_(text), at_(at) {}
  // The next code that is not a blank, or -1 at the end.
  int peek() {
    while (at_ < text_.size() && is_inner_blank(code_at(text_, at_))) ++at_;
    return at_ < text_.size() ? code_at(text_, at_) : -1;
  }
  void take() { ++at_; }

 private:
  const Text& text_;
  std::size_t at_;
};

// An integer after "&": "&H" hexadecimal, "&O" or a bare "&" octal. A value of 16 bits reads as
// a signed 16-bit integer, a larger one as a signed 32-bit integer, and a sign negates that
// reading ("&H-FFFF" is 1). One that needs more than 32 bits cannot be either, and is an overflow
// like a decimal number beyond the double range.
double parse_prefixed_integer(const Text& text, std::size_t at) {
  int base = 8;
  if (at < text.size() && (text[at] == 'H' || text[at] == 'h')) {
    base = 16;
    ++at;
  } else if (at < text.size() && (text[at] == 'O' || text[at] == 'o')) {
    ++at;
  }
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  std::uint64_t value = 0;
  for (; at < text.size(); ++at) {
    int digit = digit_value(code_at(text, at), base);
    if (digit < 0) break;
    value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
    if (value > 0xFFFF'FFFFU) report_fatal_error(fatal_error::overflow);
  }
  std::int64_t reading = 0;
  if (value <= 0xFFFFU) {
    reading = static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
  } else {
    reading = static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  }
  if (negative) reading = -reading;
  return static_cast<double>(reading);
}

// The magnitude m x 10^k. 10^|k| is formed from the stored powers as f(a) x f(8b) x f(64c) with
// |k| = a + 8b + 64c, rounded after each product. Up to 10^27 the powers and their products are
// exact, so a number whose scale lies within 10^+-27 (every answer the dialogue takes) gets one
// rounding only, in the single multiplication or division of m. For negative k, m is divided by
// 10^|k| rather than multiplied by a stored 10^-|k|, none of which is exact. Beyond +-511 no
// stored factor reaches, and none is needed: with 1 <= m < 10^18 such a value overflows or
// vanishes.
Extended magnitude_of(std::uint64_t significand, int power) {
  Extended m = Extended::from_uint64(significand);
  if (power < -largest_composed_power) return Extended(0.0);
  Extended scale = multiply_by_power_of_ten(Extended(1.0), power < 0 ? -power : power);
  return power < 0 ? m / scale : m * scale;
}

double parse_decimal(const Text& text, std::size_t at) {
  NumberReader reader(text, at);
  bool negative = false;
  if (reader.peek() == '+' || reader.peek() == '-') {
    negative = reader.peek() == '-';
    reader.take();
  }

  std::uint64_t significand = 0;
  int significant_digits = 0;
  int power = 0;
  bool has_point = false;
  bool has_digit = false;
  while (true) {
    int code = reader.peek();
    if (code == '.') {
      if (has_point) break;
      has_point = true;
      reader.take();
      continue;
    }
    if (code < 0 || !is_digit(static_cast<std::uint8_t>(code))) break;
    reader.take();
    has_digit = true;
    int digit = code - '0';
    if (significant_digits == 0 && digit == 0) {
      if (has_point) --power;
    } else if (significant_digits < most_significant_digits) {
      significand = significand * 10 + static_cast<std::uint64_t>(digit);
      ++significant_digits;
      if (has_point) --power;
    } else if (!has_point) {
      ++power;  // a digit past the 18th still counts as a place
    }
  }

  bool has_exponent = false;
  int letter = reader.peek();
  if (letter == 'E' || letter == 'e' || letter == 'D' || letter == 'd') {
    has_exponent = true;
    reader.take();
    bool negative_exponent = false;
    if (reader.peek() == '+' || reader.peek() == '-') {
      negative_exponent = reader.peek() == '-';
      reader.take();
    }
    int exponent = 0;
    for (int code = reader.peek(); code >= 0 && is_digit(static_cast<std::uint8_t>(code)); code = reader.peek()) {
      reader.take();
      exponent = exponent * 10 + (code - '0');
      if (exponent > largest_exponent_value) exponent = largest_exponent_value;
    }
    power += negative_exponent ? -exponent : exponent;
  }

  // Zero is never negative, also where a tiny value has vanished.
  double value = 0;
  if (has_digit && significand != 0) {
    // 2^1024 - 2^970 lies halfway between the largest double and 2^1024: from there on the
    // rounding to double would go past the largest double.
    static const Extended overflow_threshold = Extended::from_parts({false, 0xFFFF'FFFF'FFFF'FC00U, 960});
    if (power > largest_composed_power) report_fatal_error(fatal_error::overflow);
    Extended magnitude = magnitude_of(significand, power);
    if (magnitude >= overflow_threshold) report_fatal_error(fatal_error::overflow);
    double magnitude_double = magnitude.to_double();
    if (magnitude_double != 0) value = negative ? -magnitude_double : magnitude_double;
  }

  int mark = reader.peek();
  if (mark == '%' || mark == '&') {
    double lowest = mark == '%' ? -32768.0 : -2147483648.0;
    double highest = mark == '%' ? 32767.0 : 2147483647.0;
    if (has_point || has_exponent || value < lowest || value > highest) {
      report_fatal_error(fatal_error::type_mismatch);
    }
  }
  return value;
}

}  // namespace

double parse_number(const Text& text) {
  std::size_t at = 0;
  while (at < text.size() && is_leading_blank(code_at(text, at))) ++at;
  if (at < text.size() && text[at] == '&') return parse_prefixed_integer(text, at + 1);
  return parse_decimal(text, at);
}

}  // namespace vortanex
