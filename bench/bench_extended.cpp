// What the software extended type costs against the x87 long double.
//
// compute_design and the listing are compiled against the one Extended of their build, so their
// two figures come from two builds of this program: the default build (x87 on x86-64) and one
// configured with -DVORTANEX_SOFT_EXTENDED=ON. Each run is labelled with the type it measured;
// the ratio is the software build's time over the default build's. The arithmetic benchmark
// below runs both types side by side in one build, where the x87 exists.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "console/extended.hpp"
#include "console/line_printer.hpp"
#include "console/soft_extended.hpp"
#include "design/antenna_design.hpp"
#include "report/listing.hpp"

namespace vortanex {
namespace {

#if defined(VORTANEX_SOFT_EXTENDED)
constexpr const char* extended_in_this_build = "Extended: software";
#else
constexpr const char* extended_in_this_build = "Extended: x87 long double";
#endif

// Frequencies across the accepted range, so no single operand pattern is measured.
constexpr std::array<double, 8> frequencies{130.0, 144.2, 435.5, 432.1, 1296.0, 1691.0, 2304.0, 2500.0};

void compute_design_over_the_band(benchmark::State& state) {
  std::size_t next = 0;
  for (auto _ : state) {
    const DesignInputs inputs{frequencies[next], 6.0 + static_cast<double>(next * 13 % 94), ReportDestination::screen};
    next = (next + 1) % frequencies.size();
    benchmark::DoNotOptimize(compute_design(inputs));
  }
  state.SetLabel(extended_in_this_build);
}
BENCHMARK(compute_design_over_the_band);

// A printer that takes every byte at once, so that what is measured is the listing's making.
class TakingPort : public PrinterPort {
 public:
  std::uint8_t read_status() override { return 0xDF; }
  bool open_channel() override { return true; }
  PrinterWriteResult write_byte(std::uint8_t byte) override {
    checksum_ += byte;
    return PrinterWriteResult::taken;
  }
  void close_channel() override {}
  std::uint64_t checksum() const { return checksum_; }

 private:
  std::uint64_t checksum_ = 0;
};

void listing_of_one_design(benchmark::State& state) {
  const DesignInputs inputs{1296.0, 20.0, ReportDestination::printer};
  const AntennaDesign design = compute_design(inputs);
  TakingPort port;
  for (auto _ : state) {
    LinePrinter printer(port);
    print_listing(printer, inputs, design);
  }
  benchmark::DoNotOptimize(port.checksum());
  state.SetLabel(extended_in_this_build);
}
BENCHMARK(listing_of_one_design);

// One scaled dimension, (435.5 x k) / F rounded to double, in either type.
template <typename Number>
void scaled_dimension(benchmark::State& state) {
  constexpr std::array<double, 4> references{28.776853, 2.4699884, 10.594167, 0.375};
  std::size_t next = 0;
  double sum = 0;
  for (auto _ : state) {
    const Number product = Number(435.5) * Number(references[next % references.size()]);
    sum += (product / Number(frequencies[next % frequencies.size()])).to_double();
    ++next;
  }
  benchmark::DoNotOptimize(sum);
}
BENCHMARK_TEMPLATE(scaled_dimension, SoftExtended);
#if defined(__x86_64__) || defined(__i386__)
BENCHMARK_TEMPLATE(scaled_dimension, HardwareExtended);
#endif

}  // namespace
}  // namespace vortanex
