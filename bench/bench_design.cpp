// One design as a printed listing needs it: the calculation, then the listing with its 18
// formatted lines, sent to a printer that takes every byte at once.
//
// Each build has one Extended, so the software type is measured in a second build configured
// with -DVORTANEX_SOFT_EXTENDED=ON; every run is labelled with the type it measured. The
// arithmetic benchmark at the end runs both types side by side where the x87 exists.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "numeric/extended.hpp"
#include "console/line_printer.hpp"
#include "numeric/soft_extended.hpp"
#include "design/antenna_design.hpp"
#include "report/format_using.hpp"
#include "report/listing.hpp"

namespace vortanex {
namespace {

#if defined(VORTANEX_SOFT_EXTENDED)
constexpr const char* extended_in_this_build = "Extended: software";
#else
constexpr const char* extended_in_this_build = "Extended: x87 long double";
#endif

class TakingPort : public PrinterPort {
 public:
  std::uint8_t read_status() override { return 223; }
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

void design_and_listing(benchmark::State& state) {
  DesignInputs inputs{1296, 20};
  TakingPort port;
  LinePrinter printer(port);
  for (auto _ : state) {
    benchmark::DoNotOptimize(inputs);
    const AntennaDesign design = compute_design(inputs);
    print_listing(printer, inputs, design);
  }
  benchmark::DoNotOptimize(port.checksum());
  state.SetLabel(extended_in_this_build);
}
BENCHMARK(design_and_listing);

// The numbers of one listing alone: its 36 values in the field shapes of their lines, without
// the fixed text around them and without the printer.
void design_and_listing_fields(benchmark::State& state) {
  DesignInputs inputs{1296, 20};
  for (auto _ : state) {
    benchmark::DoNotOptimize(inputs);
    const AntennaDesign design = compute_design(inputs);
    benchmark::DoNotOptimize(format_using("####.###", {inputs.frequency_mhz}));
    benchmark::DoNotOptimize(format_using("##", {inputs.element_count}));
    const double dimensions[] = {
        design.reflector_circumference,    design.driven_element_circumference,
        design.director_circumference,     design.screen_to_reflector,
        design.reflector_to_driven_element, design.driven_element_to_director_1,
        design.director_1_to_director_2,   design.director_2_to_director_3,
        design.director_3_to_director_4,   design.other_director_spacing,
        design.screen_width,               design.screen_height,
        design.screen_hole_height,         design.driven_element_ellipse,
        design.driven_element_spacer,
    };
    for (double inches : dimensions) {
      benchmark::DoNotOptimize(format_using("##.## ####.#", {inches, to_millimetres(inches)}));
    }
    benchmark::DoNotOptimize(format_using(
        "## ####.## #####.#",
        {inputs.element_count, design.boom_length, to_millimetres(design.boom_length)}));
  }
  state.SetLabel(extended_in_this_build);
}
BENCHMARK(design_and_listing_fields);

void design_only(benchmark::State& state) {
  DesignInputs inputs{1296, 20};
  for (auto _ : state) {
    benchmark::DoNotOptimize(inputs);
    AntennaDesign design = compute_design(inputs);
    benchmark::DoNotOptimize(design);
  }
  state.SetLabel(extended_in_this_build);
}
BENCHMARK(design_only);

// One scaled dimension, (435.5 x k) / F rounded to double, in either type.
template <typename Number>
void scaled_dimension(benchmark::State& state) {
  constexpr std::array<double, 4> references{28.776853, 2.4699884, 10.594167, 0.375};
  constexpr std::array<double, 5> frequencies{130.0, 435.5, 1296.0, 2304.0, 2500.0};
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
