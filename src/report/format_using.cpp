#include "report/format_using.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "numeric/decimal_form.hpp"

namespace vortanex {
namespace {

// A field wider than this is not formatted: it shows as a run of "%" of its own width, so that a
// faulty template is plain to see without anything being cut or overrun.
constexpr int widest_field = 24;
// A value may overrun its field by this many integer positions and still be written in full.
constexpr int largest_marked_excess = 4;

struct Field {
  int integer_places = 0;
  bool has_point = false;
  int decimal_places = 0;
  int width() const { return integer_places + (has_point ? 1 : 0) + decimal_places; }
};

bool field_begins_at(UsingTemplate line_template, std::size_t at) {
  if (at >= line_template.size()) return false;
  if (line_template[at] == '#') return true;
  return line_template[at] == '.' && at + 1 < line_template.size() && line_template[at + 1] == '#';
}

// Reads the field that begins at `at` and moves `at` past it.
Field read_field(UsingTemplate line_template, std::size_t& at) {
  Field field;
  while (at < line_template.size() && line_template[at] == '#') {
    ++field.integer_places;
    ++at;
  }
  if (at < line_template.size() && line_template[at] == '.') {
    field.has_point = true;
    ++at;
    while (at < line_template.size() && line_template[at] == '#') {
      ++field.decimal_places;
      ++at;
    }
  }
  return field;
}

// The significant digits of a value (none for zero) and n, its number of integer digits.
struct FieldDigits {
  bool negative = false;
  std::array<char, 16> digits{};
  int count = 0;
  int integer_digits = 0;

  // The digit at a place, zeros past the last.
  char at(int place) const { return place < count ? digits[static_cast<std::size_t>(place)] : '0'; }
  void drop_trailing_zeros() {
    while (count > 0 && digits[static_cast<std::size_t>(count - 1)] == '0') --count;
    if (count == 0) integer_digits = 0;
  }
};

FieldDigits field_digits_of(double value) {
  DecimalForm form = decimal_form(value);
  FieldDigits result;
  result.negative = form.negative;
  if (form.digit_text() != "0") {
    result.digits = form.digits;
    result.count = form.digit_count;
    result.integer_digits = form.exponent;
  }
  return result;
}

// Rounds the digit string half up to its first `kept` digits. A negative count leaves the
// string alone: the field then shows it as zero.
void round_half_up(FieldDigits& value, int kept) {
  if (kept < 0 || kept >= value.count) return;
  bool up = value.at(kept) >= '5';
  value.count = kept;
  if (up) {
    while (value.count > 0 && value.at(value.count - 1) == '9') --value.count;
    if (value.count == 0) {
      value.digits[0] = '1';
      value.count = 1;
      ++value.integer_digits;
    } else {
      ++value.digits[static_cast<std::size_t>(value.count - 1)];
    }
  }
  value.drop_trailing_zeros();
}

// The value when it needs more than four integer positions beyond its field: "%", the sign, the
// field's count of digit positions (at least one) as d.ddd, "D", and the signed power of ten with
// at least two digits, e.g. "%1.235D+06" for 1234567 in "##.##".
Text exponent_form(FieldDigits value, const Field& field) {
  int significant = std::max(field.integer_places + field.decimal_places, 1);
  round_half_up(value, significant);
  int power = value.integer_digits - 1;
  Text text = "%";
  if (value.negative) text += '-';
  text += value.at(0);
  if (significant > 1) {
    text += '.';
    for (int place = 1; place < significant; ++place) text += value.at(place);
  }
  text += 'D';
  text += power < 0 ? '-' : '+';
  int power_magnitude = power < 0 ? -power : power;
  if (power_magnitude < 10) text += '0';
  text += std::to_string(power_magnitude);
  return text;
}

Text format_field(double value, const Field& field) {
  if (field.width() > widest_field) return Text(static_cast<std::size_t>(field.width()), '%');
  if (!std::isfinite(value)) {
    // The program never has one; written like a value that does not fit.
    return std::isnan(value) ? "%NAN" : value < 0 ? "%-INF" : "%INF";
  }

  FieldDigits digits = field_digits_of(value);
  round_half_up(digits, digits.integer_digits + field.decimal_places);

  int integer_digits = digits.integer_digits;
  int needed = std::max(integer_digits, 0) + (digits.negative ? 1 : 0);
  int excess = needed - field.integer_places;
  // Rounded from the 16 digits afresh: rounding the field's rounding again could go up twice.
  if (excess > largest_marked_excess) return exponent_form(field_digits_of(value), field);

  Text text;
  if (excess > 0) {
    text += '%';
  } else {
    bool leading_zero = integer_digits <= 0 && needed < field.integer_places;
    text.append(static_cast<std::size_t>(field.integer_places - needed - (leading_zero ? 1 : 0)), ' ');
  }
  if (digits.negative) text += '-';
  if (integer_digits > 0) {
    for (int place = 0; place < integer_digits; ++place) text += digits.at(place);
  } else if (needed < field.integer_places) {
    text += '0';
  }
  if (field.has_point) {
    text += '.';
    int leading_zeros = std::min(std::max(-integer_digits, 0), field.decimal_places);
    text.append(static_cast<std::size_t>(leading_zeros), '0');
    int next = std::max(integer_digits, 0);
    for (int place = leading_zeros; place < field.decimal_places; ++place) text += digits.at(next++);
  }
  return text;
}

bool has_field(UsingTemplate line_template) {
  for (std::size_t at = 0; at < line_template.size(); ++at) {
    if (field_begins_at(line_template, at)) return true;
  }
  return false;
}

}  // namespace

// A template without any field is copied once and its values are not shown: starting it over
// for them would never end.
Text format_using(UsingTemplate line_template, std::span<const double> values) {
  Text line;
  line.reserve(line_template.size() + 8);
  bool can_restart = has_field(line_template);
  std::size_t next_value = 0;
  std::size_t at = 0;
  while (true) {
    while (at < line_template.size() && !field_begins_at(line_template, at)) {
      line += line_template[at++];
    }
    if (at == line_template.size()) {
      if (!can_restart || next_value == values.size()) break;
      at = 0;
      continue;
    }
    if (next_value == values.size()) break;
    Field field = read_field(line_template, at);
    line += format_field(values[next_value++], field);
  }
  return line;
}

}  // namespace vortanex
