#pragma once
// The powers of ten with which the number parser and the field formatter scale: each the exact
// power rounded to nearest at 64 significant bits.
#include "numeric/extended.hpp"

namespace vortanex {

// Largest exponent the stored factors can make: 7 + 8 x 7 + 64 x 7.
constexpr int largest_composed_power = 511;

// 10^power for power = +-k, where k is a digit-weighted step a, 8b or 64c with a, b, c from 1 to 7.
// Any other power gives 1.
Extended power_of_ten(int power);

// value x 10^power for |power| <= largest_composed_power, with |power| = a + 8b + 64c: value is
// multiplied by the stored factors for a, 8b and 64c in this order, each product rounded, and a
// factor whose digit is 0 skipped.
Extended multiply_by_power_of_ten(Extended value, int power);

}  // namespace vortanex
