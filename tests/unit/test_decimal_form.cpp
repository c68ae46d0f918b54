#include <gtest/gtest.h>

#include <algorithm>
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

#include "decimal_reference.hpp"
#include "numeric/decimal_form.hpp"
#include "report/format_using.hpp"

namespace vortanex {
namespace {

using testing::form_matches;
using testing::half_unit_hair;
using testing::nearest_half;
using testing::one_unit_up;
using testing::reference_digits;
using testing::ReferenceDigits;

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
  const auto [from_half, down] = nearest_half(value);
  if (from_half <= half_unit_hair) {
    ++agreement.near_half;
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
