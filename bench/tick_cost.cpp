// Tick cost: the CPU time of one whole tick of every program, on a platform that discards its
// output, and the heap allocations that a tick makes (there must be none).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "allocation_count.h"
#include "discard_platform.h"
#include "figures.h"
#include "started_program.h"
#include "tick_period.h"

namespace sb::bench {
namespace {

constexpr int counted_ticks = 20000;

// The count is only worth printing if the replaced allocator is the one in use.
bool allocator_is_counted() {
  int* volatile block = nullptr;
  const uint64_t allocations = testing::allocations_during([&] { block = new int(1); });
  delete block;
  return allocations == 1;
}

void count_allocations(const ProgramInfo& info) {
  DiscardPlatform platform;
  StartedProgram program(info, platform, [&](uint8_t key) { platform.queue_key(key); });
  const uint64_t allocations = testing::allocations_during([&] {
    for (int tick = 0; tick < counted_ticks; ++tick) program.tick();
  });
  print_figure(std::string("tick_allocations.") + info.name,
               static_cast<double>(allocations) / counted_ticks, "per tick");
}

void register_tick_benchmark(const ProgramInfo& info) {
  benchmark::RegisterBenchmark(info.name, [&info](benchmark::State& state) {
    DiscardPlatform platform;
    StartedProgram program(info, platform, [&](uint8_t key) { platform.queue_key(key); });
    for (auto _ : state) program.tick();
    state.counters["port_writes_per_tick"] = benchmark::Counter(
        static_cast<double>(platform.port_writes()), benchmark::Counter::kAvgIterations);
  });
}

// Prints each benchmark's CPU time per tick and its share of the tick period.
class FigureReporter final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.iterations == 0) continue;
      const double seconds_per_tick =
          run.cpu_accumulated_time / static_cast<double>(run.iterations);
      const std::string name = run.benchmark_name();
      print_figure("tick_cpu." + name, seconds_per_tick * 1e6, "us");
      print_figure("tick_cpu_share." + name, seconds_per_tick / tick_period_seconds * 100,
                   "% of the tick period");
      const auto writes = run.counters.find("port_writes_per_tick");
      if (writes != run.counters.end()) {
        print_figure("tick_port_writes." + name, writes->second.value, "per tick");
      }
    }
  }
};

}  // namespace
}  // namespace sb::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
  if (!sb::bench::allocator_is_counted()) {
    std::fprintf(stderr, "sb-bench-tick-cost: the counting allocator is not in use\n");
    return 1;
  }
  for (const sb::ProgramInfo& info : sb::program_catalogue()) {
    sb::bench::count_allocations(info);
    sb::bench::register_tick_benchmark(info);
  }
  sb::bench::FigureReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
