// A fill-heavy metafile of about 1 MB (filled polygons and polygon sets, as clip
// art has): loaded as a vector, with the pieces each area becomes, and rendered
// at 4000 x 4000 pixels.
#include <benchmark/benchmark.h>

#include "bench/bench_data.h"
#include "filter/cgmfilter.h"
#include "host/host_records.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace bench {
namespace {

constexpr size_t METAFILE_BYTES = 1000 * 1000;
constexpr int32_t SIDE = 4000;

struct FillInput {
    Bytes bytes;
    std::string path;
    int64_t areas = 0;
};

// Built on first use and shared by both benchmarks, which call it before their timed loops, so
// generating and writing the file is not measured.
const FillInput& fillInput()
{
    static const FillInput input = [] {
        FillInput made;
        made.bytes = fillHeavyMetafile(METAFILE_BYTES, &made.areas);
        made.path = writeScratchFile("fills.cgm", made.bytes);
        return made;
    }();
    return input;
}

void loadFills(benchmark::State& state)
{
    const FillInput& input = fillInput();
    int64_t objects = 0;
    for (auto _ : state) {
        // Overwritten on each pass; the last count feeds the pieces/area figure below, where 3000
        // objects from 1000 areas would give 3.
        objects = loadAsVector(input.path);
        if (objects < 0) {
            state.SkipWithError("fltLoad failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.bytes.size()));
    state.counters["areas"] = static_cast<double>(input.areas);
    state.counters["pieces/area"] = static_cast<double>(objects) / static_cast<double>(input.areas);
}

// Accepts each row and discards it, so the benchmark has no cost of its own for storing pixels.
// Returning success lets the load go on.
int32_t FLT_CALL dropRow(uintptr_t, BitmapHandle*, void*, int32_t, int32_t, int32_t, uintptr_t)
{
    return FLT_SUCCESS;
}

void renderFills(benchmark::State& state)
{
    const FillInput& input = fillInput();
    for (auto _ : state) {
        // Bitmap and request are made afresh for each load, so nothing carries over between
        // iterations.
        BitmapHandle hostBitmap{};
        LoadRequest request{};
        request.fileName = input.path.c_str();
        request.bitmap = &hostBitmap;
        request.callback = dropRow;
        request.width = SIDE;
        request.height = SIDE;
        request.sizingMode = 1;  // keep the requested size
        if (fltLoad(&request) != FLT_SUCCESS) {
            state.SkipWithError("fltLoad with a bitmap failed");
            break;
        }
    }
    // Each iteration counts 16 megapixels, and kIsRate divides the total by the elapsed time: 10
    // iterations in 2 s give 80.
    state.counters["Mpixels/s"] =
        benchmark::Counter(SIDE * static_cast<double>(SIDE) / 1e6 * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
    state.counters["areas"] = static_cast<double>(input.areas);
}

BENCHMARK(loadFills)
    ->Name("Load/fltLoad_vector_fills_1MB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
// Real time makes the rates follow the wall clock, which also covers work done on other threads.
BENCHMARK(renderFills)
    ->Name("Render/fltLoad_bitmap_fills_4000x4000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace bench
