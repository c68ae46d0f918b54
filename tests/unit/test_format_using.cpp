#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "numeric/powers_of_ten.hpp"
#include "numeric/decimal_form.hpp"
#include "report/format_using.hpp"

namespace vortanex {
namespace {

struct FieldCase {
  const char* field;
  double value;
  const char* expected;
};

class WorkedExample : public ::testing::TestWithParam<FieldCase> {};

TEST_P(WorkedExample, FillsTheFieldExactly) {
  const FieldCase& c = GetParam();
  EXPECT_EQ(format_using(c.field, {c.value}), c.expected) << c.field << " with " << c.value;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, WorkedExample,
    ::testing::Values(
        FieldCase{"####.###", 435.5, " 435.500"}, FieldCase{"####.###", 2500, "2500.000"},
        FieldCase{"####.###", 1234.5678, "1234.568"}, FieldCase{"##", 6, " 6"},
        FieldCase{"##", 99, "99"}, FieldCase{"##.##", 28.776853, "28.78"},
        FieldCase{"####.#", 730.932, " 730.9"}, FieldCase{"###.#", 2.51, "  2.5"},
        FieldCase{"##.##", 0.5, " 0.50"}, FieldCase{"##.##", 0.05, " 0.05"},
        FieldCase{"##.##", 0.006, " 0.01"}, FieldCase{"##.##", 0.004, " 0.00"},
        FieldCase{"##.##", 0, " 0.00"}, FieldCase{"##.##", 2.675, " 2.68"},
        FieldCase{"##.##", 1.005, " 1.01"}, FieldCase{"##.##", 0.125, " 0.13"},
        FieldCase{"##.##", 9.999, "10.00"}, FieldCase{"##", 0.5, " 1"}, FieldCase{"##", 2.5, " 3"},
        FieldCase{"##.##", 99.995, "%100.00"}, FieldCase{"##.##", 123.4, "%123.40"},
        FieldCase{"##.##", -1.5, "-1.50"}, FieldCase{"##.##", -12.5, "%-12.50"},
        FieldCase{"##.##", -0.001, "-0.00"},
        // Edge cases around them.
        FieldCase{"##.##", 99.99, "99.99"}, FieldCase{"##.##", -0.0, " 0.00"},
        FieldCase{"##", -0.0, " 0"}, FieldCase{"##.##", 1e-30, " 0.00"},
        FieldCase{"##.##", -1e-30, "-0.00"}, FieldCase{"##", 0.4, " 0"},
        FieldCase{"#.##", -0.5, "-.50"}, FieldCase{".##", 0.5, ".50"},
        FieldCase{"##.", 7.5, " 8."}, FieldCase{"#####.#", 85354.94, "85354.9"},
        FieldCase{"##", 123456, "%123456"}, FieldCase{"##", -99999, "%-99999"},
        // Beyond four excess positions: the exponent form, rounded from the 16 digits once.
        FieldCase{"##.##", 1234567, "%1.235D+06"}, FieldCase{"##.##", -1234567, "%-1.235D+06"},
        FieldCase{"##.##", 9999600, "%1.000D+07"}, FieldCase{"##", 1e300, "%1.0D+300"},
        FieldCase{"##.##", 1234499.99999996, "%1.234D+06"}, FieldCase{"#", 1e6, "%1D+06"}));

struct LineCase {
  const char* line_template;
  std::vector<double> values;
  const char* expected;
};

class WholeLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(WholeLine, ReproducesTheTemplateWithItsValues) {
  const LineCase& c = GetParam();
  EXPECT_EQ(format_using(c.line_template, std::span<const double>(c.values)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WholeLine,
    ::testing::Values(
        LineCase{"Designed operating frequency -- ####.### MHz", {435.5},
                 "Designed operating frequency --  435.500 MHz"},
        LineCase{"Total number of elements     -- ##", {6}, "Total number of elements     --  6"},
        LineCase{"Circumference of Reflector ....... ##.## inches or ####.# mm", {28.776853, 730.932},
                 "Circumference of Reflector ....... 28.78 inches or  730.9 mm"},
        // One value for two fields: stops before the second, after the text between them.
        LineCase{"Circumference of Reflector ....... ##.## inches or ####.# mm", {28.776853},
                 "Circumference of Reflector ....... 28.78 inches or "},
        // Values left at the end: the template starts over, and stops at its next field.
        LineCase{"<##>", {1, 2, 3}, "< 1>< 2>< 3>"},
        LineCase{"a ## b ## c", {1, 2, 3}, "a  1 b  2 ca  3 b "},
        LineCase{" Boom length for ## elements is ####.## inches or #####.# mm ", {20, 55.839996859586854, 1418.3358989322378},
                 " Boom length for 20 elements is   55.84 inches or  1418.3 mm "},
        // Dots before a blank and at the end are text; "*" and "-" are text.
        LineCase{"** -- .. ##.## end.", {1}, "** -- ..  1.00 end."},
        LineCase{"no field at all", {1, 2}, "no field at all"},
        LineCase{"##", {}, ""},
        LineCase{"x #########################", {1}, "x %%%%%%%%%%%%%%%%%%%%%%%%%"}));

// Exact non-negative integers, enough to check a power of ten at 64 bits.
class BigNumber {
 public:
  explicit BigNumber(std::uint64_t value) {
    while (value != 0) {
      words_.push_back(static_cast<std::uint32_t>(value));
      value >>= 32;
    }
  }
  BigNumber& multiply(std::uint32_t factor) { return multiply_add(factor, 0); }
  BigNumber& add(std::uint32_t term) { return multiply_add(1, term); }
  BigNumber& multiply_by_power(std::uint32_t base, int count) {
    for (int i = 0; i < count; ++i) multiply(base);
    return *this;
  }
  friend bool operator<(const BigNumber& a, const BigNumber& b) {
    if (a.words_.size() != b.words_.size()) return a.words_.size() < b.words_.size();
    for (std::size_t i = a.words_.size(); i-- > 0;) {
      if (a.words_[i] != b.words_[i]) return a.words_[i] < b.words_[i];
    }
    return false;
  }

 private:
  BigNumber& multiply_add(std::uint32_t factor, std::uint32_t term) {
    std::uint64_t carry = term;
    for (std::uint32_t& word : words_) {
      std::uint64_t product = std::uint64_t{word} * factor + carry;
      word = static_cast<std::uint32_t>(product);
      carry = product >> 32;
    }
    if (carry != 0) words_.push_back(static_cast<std::uint32_t>(carry));
    return *this;
  }
  std::vector<std::uint32_t> words_;  // lowest first, no leading zero words
};

// The stored s x 2^q is the nearest 64-bit value to 10^p when (2s - 1) 2^q < 2 x 10^p <
// (2s + 1) 2^q (strictly: no power of ten lies on a tie), checked in integers by moving the
// negative powers of 2 and 10 to the other side.
TEST(PowersOfTen, AreTheExactPowersRoundedToNearestAt64Bits) {
  for (int sign : {1, -1}) {
    for (int step : {1, 8, 64}) {
      for (int digit = 1; digit <= 7; ++digit) {
        int power = sign * digit * step;
        ExtendedParts parts = power_of_ten(power).parts();
        ASSERT_FALSE(parts.negative);
        ASSERT_GE(parts.significand, std::uint64_t{1} << 63) << power;
        BigNumber low = BigNumber(parts.significand - 1).multiply(2).add(1);
        BigNumber high = BigNumber(parts.significand).multiply(2).add(1);
        BigNumber middle(2);
        int two_power = parts.exponent;
        int ten_power = power;
        if (two_power >= 0) {
          low.multiply_by_power(2, two_power);
          high.multiply_by_power(2, two_power);
        } else {
          middle.multiply_by_power(2, -two_power);
        }
        if (ten_power >= 0) {
          middle.multiply_by_power(10, ten_power);
        } else {
          low.multiply_by_power(10, -ten_power);
          high.multiply_by_power(10, -ten_power);
        }
        EXPECT_TRUE(low < middle && middle < high) << "10^" << power;
      }
    }
  }
}

TEST(PowersOfTen, ScaleByTheDigitsOfThePowerInOrder) {
  EXPECT_EQ(multiply_by_power_of_ten(Extended(3.0), 27).parts().significand,
            (Extended(3.0) * power_of_ten(3) * power_of_ten(24)).parts().significand);
  EXPECT_EQ(multiply_by_power_of_ten(Extended(1.0), -320), power_of_ten(-320));
  EXPECT_EQ(multiply_by_power_of_ten(Extended(2.0), 0), Extended(2.0));
}

// The decimal form as std::to_chars gives it, correctly rounded to `significant` digits.
struct ReferenceDigits {
  std::string digits;  // exactly `significant` digits
  int exponent = 0;    // magnitude = 0.digits x 10^exponent
};

ReferenceDigits reference_digits(double value, int significant) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific,
                              significant - 1);
  std::string text(buffer, result.ptr);
  ReferenceDigits reference;
  std::size_t letter = text.find('e');
  for (std::size_t i = 0; i < letter; ++i) {
    if (text[i] != '.') reference.digits += text[i];
  }
  reference.exponent = std::atoi(text.c_str() + letter + 1) + 1;
  return reference;
}

std::string without_trailing_zeros(std::string digits) {
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  return digits;
}

// The 16 digits one unit up, with the carry of a run of nines into a new power of ten.
ReferenceDigits one_unit_up(ReferenceDigits reference) {
  std::size_t i = reference.digits.size();
  while (i > 0 && reference.digits[i - 1] == '9') reference.digits[--i] = '0';
  if (i == 0) {
    reference.digits.insert(reference.digits.begin(), '1');
    reference.digits.pop_back();
    ++reference.exponent;
  } else {
    ++reference.digits[i - 1];
  }
  return reference;
}

bool form_matches(const DecimalForm& form, const ReferenceDigits& reference) {
  return std::string(form.digit_text()) == without_trailing_zeros(reference.digits) &&
         form.exponent == reference.exponent;
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool under_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool under_sanitizer = true;
#else
constexpr bool under_sanitizer = false;
#endif
#else
constexpr bool under_sanitizer = false;
#endif

// The 16-digit form rounds the scaled value y = |x| x 10^-e, held in extended precision, by adding
// 922 x 2^-64, which is 0.337 x 2^-64 (1.8e-20) short of half a unit of the 16th digit (1e-16 in
// y). y carries at most eight roundings at 2^-64 relative (three stored factors and three
// products, and the correction's factor and product), so |y - exact| < 4.4e-19. Only where the
// exact value lies within 4.6e-19 of a half, that is 0.0046 of a unit of the 16th digit, can the
// result differ from correct rounding; there it must still be one of the two neighbours. "Within
// a hair" is measured on the 25-digit correctly rounded expansion.
constexpr double half_unit_hair = 0.0046;

TEST(DecimalForm, ZeroHasTheDigitZeroAndNoSign) {
  for (double zero : {0.0, -0.0}) {
    DecimalForm form = decimal_form(zero);
    EXPECT_EQ(form.digit_text(), "0");
    EXPECT_EQ(form.exponent, 0);
    EXPECT_FALSE(form.negative);
  }
  DecimalForm negative = decimal_form(-2.675);
  EXPECT_TRUE(negative.negative);
  EXPECT_EQ(negative.digit_text(), "2675");
  EXPECT_EQ(negative.exponent, 1);
}

struct FieldShape {
  const char* field;
  int integer_places;
  int decimal_places;
  int width;
  // Below this magnitude a value fits without the "%" mark.
  double fitting_limit(bool negative) const {
    return std::pow(10.0, integer_places - (negative ? 1 : 0)) - 0.5 * std::pow(10.0, -decimal_places);
  }
};

constexpr FieldShape field_shapes[] = {
    {"##", 2, 0, 2},     {"##.##", 2, 2, 5},   {"###.#", 3, 1, 5},    {"####.#", 4, 1, 6},
    {"####.##", 4, 2, 7}, {"#####.#", 5, 1, 7}, {"####.###", 4, 3, 8},
};

struct Agreement {
  std::uint64_t near_half = 0;
  std::uint64_t differing = 0;
  double farthest_differing = 0;
};

// Checks the decimal form of one value against correct rounding, allowing either neighbour
// within the hair.
::testing::AssertionResult agrees_with_correct_rounding(double value, Agreement& agreement) {
  DecimalForm form = decimal_form(value);
  if (form.negative != std::signbit(value)) return ::testing::AssertionFailure() << value << ": sign";
  ReferenceDigits rounded = reference_digits(value, 16);
  ReferenceDigits expansion = reference_digits(value, 25);
  double from_half = std::fabs(std::strtod(("0." + expansion.digits.substr(16)).c_str(), nullptr) - 0.5);
  if (from_half <= half_unit_hair) {
    ++agreement.near_half;
    ReferenceDigits down{expansion.digits.substr(0, 16), expansion.exponent};
    if (!form_matches(form, down) && !form_matches(form, one_unit_up(down))) {
      return ::testing::AssertionFailure() << value << " gave " << form.digit_text() << " e" << form.exponent
                                           << ", neither neighbour of the half";
    }
    if (!form_matches(form, rounded)) {
      ++agreement.differing;
      agreement.farthest_differing = std::max(agreement.farthest_differing, from_half);
    }
    return ::testing::AssertionSuccess();
  }
  if (form_matches(form, rounded)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << value << " gave " << form.digit_text() << " e" << form.exponent
                                       << ", correctly rounded " << rounded.digits << " e" << rounded.exponent;
}

// Where the first estimate of the decimal exponent is made and corrected: at every power of two
// and every power of ten a double can reach, and next to each.
TEST(DecimalForm, AgreesAtEveryPowerOfTwoAndOfTen) {
  std::vector<double> values;
  for (int exponent = -1074; exponent <= 1023; ++exponent) values.push_back(std::ldexp(1.0, exponent));
  for (int exponent = -323; exponent <= 308; ++exponent) {
    values.push_back(std::strtod(("1e" + std::to_string(exponent)).c_str(), nullptr));
  }
  values.push_back(std::numeric_limits<double>::max());
  std::size_t count = values.size();
  for (std::size_t i = 0; i < count; ++i) {
    values.push_back(std::nextafter(values[i], 0.0));
    values.push_back(std::nextafter(values[i], 2 * values[i]));
  }
  Agreement agreement;
  for (double value : values) {
    if (value != 0 && std::isfinite(value)) {
      EXPECT_TRUE(agrees_with_correct_rounding(value, agreement));
    }
  }
}

double random_value(std::mt19937_64& random, std::uint64_t index) {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  switch (index % 3) {
    case 0: {  // any finite double, subnormals included
      double value = 0;
      do value = std::bit_cast<double>(random()); while (!std::isfinite(value));
      return value;
    }
    case 1: {  // the values of the program's fields, positive and negative
      const FieldShape& shape = field_shapes[random() % std::size(field_shapes)];
      double value = unit(random) * shape.fitting_limit(false) * 1.2;
      return random() % 4 == 0 ? -value : value;
    }
    default: {  // the double nearest a half of the 16th digit, anywhere in the range
      // Drawn one after the other: the order of evaluation of arguments is unspecified.
      auto digits = static_cast<unsigned long long>(random() % 9'000'000'000'000'000ULL + 1'000'000'000'000'000ULL);
      int exponent = static_cast<int>(random() % 600) - 320;
      char text[64];
      std::snprintf(text, sizeof text, "%016llu5e%d", digits, exponent);
      return std::strtod(text, nullptr);
    }
  }
}

TEST(DecimalForm, AgreesWithCorrectRoundingExceptWithinAHairOfAHalf) {
  const std::uint64_t count = under_sanitizer ? 150'000 : 1'200'000;
  std::mt19937_64 random(20260517);
  Agreement agreement;
  std::uint64_t unmarked = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    double value = random_value(random, i);
    if (value == 0 || !std::isfinite(value)) continue;
    ASSERT_TRUE(agrees_with_correct_rounding(value, agreement));

    const FieldShape& shape = field_shapes[i % std::size(field_shapes)];
    Text text = format_using(shape.field, {value});
    bool marked = !text.empty() && text[0] == '%';
    if (!marked) {
      ++unmarked;
      ASSERT_EQ(text.size(), static_cast<std::size_t>(shape.width)) << shape.field << " with " << value;
    }
    // Either side of the limit by more than rounding can blur, the mark must be as expected.
    double limit = shape.fitting_limit(value < 0);
    if (std::fabs(std::fabs(value) - limit) > 1e-9 * limit) {
      ASSERT_EQ(marked, std::fabs(value) > limit) << shape.field << " with " << value << ": " << text;
    }
  }
  std::printf("[ figures  ] %llu values: %llu within %.4f of a half unit of the 16th digit, %llu of them "
              "rounded to the other neighbour (farthest %.2e units from the half); %llu unmarked fields\n",
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(agreement.near_half),
              half_unit_hair, static_cast<unsigned long long>(agreement.differing), agreement.farthest_differing,
              static_cast<unsigned long long>(unmarked));
  EXPECT_GT(agreement.near_half, 0u);  // the sample reaches the cases the rule is about
}

}  // namespace
}  // namespace vortanex
