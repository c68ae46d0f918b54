// The software extended type against the x87 one: a short program of operations on four
// registers, each result (its parts, its double, its comparisons) the same bits in both.
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

#include "numeric/extended.hpp"
#include "numeric/soft_extended.hpp"
#include "fuzz_input.hpp"

#if defined(__x86_64__) || defined(__i386__)
namespace vortanex::fuzzing {
namespace {

// Registers are picked by two-bit fields of the operation byte, which give 0 to 3. With fewer
// registers those masks would index past the arrays.
constexpr int register_count = 4;

// Parts, or the kind for values without parts: 1 for an infinity, 2 for a NaN.
struct Outcome {
  // Kind 0 is a finite value, zero included, and only then do the significand and exponent carry
  // meaning.
  int kind = 0;
  ExtendedParts parts;
  bool operator==(const Outcome& other) const {
    if (kind != other.kind) return false;
    if (kind == 2) return true;  // a NaN's sign and payload are not kept
    // The exponent of a zero is ignored but its sign is not, so +0 and -0 count as different
    // results. Infinities carry a zero significand and so compare by sign alone.
    return parts.negative == other.parts.negative && parts.significand == other.parts.significand &&
           (parts.significand == 0 || parts.exponent == other.parts.exponent);
  }
};

// Only a NaN is unequal to itself; the infinities are the only values equal to theirs.
template <typename Type>
Outcome outcome_of(Type value) {
  if (!(value == value)) return {2, {}};
  const Type infinity(HUGE_VAL);
  if (value == infinity || value == -infinity) return {1, {value < Type(), 0, 0}};
  return {0, value.parts()};
}

std::string describe(const Outcome& o) {
  if (o.kind == 2) return "nan";
  std::string sign = o.parts.negative ? "-" : "+";
  if (o.kind == 1) return sign + "inf";
  char text[64];
  std::snprintf(text, sizeof text, "0x%016llx*2^%d", static_cast<unsigned long long>(o.parts.significand), o.parts.exponent);
  return sign + text;
}

// Comparing bits tells -0 from +0, which == would treat as equal. NaNs match whatever their
// payloads.
bool same_double(double a, double b) {
  return (std::isnan(a) && std::isnan(b)) || std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

// One byte shapes the value: bit 0 is the sign, bit 1 forces the top significand bit, bit 2 widens
// the spread and bits 3 to 5 pick the centre. For example, 0x0A forces the top bit and picks
// centre -1138 with spread 70, giving exponents from -1208 to -1068.
ExtendedParts parts_from(FuzzInput& input) {
  ExtendedParts parts;
  const std::uint8_t shape = input.byte();
  parts.negative = (shape & 1) != 0;
  parts.significand = input.bits64();
  // Without the forced bit the significand may start with zeros or be zero, so from_parts also
  // meets unnormalised input.
  if ((shape & 2) != 0) parts.significand |= std::uint64_t{1} << 63;
  // Mostly near the double and the extended ranges' ends, sometimes anywhere.
  const int centres[] = {-64, -1074 - 64, -16445, 16384 - 64, 1024 - 64, -1022 - 64, 0, -16382 - 64};
  const int spread = (shape & 4) != 0 ? 20000 : 70;
  parts.exponent = centres[(shape >> 3) & 7] + input.between(-spread, spread);
  return parts;
}

}  // namespace
}  // namespace vortanex::fuzzing

// Both register sets go through the same operations and are compared after every step that writes
// them, so a difference is reported where it first shows and not after later steps have spread it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vortanex;
  using namespace vortanex::fuzzing;
  FuzzInput input(data, size);
  SoftExtended soft[register_count];
  HardwareExtended hard[register_count];
  // A step that begins with its last byte still completes, because reads past the end give zeros.
  for (int step = 0; !input.empty() && step < 64; ++step) {
    const std::uint8_t op = input.byte();
    // Op 0x39, for example, gives target 1, a = 2 and b = 3; the top two bits are unused.
    const int target = op & 3;
    const int a = (op >> 2) & 3;
    const int b = (op >> 4) & 3;
    std::string what;
    switch (input.byte() % 9) {
      case 0: {
        const ExtendedParts parts = parts_from(input);
        soft[target] = SoftExtended::from_parts(parts);
        hard[target] = HardwareExtended::from_parts(parts);
        what = "from_parts";
        break;
      }
      case 1: {
        const double value = std::bit_cast<double>(input.bits64());
        // The continue also skips the comparisons below and leaves both registers as they were.
        if (std::isnan(value)) continue;  // the two need not agree on a NaN's payload
        soft[target] = SoftExtended(value);
        hard[target] = HardwareExtended(value);
        what = "from double";
        break;
      }
      case 2: {
        // The shift spreads the values over all magnitudes, where raw 64-bit numbers would mostly
        // be near the top of the range. It stays below 64, as the language requires.
        const std::uint64_t whole = input.bits64() >> input.between(0, 63);
        soft[target] = SoftExtended::from_uint64(whole);
        hard[target] = HardwareExtended::from_uint64(whole);
        what = "from_uint64";
        break;
      }
      case 3: soft[target] = soft[a] + soft[b]; hard[target] = hard[a] + hard[b]; what = "+"; break;
      case 4: soft[target] = soft[a] - soft[b]; hard[target] = hard[a] - hard[b]; what = "-"; break;
      case 5: soft[target] = soft[a] * soft[b]; hard[target] = hard[a] * hard[b]; what = "*"; break;
      case 6: soft[target] = soft[a] / soft[b]; hard[target] = hard[a] / hard[b]; what = "/"; break;
      case 7: soft[target] = -soft[a]; hard[target] = -hard[a]; what = "negation"; break;
      // Only remainder 8 lands here. The double is loaded back into the target, so later steps go
      // on from the narrowed value.
      default: {
        const double soft_double = soft[a].to_double();
        const double hard_double = hard[a].to_double();
        if (!(same_double(soft_double, hard_double))) fail("to_double of " + describe(outcome_of(hard[a])));
        soft[target] = SoftExtended(soft_double);
        hard[target] = HardwareExtended(hard_double);
        what = "to_double";
        break;
      }
    }
    const Outcome soft_result = outcome_of(soft[target]);
    const Outcome hard_result = outcome_of(hard[target]);
    if (!(soft_result == hard_result)) fail(what + " step " + std::to_string(step) + ": soft " + describe(soft_result) +
                                         ", x87 " + describe(hard_result) + " from " + describe(outcome_of(hard[a])) +
                                         " and " + describe(outcome_of(hard[b])));
    // The operands are compared after the target is written, so the new result takes part whenever
    // the target is also a or b.
    if (!((soft[a] <=> soft[b]) == (hard[a] <=> hard[b]) && (soft[a] == soft[b]) == (hard[a] == hard[b]))) fail("comparing " + describe(outcome_of(hard[a])) + " with " + describe(outcome_of(hard[b])));
  }
  return 0;
}
#else
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }  // no x87 here
#endif
