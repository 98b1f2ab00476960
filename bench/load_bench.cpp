// Loading a 20 MB metafile as a vector through fltLoad and the reference
// kernels, beside what reading the same bytes and walking their element
// headers cost on their own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "bench/bench_data.h"
#include "cgm/stream.h"
#include "filter/cgmfilter.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace bench {
namespace {

constexpr size_t METAFILE_BYTES = 20 * 1000 * 1000;
constexpr size_t READ_BLOCK = 64 * 1024;  // the reference kernel's file buffer

struct LoadInput {
    Bytes bytes;
    std::string path;
    int64_t elements = 0;
};

const LoadInput& bigInput()
{
    static const LoadInput input = [] {
        LoadInput made;
        made.bytes = bigMetafile(METAFILE_BYTES);
        made.path = writeScratchFile("big.cgm", made.bytes);
        made.elements = countElements(made.bytes);
        return made;
    }();
    return input;
}

using benchmark::Counter;

// MB/s of metafile, elements/s, and the read system calls per element.
void reportInput(benchmark::State& state, const LoadInput& input, int64_t reads)
{
    const double iterations = static_cast<double>(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(input.bytes.size()));
    state.counters["elements/s"] =
        Counter(static_cast<double>(input.elements) * iterations, Counter::kIsRate);
    if (reads >= 0)
        state.counters["reads/element"] =
            static_cast<double>(reads) / (static_cast<double>(input.elements) * iterations);
}

void loadVector(benchmark::State& state)
{
    const LoadInput& input = bigInput();
    int64_t objects = 0, reads = 0;
    for (auto _ : state) {
        VectorHandle vector;
        LoadRequest request{};
        request.fileName = input.path.c_str();
        request.vector = &vector;
        const int64_t before = systemCalls().reads;
        const int32_t result = fltLoad(&request);
        reads += systemCalls().reads - before;
        if (result != FLT_SUCCESS) {
            state.SkipWithError("fltLoad failed");
            break;
        }
        objects = vector.objects.count;
        state.PauseTiming();
        vkFree(&vector);
        state.ResumeTiming();
    }
    reportInput(state, input, reads);
    state.counters["objects/s"] =
        Counter(static_cast<double>(objects * state.iterations()), Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(objects);
}

// The element stream alone over the kernel's buffered file: every element
// read, none handled.
void readElementsOnly(benchmark::State& state)
{
    const LoadInput& input = bigInput();
    int64_t reads = 0;
    for (auto _ : state) {
        const int64_t before = systemCalls().reads;
        CgmStream stream;
        int32_t result = cgmStreamOpenRead(&stream, rkOpen(input.path.c_str(), RK_OPEN_READ, RK_PERMIT_READ));
        int64_t elements = 0;
        while (result == FLT_SUCCESS && !(stream.elementClass == 0 && stream.elementId == 2)) {
            result = cgmReadElement(&stream);
            ++elements;
        }
        cgmStreamClose(&stream);
        reads += systemCalls().reads - before;
        if (elements != input.elements) {
            state.SkipWithError("the element stream lost count");
            break;
        }
    }
    reportInput(state, input, reads);
}

void readFileInBlocks(benchmark::State& state)
{
    const LoadInput& input = bigInput();
    const std::unique_ptr<unsigned char[]> memory(new unsigned char[input.bytes.size()]);
    int64_t reads = 0;
    for (auto _ : state) {
        const int64_t before = systemCalls().reads;
        const int descriptor = open(input.path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        for (ssize_t got = 1; got > 0 && done < input.bytes.size(); done += static_cast<size_t>(got))
            got = read(descriptor, memory.get() + done, std::min(READ_BLOCK, input.bytes.size() - done));
        close(descriptor);
        reads += systemCalls().reads - before;
        benchmark::DoNotOptimize(memory.get());
        if (done != input.bytes.size()) {
            state.SkipWithError("short read");
            break;
        }
    }
    reportInput(state, input, reads);
}

void walkHeadersInMemory(benchmark::State& state)
{
    const LoadInput& input = bigInput();
    for (auto _ : state) {
        const int64_t elements = countElements(input.bytes);
        benchmark::DoNotOptimize(elements);
        if (elements != input.elements) {
            state.SkipWithError("header walk lost count");
            break;
        }
    }
    reportInput(state, input, -1);
}

// The slow ones run for at least 2 s, so that they take more than a couple of iterations.
BENCHMARK(loadVector)->Name("Load/fltLoad_vector")->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(readElementsOnly)
    ->Name("Load/ref_element_stream_only")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(readFileInBlocks)
    ->Name("Load/base_read_64KiB_blocks")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(walkHeadersInMemory)
    ->Name("Load/base_walk_headers_in_memory")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace bench
