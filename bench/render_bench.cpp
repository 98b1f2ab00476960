// Rendering through fltLoad with a bitmap: a busy drawing at 4000 x 4000
// pixels, and a colourful plot of 1 MB into a 1000 x 1000 PNG as cgmtool
// render makes it, end to end; beside filling a bitmap of that size and
// writing its PNG. Each on one thread (threads:1) and on every core the
// process may use (threads:0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_data.h"
#include "filter/cgmfilter.h"
#include "host/host_records.h"
#include "host/results.h"
#include "kernel/render_threads.h"
#include "tools/png_writer.h"

namespace bench {
namespace {

constexpr int32_t SIDE = 4000;
constexpr size_t ROW_BYTES = SIDE * 3;  // 24 bits per pixel, already a whole number of words
constexpr double MEGAPIXELS = SIDE * static_cast<double>(SIDE) / 1e6;

// The picture as the host receives it: rows top first, bytes blue, green, red.
struct Image {
    std::vector<unsigned char> pixels = std::vector<unsigned char>(ROW_BYTES * SIDE);
};

int32_t FLT_CALL keepRow(uintptr_t context, BitmapHandle*, void* row, int32_t, int32_t rowNumber, int32_t,
                         uintptr_t)
{
    auto* image = reinterpret_cast<Image*>(context);
    if (rowNumber < 0 || rowNumber >= SIDE)
        return FLT_ERR_FORMAT;
    std::memcpy(image->pixels.data() + static_cast<size_t>(rowNumber) * ROW_BYTES, row, ROW_BYTES);
    return FLT_SUCCESS;
}

const std::string& drawingPath()
{
    static const std::string path = writeScratchFile("busy.cgm", busyDrawing());
    return path;
}

const std::string& plotPath()
{
    static const std::string path = writeScratchFile("plot.cgm", colourfulPlot());
    return path;
}

int32_t load(const std::string& path, int32_t side, LoadRowCallback callback, void* context)
{
    BitmapHandle hostBitmap{};
    LoadRequest request{};
    request.fileName = path.c_str();
    request.bitmap = &hostBitmap;
    request.callback = callback;
    request.callbackContext = reinterpret_cast<uintptr_t>(context);
    request.width = side;
    request.height = side;
    request.sizingMode = 1;  // keep the requested size
    return fltLoad(&request);
}

int32_t renderInto(Image& image)
{
    return load(drawingPath(), SIDE, keepRow, &image);
}

int32_t FLT_CALL encodeRow(uintptr_t context, BitmapHandle*, void* row, int32_t, int32_t, int32_t, uintptr_t)
{
    auto* png = reinterpret_cast<cgmtool::PngWriter*>(context);
    return png->writeBgrRow(static_cast<const uint8_t*>(row)) ? FLT_SUCCESS : FLT_ERR_FORMAT;
}

// A metafile rendered into a PNG file of side x side pixels, the rows encoded as they come.
bool renderPng(const std::string& input, int32_t side, const std::string& output, int threads)
{
    std::FILE* file = std::fopen(output.c_str(), "wb");
    if (file == nullptr)
        return false;
    cgmtool::PngWriter png;
    bool written = png.start(file, side, side, threads) && load(input, side, encodeRow, &png) == FLT_SUCCESS;
    written = written && png.finish();
    return std::fclose(file) == 0 && written;
}

// The thread count of a benchmark's argument, for the kernel's drawing.
int useThreads(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    kernel::setRenderThreads(threads);
    state.counters["threads"] = threads > 0 ? threads : kernel::coresAvailable();
    return threads;
}

const Image& renderedImage()
{
    static const Image image = [] {
        Image made;
        renderInto(made);
        return made;
    }();
    return image;
}

// Writes the image as cgmtool render writes a PNG: row by row, through its
// PNG writer.
bool writePng(const Image& image, const std::string& path, int threads)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    cgmtool::PngWriter png;
    bool written = png.start(file, SIDE, SIDE, threads);
    for (int32_t row = 0; written && row < SIDE; ++row)
        written = png.writeBgrRow(image.pixels.data() + static_cast<size_t>(row) * ROW_BYTES);
    written = written && png.finish();
    return std::fclose(file) == 0 && written;
}

void reportPixels(benchmark::State& state, double megapixels = MEGAPIXELS)
{
    state.counters["Mpixels/s"] =
        benchmark::Counter(megapixels * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void renderDrawing(benchmark::State& state)
{
    useThreads(state);
    Image image;
    for (auto _ : state) {
        if (renderInto(image) != FLT_SUCCESS) {
            state.SkipWithError("fltLoad with a bitmap failed");
            break;
        }
    }
    reportPixels(state);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(image.pixels.size()));
}

void fillBitmap(benchmark::State& state)
{
    std::vector<unsigned char> bitmap(ROW_BYTES * SIDE);
    int value = 0;
    for (auto _ : state) {
        std::memset(bitmap.data(), ++value & 0xFF, bitmap.size());
        benchmark::ClobberMemory();
    }
    reportPixels(state);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bitmap.size()));
}

void writeImagePng(benchmark::State& state)
{
    const int threads = useThreads(state);
    const Image& image = renderedImage();
    const std::string path = scratchPath("busy.png");
    for (auto _ : state) {
        if (!writePng(image, path, threads)) {
            state.SkipWithError("PNG not written");
            break;
        }
    }
    reportPixels(state);
    state.counters["png_bytes"] = static_cast<double>(fileSize(path));
}

// The busy drawing or the plot rendered and written as a PNG, as cgmtool render does.
void renderToPng(benchmark::State& state, const std::string& input, int32_t side, const char* name)
{
    const int threads = useThreads(state);
    const std::string output = scratchPath(name);
    for (auto _ : state) {
        if (!renderPng(input, side, output, threads)) {
            state.SkipWithError("the PNG was not rendered");
            break;
        }
    }
    reportPixels(state, side * static_cast<double>(side) / 1e6);
    state.counters["png_bytes"] = static_cast<double>(fileSize(output));
}

void drawingToPng(benchmark::State& state)
{
    renderToPng(state, drawingPath(), SIDE, "busy-end-to-end.png");
}

void plotToPng(benchmark::State& state)
{
    renderToPng(state, plotPath(), 1000, "plot.png");
}

// The slow ones run for at least 2 s, so that they take more than a couple of
// iterations; each on one thread and on all cores.
void onOneThreadAndAll(benchmark::internal::Benchmark* benchmark)
{
    benchmark->ArgName("threads")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
}

BENCHMARK(renderDrawing)->Name("Render/fltLoad_bitmap_4000x4000")->Apply(onOneThreadAndAll);
BENCHMARK(drawingToPng)->Name("Render/to_png_4000x4000")->Apply(onOneThreadAndAll);
BENCHMARK(plotToPng)->Name("Render/plot_1MB_to_png_1000x1000")->Apply(onOneThreadAndAll);
BENCHMARK(fillBitmap)->Name("Render/base_memset_4000x4000x3")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeImagePng)->Name("Render/base_write_png_4000x4000")->Apply(onOneThreadAndAll);

}  // namespace
}  // namespace bench
