// What the analysis costs beside nec2c, for the largest design (99 elements): the deck written,
// nec2c's output read, the figures worked out and both pictures drawn, against nec2c's own
// processor time for the same deck (one frequency step of the sweep). The ratio must stay under
// 5 %; nec2c runs once, on the first use (about a minute).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "antenna_model/nec_model.hpp"
#include "antenna_model/nec_output.hpp"
#include "antenna_model/performance.hpp"
#include "antenna_model/pictures.hpp"
#include "platform/posix/nec2c_engine.hpp"

namespace vortanex {
namespace {

double children_cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct Reference {
  std::string output;
  double nec2c_seconds = 0;
  std::string problem;
};

const DesignInputs largest{1296, 99};

const Reference& reference() {
  static const Reference made = [] {
    Reference reference;
    const std::string deck = antenna_model::nec_deck(antenna_model::build_model(largest, compute_design(largest)));
    platform::Nec2cEngine engine;
    std::vector<std::string> outputs;
    const double before = children_cpu_seconds();
    if (engine.run({deck}, 3600, outputs, reference.problem) == antenna_model::EngineOutcome::done) {
      reference.output = outputs.front();
    }
    reference.nec2c_seconds = children_cpu_seconds() - before;
    return reference;
  }();
  return made;
}

void BM_DeckParseAndPlotOf99Elements(benchmark::State& state) {
  const Reference& nec2c = reference();
  if (nec2c.output.empty()) {
    state.SkipWithError(("nec2c: " + nec2c.problem).c_str());
    return;
  }
  const auto started = std::chrono::steady_clock::now();
  for (auto _ : state) {
    const std::string deck = antenna_model::nec_deck(antenna_model::build_model(largest, compute_design(largest)));
    std::string problem;
    const auto results = antenna_model::parse_nec_output(nec2c.output, problem);
    antenna_model::Performance performance;
    if (!results || !antenna_model::performance_of(results->front(), performance, problem)) {
      state.SkipWithError(problem.c_str());
      return;
    }
    const std::string plot = antenna_model::braille_polar_plot(performance);
    const std::string svg = antenna_model::svg_picture(performance, {performance}, "bench");
    benchmark::DoNotOptimize(deck.size() + plot.size() + svg.size());
  }
  const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - started;
  const double pass_seconds = spent.count() / static_cast<double>(state.iterations());
  state.counters["nec2c_s"] = nec2c.nec2c_seconds;
  // The share of nec2c's own time that one pass of ours takes, in per cent.
  state.counters["share_pct"] = pass_seconds / nec2c.nec2c_seconds * 100;
}
BENCHMARK(BM_DeckParseAndPlotOf99Elements)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vortanex
