// The threads the reference raster kernel draws and converts a picture with:
// the picture is cut into bands of whole rows, one per thread, each drawn on
// its own with the same picture clipped to the band.
#pragma once

#include <cstdint>
#include <functional>

namespace kernel {

// The cores this process may run on (at least 1).
int coresAvailable();

// 0 (the default): as many threads as there are cores available. 1 draws on the
// calling thread alone, exactly as one drawing of the whole picture does.
void setRenderThreads(int threads);
int renderThreads();

// Calls work(index) for every index from 0 up to `parts`, each on a thread of
// its own (or on this one when no thread can be had); index 0 runs on the
// calling thread. Returns when every part is done.
void onThreads(int32_t parts, const std::function<void(int32_t index)>& work);

// Calls work(top, bottom) for bands of rows that together cover 0 .. rows, at
// most renderThreads() of them and none under `fewestRows` rows (one band when
// the picture is that small), each on a thread of its own; the first runs on
// the calling thread. Returns when every band is done.
void forEachBand(int32_t rows, int32_t fewestRows,
                 const std::function<void(int32_t top, int32_t bottom)>& work);

}  // namespace kernel
