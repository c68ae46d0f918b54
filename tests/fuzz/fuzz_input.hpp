#pragma once
// What the fuzz targets share: the input read as a stream of small choices (past its end every
// choice is zero), and the failure that makes libFuzzer keep the input.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vortanex::fuzzing {

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return at_ >= size_; }
  std::size_t remaining() const { return size_ - at_; }
  std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }
  bool coin() { return (byte() & 1) != 0; }
  std::uint64_t bits64() {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) value |= std::uint64_t{byte()} << (8 * i);
    return value;
  }
  // A number from low to high (at most 65536 apart), from one or two bytes.
  int between(int low, int high) {
    const auto span = static_cast<unsigned>(high - low) + 1;
    unsigned raw = byte();
    if (span > 256) raw |= unsigned{byte()} << 8;
    return low + static_cast<int>(raw % span);
  }
  std::string rest() {
    std::string text(reinterpret_cast<const char*>(data_ + at_), remaining());
    at_ = size_;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

// The parts of a message one after the other (g++ 12 warns wrongly on long chains of +).
template <typename... Parts>
std::string joined(const Parts&... parts) {
  std::string text;
  ((text += parts), ...);
  return text;
}

[[noreturn]] inline void fail(const std::string& what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
  std::abort();
}

}  // namespace vortanex::fuzzing
