// The SVG writer on the 1 MB colourful plot, at the size of its PNG benchmark
// (Render/plot_1MB_to_png_1000x1000): the document streamed to a file as the
// reader draws, its size beside the metafile's.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "bench/bench_data.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "svg/svg_output.h"

namespace bench {
namespace {

void plotToSvg(benchmark::State& state)
{
    static const std::string input = writeScratchFile("plot-svg.cgm", colourfulPlot());
    const std::string output = scratchPath("plot.svg");
    for (auto _ : state) {
        const int32_t file = rkOpen(input.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        std::FILE* out = std::fopen(output.c_str(), "wb");
        if (file < 0 || out == nullptr) {
            if (out != nullptr)
                std::fclose(out);
            state.SkipWithError("the files could not be opened");
            break;
        }
        const cgmsvg::SvgResult result = cgmsvg::writeSvg(file, out, {1000, 1000, false});
        const bool closed = std::fclose(out) == 0;
        if (result.result != FLT_SUCCESS || !result.written || !closed) {
            state.SkipWithError("the SVG was not written");
            break;
        }
    }
    state.counters["svg_bytes"] = static_cast<double>(fileSize(output));
    state.counters["svg_per_cgm"] =
        static_cast<double>(fileSize(output)) / static_cast<double>(fileSize(input));
}

BENCHMARK(plotToSvg)
    ->Name("Render/plot_1MB_to_svg_1000x1000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace bench
