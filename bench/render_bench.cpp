// Rendering a busy drawing at 4000 x 4000 pixels through fltLoad with a
// bitmap, beside filling a bitmap of that size and writing its PNG.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_data.h"
#include "filter/cgmfilter.h"
#include "host/host_records.h"
#include "host/results.h"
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

int32_t renderInto(Image& image)
{
    BitmapHandle hostBitmap{};
    LoadRequest request{};
    request.fileName = drawingPath().c_str();
    request.bitmap = &hostBitmap;
    request.callback = keepRow;
    request.callbackContext = reinterpret_cast<uintptr_t>(&image);
    request.width = SIDE;
    request.height = SIDE;
    request.sizingMode = 1;  // keep the requested size
    return fltLoad(&request);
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
bool writePng(const Image& image, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    cgmtool::PngWriter png;
    bool written = png.start(file, SIDE, SIDE);
    for (int32_t row = 0; written && row < SIDE; ++row)
        written = png.writeBgrRow(image.pixels.data() + static_cast<size_t>(row) * ROW_BYTES);
    written = written && png.finish();
    return std::fclose(file) == 0 && written;
}

void reportPixels(benchmark::State& state)
{
    state.counters["Mpixels/s"] =
        benchmark::Counter(MEGAPIXELS * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void renderDrawing(benchmark::State& state)
{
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
    const Image& image = renderedImage();
    const std::string path = scratchPath("busy.png");
    for (auto _ : state) {
        if (!writePng(image, path)) {
            state.SkipWithError("PNG not written");
            break;
        }
    }
    reportPixels(state);
    state.counters["png_bytes"] = static_cast<double>(fileSize(path));
}

// The slow ones run for at least 2 s, so that they take more than a couple of iterations.
BENCHMARK(renderDrawing)
    ->Name("Render/fltLoad_bitmap_4000x4000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(fillBitmap)->Name("Render/base_memset_4000x4000x3")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeImagePng)
    ->Name("Render/base_write_png_4000x4000")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);

}  // namespace
}  // namespace bench
