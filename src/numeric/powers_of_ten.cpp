/*
 * Scales extended-precision numbers by powers of ten, using a small table of rounded factors
 * instead of one entry per exponent. A scaling request splits its exponent into octal digits, and
 * each nonzero digit becomes one lookup and one multiplication. The lookup depends on the table's
 * order: positive powers, then negative ones, each half in runs of seven for the steps 1, 8 and
 * 64. The constants become Extended values once, on first use.
 */
#include "numeric/powers_of_ten.hpp"

#include <array>
#include <cstdint>
#include <initializer_list>

namespace vortanex {
namespace {

// Plain integers, so the table is a compile-time constant whichever type Extended names. The
// significand's top bit is set: 10^1 is 0xA000000000000000 x 2^-60.
struct StoredPower {
  std::uint64_t significand;
  int exponent;
};

// 10^k and 10^-k for k = 1..7, 8..56 by 8, 64..448 by 64, as significand x 2^exponent. Made with
// exact rational arithmetic and rounded to nearest (no power here lies on a tie); the unit tests
// check every entry against exact integer products.
constexpr std::array<StoredPower, 42> stored_powers = {{
    {0xA000000000000000U, -60},  // 10^1
    {0xC800000000000000U, -57},  // 10^2
    {0xFA00000000000000U, -54},  // 10^3
    {0x9C40000000000000U, -50},  // 10^4
    {0xC350000000000000U, -47},  // 10^5
    {0xF424000000000000U, -44},  // 10^6
    {0x9896800000000000U, -40},  // 10^7
    {0xBEBC200000000000U, -37},  // 10^8
    {0x8E1BC9BF04000000U, -10},  // 10^16
    {0xD3C21BCECCEDA100U, 16},  // 10^24
    {0x9DC5ADA82B70B59EU, 43},  // 10^32
    {0xEB194F8E1AE525FDU, 69},  // 10^40
    {0xAF298D050E4395D7U, 96},  // 10^48
    {0x82818F1281ED44A0U, 123},  // 10^56
    {0xC2781F49FFCFA6D5U, 149},  // 10^64
    {0x93BA47C980E98CE0U, 362},  // 10^128
    {0xE070F78D3927556BU, 574},  // 10^192
    {0xAA7EEBFB9DF9DE8EU, 787},  // 10^256
    {0x81842F29F2CCE376U, 1000},  // 10^320
    {0xC4C5E310AEF8AA17U, 1212},  // 10^384
    {0x957A4AE1EBF7F3D4U, 1425},  // 10^448
    {0xCCCCCCCCCCCCCCCDU, -67},  // 10^-1
    {0xA3D70A3D70A3D70AU, -70},  // 10^-2
    {0x83126E978D4FDF3BU, -73},  // 10^-3
    {0xD1B71758E219652CU, -77},  // 10^-4
    {0xA7C5AC471B478423U, -80},  // 10^-5
    {0x8637BD05AF6C69B6U, -83},  // 10^-6
    {0xD6BF94D5E57A42BCU, -87},  // 10^-7
    {0xABCC77118461CEFDU, -90},  // 10^-8
    {0xE69594BEC44DE15BU, -117},  // 10^-16
    {0x9ABE14CD44753B53U, -143},  // 10^-24
    {0xCFB11EAD453994BAU, -170},  // 10^-32
    {0x8B61313BBABCE2C6U, -196},  // 10^-40
    {0xBB127C53B17EC159U, -223},  // 10^-48
    {0xFB158592BE068D2FU, -250},  // 10^-56
    {0xA87FEA27A539E9A5U, -276},  // 10^-64
    {0xDDD0467C64BCE4A1U, -489},  // 10^-128
    {0x91FF83775423CC06U, -701},  // 10^-192
    {0xC0314325637A193AU, -914},  // 10^-256
    {0xFD00B897478238D1U, -1127},  // 10^-320
    {0xA686E3E8B11B0858U, -1339},  // 10^-384
    {0xDB377599B6074245U, -1552},  // 10^-448
}};

// Length of each run in the table, so a change here must match the table's layout.
constexpr int steps_per_digit = 7;

// Position of the power in the table, or -1.
int index_of(int power) {
  int magnitude = power < 0 ? -power : power;
  int index = -1;
  if (magnitude >= 1 && magnitude <= 7) {
    index = magnitude - 1;
  } else if (magnitude % 64 == 0 && magnitude / 64 >= 1 && magnitude / 64 <= steps_per_digit) {
    // Skips the runs for 1 and 8. The case below cannot also match, since 64 / 8 is already past
    // its limit of 7.
    index = 2 * steps_per_digit + magnitude / 64 - 1;
  } else if (magnitude % 8 == 0 && magnitude / 8 >= 1 && magnitude / 8 <= steps_per_digit) {
    index = steps_per_digit + magnitude / 8 - 1;
  }
  // Must come before the shift to the negative half: for -9 the sum would be -1 + 21 = 20, the
  // entry for 10^448.
  if (index < 0) return -1;
  // For example, -24 gives 7 + 3 - 1 = 9, then 9 + 21 = 30, the entry for 10^-24.
  return power < 0 ? index + 3 * steps_per_digit : index;
}

std::array<Extended, stored_powers.size()> make_table() {
  std::array<Extended, stored_powers.size()> table{};
  for (std::size_t i = 0; i < stored_powers.size(); ++i) {
    table[i] = Extended::from_parts({false, stored_powers[i].significand, stored_powers[i].exponent});
  }
  return table;
}

}  // namespace

Extended power_of_ten(int power) {
  static const std::array<Extended, stored_powers.size()> table = make_table();
  int index = index_of(power);
  return index < 0 ? Extended(1.0) : table[static_cast<std::size_t>(index)];
}

Extended multiply_by_power_of_ten(Extended value, int power) {
  int sign = power < 0 ? -1 : 1;
  int magnitude = power * sign;
  for (int step : {1, 8, 64}) {
    // The octal digit for this step: -100 has digits 4, 4 and 1, so the factors are 10^-4, 10^-32
    // and 10^-64. Digits from 512 up are dropped, so a power of 512 would leave the value
    // unchanged.
    int digit = magnitude / step % 8;
    if (digit != 0) value = value * power_of_ten(sign * digit * step);
  }
  return value;
}

}  // namespace vortanex
