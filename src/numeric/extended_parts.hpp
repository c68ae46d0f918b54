#pragma once
// The parts of an extended value, shared by the hardware and the software extended types.
#include <cstdint>

namespace vortanex {

// A finite extended value taken apart: value = significand x 2^exponent, with the top bit of a
// nonzero significand set. Zero has significand 0.
struct ExtendedParts {
  bool negative = false;
  std::uint64_t significand = 0;
  int exponent = 0;
};

}  // namespace vortanex
