// Saving vectors with fltSave, beside what writing the same number of bytes
// to a file in the kernel's block size costs on its own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "bench/bench_data.h"
#include "filter/cgmfilter.h"
#include "host/host_records.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace bench {
namespace {

constexpr int32_t LINES = 1000 * 1000;
constexpr int32_t MIXED = 100 * 1000;
constexpr size_t WRITE_BLOCK = 64 * 1024;  // the reference kernel's file buffer

// One prepared benchmark case: the vector to save, where it goes and how large the result is. The
// save benchmark and its plain-write baseline share the same instance, so both report against
// equal byte and object counts.
struct SaveInput {
    VectorHandle vector;
    std::string path;
    int64_t bytes = 0;  // of the saved file
};

int32_t save(const SaveInput& input)
{
    SaveRequest request{};
    request.fileName = input.path.c_str();
    setSavedVector(request, &input.vector);
    return fltSave(&request);
}

// Saves once while preparing, outside the timed loops, because the size of that file is the byte
// count writeBlocks has to reproduce.
SaveInput* makeInput(void (*build)(VectorHandle*, int32_t), int32_t count, const char* name)
{
    auto* input = new SaveInput;  // lives as long as the program: the vector is never freed
    build(&input->vector, count);
    input->path = scratchPath(name);
    save(*input);
    input->bytes = fileSize(input->path);
    return input;
}

const SaveInput& linesInput()
{
    // Built on the first call only, so later runs of either line benchmark reuse the vector
    // instead of building it again.
    static const SaveInput* input = makeInput(buildLineVector, LINES, "lines.cgm");
    return *input;
}

const SaveInput& mixedInput()
{
    static const SaveInput* input = makeInput(buildMixedVector, MIXED, "mixed.cgm");
    return *input;
}

using benchmark::Counter;

// Totals cover the whole run, so writes is divided by objects times iterations: 50 writes over 10
// iterations of 1000 objects give 0.005. A negative writes leaves that counter out.
void reportOutput(benchmark::State& state, const SaveInput& input, int64_t writes)
{
    const double iterations = static_cast<double>(state.iterations());
    const double objects = static_cast<double>(input.vector.objects.count);
    state.SetBytesProcessed(state.iterations() * input.bytes);
    state.counters["objects/s"] = Counter(objects * iterations, Counter::kIsRate);
    if (writes >= 0)
        state.counters["writes/object"] = static_cast<double>(writes) / (objects * iterations);
}

void saveVector(benchmark::State& state, const SaveInput& input)
{
    int64_t writes = 0;
    for (auto _ : state) {
        // The counter is read inside the timed loop here and in writeBlocks, so both measurements
        // carry the same overhead.
        const int64_t before = systemCalls().writes;
        const int32_t result = save(input);
        writes += systemCalls().writes - before;
        if (result != FLT_SUCCESS) {
            state.SkipWithError("fltSave failed");
            break;
        }
    }
    reportOutput(state, input, writes);
}

void writeBlocks(benchmark::State& state, const SaveInput& input)
{
    // A path of its own keeps the saved file intact; O_TRUNC below makes each iteration start from
    // an empty file.
    const std::string path = input.path + ".blocks";
    const std::vector<unsigned char> block(WRITE_BLOCK, 0x5A);
    int64_t writes = 0;
    for (auto _ : state) {
        const int64_t before = systemCalls().writes;
        const int descriptor = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        int64_t left = input.bytes;
        while (left > 0) {
            // The last block is cut to what is left: 150000 bytes go out as 65536, 65536 and
            // 18928. After a partial write the loop can restart at the block's beginning, since
            // all its bytes are equal.
            const ssize_t written = write(descriptor, block.data(), std::min<int64_t>(left, WRITE_BLOCK));
            // A failed open ends here too: write returns -1 for descriptor -1, left stays above
            // zero and the check after close reports the error.
            if (written <= 0)
                break;
            left -= written;
        }
        close(descriptor);
        writes += systemCalls().writes - before;
        if (left != 0) {
            state.SkipWithError("short write");
            break;
        }
    }
    reportOutput(state, input, writes);
}

void saveLines(benchmark::State& state)
{
    saveVector(state, linesInput());
}
void writeLinesBytes(benchmark::State& state)
{
    writeBlocks(state, linesInput());
}
void saveMixed(benchmark::State& state)
{
    saveVector(state, mixedInput());
}
void writeMixedBytes(benchmark::State& state)
{
    writeBlocks(state, mixedInput());
}

BENCHMARK(saveLines)->Name("Save/fltSave_1M_lines")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeLinesBytes)
    ->Name("Save/base_write_same_bytes_64KiB")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(saveMixed)->Name("Save/fltSave_100k_mixed")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(writeMixedBytes)
    ->Name("Save/base_write_same_bytes_64KiB_mixed")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace bench
