#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "numeric/powers_of_ten.hpp"

namespace vortanex {
namespace {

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

}  // namespace
}  // namespace vortanex
