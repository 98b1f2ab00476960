/*
 * Cuts a picture's rows into bands and works on them at once. forEachBand settles the band count
 * from renderThreads and the row minimum, and onThreads runs the bands and joins its helpers. The
 * chosen thread count is shared process-wide.
 */
#include "kernel/render_threads.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <sched.h>
#endif

namespace kernel {

namespace {

constexpr int MAX_THREADS = 64;

std::atomic<int> chosenThreads{0};

}  // namespace

void setRenderThreads(int threads)
{
    chosenThreads = std::clamp(threads, 0, MAX_THREADS);
}

int coresAvailable()
{
#if defined(__linux__)
    cpu_set_t cores;
    if (sched_getaffinity(0, sizeof cores, &cores) == 0)
        return std::clamp(CPU_COUNT(&cores), 1, MAX_THREADS);
#endif
    // hardware_concurrency gives 0 when the count is unknown, which the clamp raises to 1.
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, MAX_THREADS);
}

int renderThreads()
{
    // Read once, so that a change from another thread cannot slip a 0 past the test.
    const int chosen = chosenThreads;
    return chosen > 0 ? chosen : coresAvailable();
}

void onThreads(int32_t parts, const std::function<void(int32_t)>& work)
{
    std::vector<std::thread> helpers;
    helpers.reserve(static_cast<size_t>(std::max<int32_t>(parts, 1)));
    for (int32_t index = 1; index < parts; ++index) {
        try {
            helpers.emplace_back(work, index);
        } catch (const std::system_error&) {
            work(index);  // no thread to be had: this one does the part
        }
    }
    if (parts > 0)
        work(0);
    for (std::thread& helper : helpers)
        helper.join();
}

void forEachBand(int32_t rows, int32_t fewestRows, const std::function<void(int32_t, int32_t)>& work)
{
    if (rows <= 0)
        return;
    // Rounded down, so that 100 rows with a minimum of 32 give at most 3 bands.
    const int32_t most = std::max<int32_t>(1, rows / std::max<int32_t>(1, fewestRows));
    const int32_t bands = std::min<int32_t>(renderThreads(), most);
    onThreads(bands, [&](int32_t index) {
        // Neighbours share a bound, so no row is skipped or repeated: 100 rows in 3 bands give
        // 0-33, 33-66, 66-100.
        work(static_cast<int32_t>(rows * int64_t{index} / bands),
             static_cast<int32_t>(rows * int64_t{index + 1} / bands));
    });
}

}  // namespace kernel
