// format_using with any template and any bit patterns as values, and the 16-digit form of every
// finite one.
//
// The 16-digit form must be the correctly rounded one (std::to_chars), except within a hair of a
// half of the 16th digit, where either neighbour is allowed (the scaling carries a few roundings
// at 2^-64). The formatted line must be what the template rules give when they are applied,
// step by step, to those 16 digits: a reference written from the rules with plain strings.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "decimal_reference.hpp"
#include "fuzz_input.hpp"
#include "numeric/decimal_form.hpp"
#include "report/format_using.hpp"

namespace vortanex::fuzzing {
namespace {

using testing::form_matches;
using testing::one_unit_up;
using testing::reference_digits;
using testing::ReferenceDigits;

// Expects a finite value. The costlier look at the neighbouring half happens only when the form
// differs from the correctly rounded digits.
void check_decimal_form(double value) {
  const DecimalForm form = decimal_form(value);
  // This also holds for -0.0, so both zeros must give the same form, without a sign.
  if (value == 0) {
    if (!(form.digit_text() == "0" && form.exponent == 0 && !form.negative)) fail("the form of zero");
    return;
  }
  if (!(form.negative == std::signbit(value))) fail("the sign of the form");
  const ReferenceDigits rounded = reference_digits(value, 16);
  if (form_matches(form, rounded)) return;
  const auto [from_half, down] = testing::nearest_half(value);
  const bool allowed =
      from_half <= testing::half_unit_hair && (form_matches(form, down) || form_matches(form, one_unit_up(down)));
  if (!allowed) {
    char shown[40];
    std::snprintf(shown, sizeof shown, "%.17g", value);
    fail(joined("16-digit form of ", shown, ": ", std::string(form.digit_text()), " e", std::to_string(form.exponent),
                ", correctly rounded ", rounded.digits, " e", std::to_string(rounded.exponent)));
  }
}

// ---- The template rules, applied to the digit string.

struct FieldShape {
  // "##.###" gives 2, true and 3, a width of 6; ".##" gives 0, true and 2, a width of 3.
  int integer_places = 0;
  bool point = false;
  int decimal_places = 0;
  int width() const { return integer_places + (point ? 1 : 0) + decimal_places; }
};

// The value is 0.DIGITS times ten to the power integer_digits: 123.45 is "12345" with 3, and
// 0.00123 is "123" with -2.
struct Number {
  bool negative = false;
  std::string digits;  // empty for zero
  int integer_digits = 0;
};

Number number_of(double value) {
  // The digits come from decimal_form itself, so the reference line cannot reveal a wrong digit;
  // check_decimal_form has that task.
  const DecimalForm form = decimal_form(value);
  Number number{form.negative, std::string(form.digit_text()), form.exponent};
  if (number.digits == "0") number = {form.negative, "", 0};
  return number;
}

// Rounds half up to `kept` digits; a negative count leaves the digits alone.
void keep_digits(Number& number, int kept) {
  // A negative count arises when the first digit lies beyond the places shown, as for 0.00123 with
  // one decimal (-2 + 1). The digits can stay, since field_text then prints only zeros.
  if (kept < 0 || kept >= static_cast<int>(number.digits.size())) return;
  const bool up = number.digits[static_cast<std::size_t>(kept)] >= '5';
  number.digits.resize(static_cast<std::size_t>(kept));
  if (up) {
    int i = kept - 1;
    while (i >= 0 && number.digits[static_cast<std::size_t>(i)] == '9') number.digits[static_cast<std::size_t>(i--)] = '0';
    // The carry ran through every kept digit, or none were kept. 9.96 to two digits turns "99"
    // into "00", then "100", and integer_digits goes from 1 to 2, which reads as 10.
    if (i < 0) {
      number.digits.insert(number.digits.begin(), '1');
      ++number.integer_digits;
    } else {
      ++number.digits[static_cast<std::size_t>(i)];
    }
  }
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  // A number rounded away is laid out like zero but keeps its sign: -0.04 in "##.#" becomes
  // "-0.0".
  if (number.digits.empty()) number.integer_digits = 0;
}

// Trailing zeros are stripped from the digits, so a place past their end is a zero.
char digit_at(const Number& number, int place) {
  return place < static_cast<int>(number.digits.size()) ? number.digits[static_cast<std::size_t>(place)] : '0';
}

std::string field_text(double value, const FieldShape& shape) {
  // This comes before the tests for NaN and infinity, so a field wider than 24 is filled with
  // percent signs whatever the value.
  if (shape.width() > 24) return std::string(static_cast<std::size_t>(shape.width()), '%');
  if (std::isnan(value)) return "%NAN";
  if (std::isinf(value)) return value < 0 ? "%-INF" : "%INF";
  Number number = number_of(value);
  keep_digits(number, number.integer_digits + shape.decimal_places);
  const int n = number.integer_digits;
  // Counts the characters needed before the point, the minus sign included. The 0 before a pure
  // fraction is not counted, as it is printed only where there is room.
  const int q = std::max(n, 0) + (number.negative ? 1 : 0);
  const int p = shape.integer_places;
  // More than four characters too many switches to exponent form. The digits are taken afresh
  // because the first rounding was for fixed decimals: 1234567 in "##.#" has q = 7 and p = 2,
  // keeps three digits and gives "%1.23D+06".
  if (q - p > 4) {
    Number fresh = number_of(value);
    const int significant = std::max(p + shape.decimal_places, 1);
    keep_digits(fresh, significant);
    std::string text = "%";
    if (fresh.negative) text += '-';
    text += digit_at(fresh, 0);
    if (significant > 1) {
      text += '.';
      for (int place = 1; place < significant; ++place) text += digit_at(fresh, place);
    }
    // Read after rounding, so a carry raises the power: 9999999 in "##.#" gives "%1.00D+07".
    const int power = fresh.integer_digits - 1;
    text += power < 0 ? "D-" : "D+";
    const std::string magnitude = std::to_string(std::abs(power));
    return text + (magnitude.size() < 2 ? "0" : "") + magnitude;
  }
  std::string text;
  // Up to four characters too many, the number is still written out in full behind a percent sign:
  // 123.4 in "#.#" gives "%123.4".
  if (q > p) {
    text = "%";
  } else {
    // The 0 takes one of the padding places, so 0.5 gives " 0.5" in "##.#", while -0.5 in "#.#"
    // has no place left and gives "-.5".
    const bool leading_zero = n <= 0 && q < p;
    text.append(static_cast<std::size_t>(p - q - (leading_zero ? 1 : 0)), ' ');
  }
  if (number.negative) text += '-';
  if (n > 0) {
    for (int place = 0; place < n; ++place) text += digit_at(number, place);
  } else if (q < p) {
    text += '0';
  }
  if (shape.point) {
    text += '.';
    // Zeros between the point and the first digit, capped at the decimals shown. For 0.00123 with
    // four decimals n is -2, so two zeros come first and then digits 0 and 1, giving ".0012".
    const int zeros = std::min(std::max(-n, 0), shape.decimal_places);
    text.append(static_cast<std::size_t>(zeros), '0');
    for (int place = zeros; place < shape.decimal_places; ++place) text += digit_at(number, std::max(n, 0) + place - zeros);
  }
  return text;
}

// A point opens a field only when a # follows; otherwise it is plain text. A point straight after
// a run of # still belongs to that field.
bool field_starts(const std::string& line_template, std::size_t at) {
  return at < line_template.size() &&
         (line_template[at] == '#' ||
          (line_template[at] == '.' && at + 1 < line_template.size() && line_template[at + 1] == '#'));
}

std::string reference_line(const std::string& line_template, const std::vector<double>& values) {
  bool has_field = false;
  // Must be known before the loop: repeating a template without fields would never use up a value
  // and never end.
  for (std::size_t at = 0; at < line_template.size(); ++at) has_field = has_field || field_starts(line_template, at);
  std::string line;
  std::size_t next = 0;
  std::size_t at = 0;
  for (;;) {
    while (at < line_template.size() && !field_starts(line_template, at)) line += line_template[at++];
    if (at == line_template.size()) {
      // With values left the template starts again from its beginning, so "#, " with 1 and 2 gives
      // "1, 2, ".
      if (!has_field || next == values.size()) return line;
      at = 0;
      continue;
    }
    // When the values run out the line stops at the next field, keeping the text before it: "a # b
    // #" with the single value 1 gives "a 1 b ".
    if (next == values.size()) return line;
    FieldShape shape;
    for (; at < line_template.size() && line_template[at] == '#'; ++at) ++shape.integer_places;
    if (at < line_template.size() && line_template[at] == '.') {
      shape.point = true;
      for (++at; at < line_template.size() && line_template[at] == '#'; ++at) ++shape.decimal_places;
    }
    line += field_text(values[next++], shape);
  }
}

}  // namespace
}  // namespace vortanex::fuzzing

// The input is one byte for the count of values (0 to 8), eight bytes for each value, and the rest
// as the template. NaNs and infinities skip the digit check but still go through the formatting.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortanex;
  using namespace vortanex::fuzzing;
  FuzzInput input(data, size);
  std::vector<double> values(input.byte() % 9);
  for (double& value : values) {
    value = std::bit_cast<double>(input.bits64());
    if (std::isfinite(value)) check_decimal_form(value);
  }
  const std::string line_template = input.rest();
  const Text line = format_using(line_template, values);
  const std::string expected = reference_line(line_template, values);
  if (!(line == expected)) fail("template \"" + line_template + "\": \"" + line + "\", by the rules \"" + expected + "\"");
  return 0;
}
