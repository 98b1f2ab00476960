// The colourful plot loaded as a vector as it is, and clipped to a protection
// region (a disc with a square hole): what cutting every line and piece
// against the region's contours costs, and the objects that remain.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"

namespace bench {
namespace {

const std::string& plotPath(PlotRegion region)
{
    static const std::string plain = writeScratchFile("plot-plain.cgm", colourfulPlot(PlotRegion::None));
    static const std::string clipped = writeScratchFile("plot-region.cgm", colourfulPlot(PlotRegion::Clip));
    return region == PlotRegion::Clip ? clipped : plain;
}

void loadPlot(benchmark::State& state, PlotRegion region)
{
    const std::string& path = plotPath(region);
    int64_t objects = 0;
    for (auto _ : state) {
        objects = loadAsVector(path);
        if (objects < 0) {
            state.SkipWithError("fltLoad failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * fileSize(path));
    state.counters["objects"] = static_cast<double>(objects);
}

void loadPlotPlain(benchmark::State& state)
{
    loadPlot(state, PlotRegion::None);
}

void loadPlotInRegion(benchmark::State& state)
{
    loadPlot(state, PlotRegion::Clip);
}

BENCHMARK(loadPlotPlain)
    ->Name("Load/fltLoad_vector_plot_1MB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(loadPlotInRegion)
    ->Name("Load/fltLoad_vector_plot_1MB_in_protection_region")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace bench
