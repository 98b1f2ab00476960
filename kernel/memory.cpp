// Memory of the raster kernel: blocks from the C allocator.
#include <cstdlib>

#include "kernel/reference_raster_kernel.h"

namespace kernel {

void* rkAlloc(uint32_t size)
{
    // A request for nothing still gets a real block, so that every non-null
    // result can go back through rkFree.
    return std::malloc(size == 0 ? 1 : size);
}

void rkFree(void* block)
{
    std::free(block);
}

}  // namespace kernel
