// Bitmaps are not drawn yet: every bitmap operation reports failure.
#include "kernel/raster_kernel.h"

namespace kernel {

int32_t rkInitBitmap(BitmapHandle*, int32_t, int32_t, int32_t) { return 0; }
int32_t rkAllocBitmap(BitmapHandle*, int32_t) { return 0; }
void* rkBeginRender(BitmapHandle*) { return nullptr; }
int32_t rkRenderSetup(BitmapHandle*, int32_t) { return 0; }
int32_t rkEndRender(void*) { return 0; }
int32_t rkAccessBitmap(BitmapHandle*) { return 0; }
int32_t rkGetRow(BitmapHandle*, void*, int32_t, int32_t) { return 0; }
int32_t rkReleaseAccess(BitmapHandle*) { return 0; }
int32_t rkFreeBitmap(BitmapHandle*) { return 0; }

}  // namespace kernel
