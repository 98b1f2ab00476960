// Loading a 20 MB metafile as a vector through fltLoad and the reference
// kernels, beside what reading the same bytes, walking their element headers
// and decoding them into plain preallocated arrays cost on their own.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

// The element count comes from walking the bytes in memory, independently of the element stream,
// so the benchmarks can check their own counts against it. It is taken after the move, from the
// bytes' new place.
LoadInput makeInput(Bytes bytes, const char* name)
{
    LoadInput made;
    made.bytes = std::move(bytes);
    made.path = writeScratchFile(name, made.bytes);
    made.elements = countElements(made.bytes);
    return made;
}

const LoadInput& bigInput()
{
    // Generated and written once, on the first call. Callers fetch it ahead of their timed loop,
    // and the benchmarks that use the same input share one file.
    static const LoadInput input = makeInput(bigMetafile(METAFILE_BYTES), "big.cgm");
    return input;
}

// The same kind of picture with 32-bit floating point coordinates.
const LoadInput& bigRealInput()
{
    static const LoadInput input = makeInput(bigRealMetafile(METAFILE_BYTES), "big-real.cgm");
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
    // `reads` is the total of all iterations, hence the division by elements times iterations. A
    // negative value means that the benchmark does not count reads, and the counter is left out.
    if (reads >= 0)
        state.counters["reads/element"] =
            static_cast<double>(reads) / (static_cast<double>(input.elements) * iterations);
}

// A field of /proc/self/status in bytes (its "kB" values), or -1.
int64_t statusBytes(const char* field)
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr)
        return -1;
    char line[256];
    int64_t bytes = -1;
    while (std::fgets(line, sizeof line, status) != nullptr) {
        // The field is matched at the start of a line and is passed with its colon, so that a
        // longer name cannot match. From "VmRSS: 2048 kB" strtoll takes 2048 and stops at the
        // unit, giving 2097152 bytes.
        if (std::strncmp(line, field, std::strlen(field)) == 0)
            bytes = std::strtoll(line + std::strlen(field), nullptr, 10) * 1024;
    }
    std::fclose(status);
    return bytes;
}

// Starts the peak of resident memory anew from what is resident now.
void resetPeakMemory()
{
    // Writing 5 to clear_refs makes Linux set VmHWM back to the current resident size. Where the
    // file cannot be opened the peak keeps its older value.
    if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", refs);
        std::fclose(refs);
    }
}

// User and system seconds the process has used so far.
struct CpuTimes {
    double user = 0, system = 0;
};

CpuTimes cpuTimes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Joins the two parts of a timeval: 2 s and 500000 microseconds become 2.5.
    const auto seconds = [](const timeval& time) {
        return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// Reads a byte of every page of the object and point arrays, as drawing the
// vector would.
void readEveryPage(const VectorHandle& vector)
{
    for (const VectorArray* array : {&vector.objects, &vector.points}) {
        // The distance between the first two items gives the size of an item in memory. At 32
        // bytes each, 128 items fill a page of 4096 bytes, so every 128th is read. Items larger
        // than a page, or an array without a second item, give a step of 1.
        const auto* first = static_cast<const unsigned char*>(vkGetItem(array, 0));
        const auto* second = static_cast<const unsigned char*>(vkGetItem(array, 1));
        const int32_t step =
            second != nullptr ? std::max<int32_t>(1, static_cast<int32_t>(4096 / (second - first))) : 1;
        int64_t sum = 0;
        for (int32_t index = 0; first != nullptr && index < array->count; index += step) {
            const auto* item = static_cast<const unsigned char*>(vkGetItem(array, index));
            sum += item[0];
        }
        // Keeps the sum in use, as the compiler could otherwise drop the loop and the pages would
        // not be touched.
        benchmark::DoNotOptimize(sum);
    }
}

void loadVectorOf(benchmark::State& state, const LoadInput& input)
{
    int64_t objects = 0, points = 0, reads = 0, peak = 0, held = 0;
    CpuTimes spent;
    double freeSeconds = 0;
    for (auto _ : state) {
        VectorHandle vector;
        LoadRequest request{};
        request.fileName = input.path.c_str();
        request.vector = &vector;
        // Reading and resetting the memory figures is kept out of the load's time. `resident` is
        // the baseline that is subtracted from both the peak and the held size.
        state.PauseTiming();
        const int64_t resident = statusBytes("VmRSS:");
        resetPeakMemory();
        state.ResumeTiming();
        const int64_t before = systemCalls().reads;
        // The processor times are taken directly around fltLoad, inside the two system call
        // queries, so the cost of those queries does not count as load time in user and system
        // seconds.
        const CpuTimes start = cpuTimes();
        const int32_t result = fltLoad(&request);
        const CpuTimes end = cpuTimes();
        reads += systemCalls().reads - before;
        spent.user += end.user - start.user;
        spent.system += end.system - start.system;
        if (result != FLT_SUCCESS) {
            state.SkipWithError("fltLoad failed");
            break;
        }
        objects = vector.objects.count;
        points = vector.points.count;
        state.PauseTiming();
        // The peak has to be read before the pages are touched, since touching them can raise it.
        // With a baseline of 100 MB, a high mark of 180 and 150 resident afterwards, the peak is
        // 80, the vector holds 50 and the ratio is 1.6.
        peak = std::max(peak, statusBytes("VmHWM:") - resident);
        readEveryPage(vector);  // pages a copy shares count once read
        held = statusBytes("VmRSS:") - resident;
        // The benchmark's own timer is paused here, so freeing is timed with a separate clock and
        // reported as a counter of its own.
        const auto freeing = std::chrono::steady_clock::now();
        vkFree(&vector);
        freeSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - freeing).count();
        state.ResumeTiming();
    }
    reportInput(state, input, reads);
    // `objects` is the count of one load, so it is multiplied by the iterations before becoming a
    // rate, while the plain counter below shows the single load.
    state.counters["objects/s"] =
        Counter(static_cast<double>(objects * state.iterations()), Counter::kIsRate);
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["points"] = static_cast<double>(points);
    // The processor time of one load, in the process's own user and system seconds.
    const double iterations = static_cast<double>(state.iterations());
    state.counters["user_s"] = spent.user / iterations;
    state.counters["system_s"] = spent.system / iterations;
    // What the host's vkFree of the loaded vector then costs (not in the load's time).
    state.counters["free_ms"] = freeSeconds * 1e3 / iterations;
    // Peak resident memory of a load, per MB of metafile and per byte the loaded vector holds.
    const double megabytes = static_cast<double>(input.bytes.size()) / 1e6;
    state.counters["peak_MB/MB"] = static_cast<double>(peak) / 1e6 / megabytes;
    state.counters["vector_MB/MB"] = static_cast<double>(held) / 1e6 / megabytes;
    // Pages already resident can leave no growth to measure, and the ratio would then divide by
    // zero.
    if (held > 0)
        state.counters["peak/vector"] = static_cast<double>(peak) / static_cast<double>(held);
}

// The limit a load could reach: the same elements read through the element
// stream, their points decoded and the same items appended to plain arrays
// allocated (and touched) beforehand; no attributes, pens or brushes.
struct PlainArrays {
    // The caller sizes the three arrays once and they must not grow afterwards, because text items
    // hold addresses into `characters`. The counts below tell how much is in use.
    std::vector<unsigned char> objects;
    std::vector<VectorPoint> points;
    std::vector<char> characters;
    size_t objectCount = 0, pointCount = 0, characterCount = 0;

    // Every object takes one slot of the same size, the largest item rounded up to a multiple of
    // 8: an item of 44 bytes would give (44 + 7) / 8 * 8 = 48.
    static constexpr size_t SLOT =
        (std::max({sizeof(LineItem), sizeof(TextItem), sizeof(PolygonItem), sizeof(EllipseItem)}) + 7) / 8 *
        8;

    uint32_t addPoint(const uint8_t* bytes)
    {
        // Coordinates are big-endian 16-bit words. The cast to int16_t restores the sign: the
        // bytes FF 9C become -100. Bounds are not tested here, as addElement has done so before.
        const auto word = [](const uint8_t* at) { return static_cast<int16_t>(at[0] << 8 | at[1]); };
        points[pointCount] =
            VectorPoint{static_cast<float>(word(bytes)), static_cast<float>(word(bytes + 2)), 0, 0};
        return static_cast<uint32_t>(pointCount++);
    }
    void addLine(const uint8_t* a, const uint8_t* b)
    {
        LineItem line{};
        line.header = ObjectHeader{sizeof(LineObject), OBJECT_LINE, 0, 0};
        // Each line stores both of its end points, so neighbouring segments do not share one and a
        // polyline of n corners uses 2(n - 1) points.
        line.a = addPoint(a);
        line.b = addPoint(b);
        std::memcpy(&objects[objectCount++ * SLOT], &line, sizeof line);
    }
    void addText(const uint8_t* at, const uint8_t* text, size_t length)
    {
        TextItem item{};
        item.header = ObjectHeader{sizeof(TextObject), OBJECT_TEXT, 0, 0};
        item.position = addPoint(at);
        char* copy = &characters[characterCount];
        std::memcpy(copy, text, length);
        // The text in the metafile has a length but no terminator, so one is added and the count
        // moves on by length + 1.
        copy[length] = '\0';
        characterCount += length + 1;
        storeAddress(item.text, copy);
        std::memcpy(&objects[objectCount++ * SLOT], &item, sizeof item);
    }
    // POLYLINE, POLYGON (its outline) and TEXT; false where the file holds more than was reserved.
    bool addElement(const CgmStream& stream)
    {
        const uint8_t* params = stream.params;
        // A corner is two 16-bit words, which suits the integer metafile only.
        const int32_t corners = stream.length / 4;
        if (stream.elementClass != 4)
            return true;
        const bool isLine = stream.elementId == 1 || stream.elementId == 7;
        // A closed outline of n corners has n edges and 2n points, an open one fewer, so this test
        // covers both. Five corners give 5 lines and 10 points for a POLYGON, 4 lines and 8 points
        // for a POLYLINE.
        if (isLine && objectCount + corners <= objects.size() / SLOT &&
            pointCount + 2 * corners <= points.size()) {
            for (int32_t i = 0; i + 1 < corners; ++i)
                addLine(params + 4 * i, params + 4 * i + 4);
            // The closing edge is added from three corners on; with two it would only retrace the
            // single segment.
            if (stream.elementId == 7 && corners > 2)
                addLine(params + 4 * (corners - 1), params);
            return true;
        }
        // The seven bytes ahead of the characters are the position (4), a flag word (2) and the
        // length byte (1). That byte can say 255 at most, so 256 free characters cover any text
        // and its terminator.
        if (stream.elementId == 4 && stream.length >= 7 && objectCount < objects.size() / SLOT &&
            pointCount < points.size() && characterCount + 256 <= characters.size()) {
            // The length byte is capped by what the element really holds, so the copy does not run
            // past its parameters.
            addText(params, params + 7, std::min<size_t>(params[6], static_cast<size_t>(stream.length - 7)));
            return true;
        }
        // Lines and texts get here only if a test above turned them down, which gives false. Other
        // graphical elements are skipped and count as fitting.
        return !isLine && stream.elementId != 4;
    }
};

void loadVector(benchmark::State& state)
{
    loadVectorOf(state, bigInput());
}

void loadRealVdcVector(benchmark::State& state)
{
    loadVectorOf(state, bigRealInput());
}

void decodeIntoPlainArrays(benchmark::State& state)
{
    const LoadInput& input = bigInput();
    constexpr size_t OBJECTS = 4'000'000, POINTS = 8'000'000, CHARACTERS = 32'000'000;
    PlainArrays arrays;
    // Filling the arrays with zeros writes to their pages now, so that page faults do not fall
    // into the timed loop.
    arrays.objects.assign(OBJECTS * PlainArrays::SLOT, 0);
    arrays.points.assign(POINTS, VectorPoint{});
    arrays.characters.assign(CHARACTERS, 0);
    for (auto _ : state) {
        // Only the counts go back to zero; the memory is used again in each iteration.
        arrays.objectCount = arrays.pointCount = arrays.characterCount = 0;
        CgmStream stream;
        int32_t result = cgmStreamOpenRead(&stream, rkOpen(input.path.c_str(), RK_OPEN_READ, RK_PERMIT_READ));
        bool fits = true;
        // Class 0 with id 2 is END METAFILE. The loop also stops at a read error or when an array
        // is full.
        while (fits && result == FLT_SUCCESS && !(stream.elementClass == 0 && stream.elementId == 2)) {
            result = cgmReadElement(&stream);
            // After a failed read the element is not decoded. `fits` stays true then, so that a
            // read error is not reported as arrays that are too small.
            fits = result != FLT_SUCCESS || arrays.addElement(stream);
        }
        cgmStreamClose(&stream);
        if (!fits) {
            state.SkipWithError("the plain arrays are too small for the file");
            break;
        }
        benchmark::DoNotOptimize(arrays.objects.data());
    }
    reportInput(state, input, -1);
    state.counters["objects"] = static_cast<double>(arrays.objectCount);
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
            // Counted after the read, so END METAFILE is included, as it is in the count taken
            // from memory that is compared below.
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
    // Allocated with new[] and left uninitialised, outside the timed loop.
    const std::unique_ptr<unsigned char[]> memory(new unsigned char[input.bytes.size()]);
    int64_t reads = 0;
    for (auto _ : state) {
        const int64_t before = systemCalls().reads;
        const int descriptor = open(input.path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        // `got` starts at 1 just to enter the loop. The step adds it before the next test, so 0
        // ends the loop at the end of the file, while an error adds -1 and leaves `done` unequal
        // to the size. A file of 20 MB takes about 306 blocks of 65536 bytes.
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
        // Works on the bytes held in memory, without any file access, which is why no read count
        // is reported. This is the cost of finding the elements alone.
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
// UseRealTime makes elapsed time the basis for the iteration count and the rates, so time spent
// waiting for the file is included.
BENCHMARK(loadRealVdcVector)
    ->Name("Load/fltLoad_vector_real_vdc")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2);
BENCHMARK(decodeIntoPlainArrays)
    ->Name("Load/base_decode_into_plain_arrays")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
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
