#include "reader/geometry/point_buffer.h"

#include <cstring>

#include "host/raster_kernel.h"
#include "host/results.h"

namespace {

constexpr int32_t FIRST_CAPACITY = 64;
constexpr int32_t MAX_CAPACITY = 1 << 24;  // 256 MB of points: more is refused as no memory

// Doubles the block at `*items` holding `used` items of `size` bytes.
int32_t grow(void** items, int32_t used, int32_t* capacity, uint32_t size)
{
    if (*capacity >= MAX_CAPACITY)
        return FLT_ERR_NOMEM;
    const int32_t wanted = *capacity == 0 ? FIRST_CAPACITY : *capacity * 2;
    void* block = rkAlloc(static_cast<uint32_t>(wanted) * size);
    if (block == nullptr)
        return FLT_ERR_NOMEM;
    if (used > 0)
        std::memcpy(block, *items, static_cast<size_t>(used) * size);
    if (*items != nullptr)
        rkFree(*items);
    *items = block;
    *capacity = wanted;
    return FLT_SUCCESS;
}

int32_t contourStart(const PointBuffer& buffer)
{
    return buffer.contours == 0 ? 0 : buffer.contourEnds[buffer.contours - 1];
}

}  // namespace

int32_t pointBufferAppend(PointBuffer* buffer, GeoPoint point)
{
    if (buffer->count == buffer->capacity) {
        void* items = buffer->points;
        const int32_t result = grow(&items, buffer->count, &buffer->capacity, sizeof(GeoPoint));
        buffer->points = static_cast<GeoPoint*>(items);
        if (result != FLT_SUCCESS)
            return result;
    }
    buffer->points[buffer->count++] = point;
    return FLT_SUCCESS;
}

int32_t pointBufferEndContour(PointBuffer* buffer)
{
    if (buffer->count == contourStart(*buffer))
        return FLT_SUCCESS;
    if (buffer->contours == buffer->contourCapacity) {
        void* items = buffer->contourEnds;
        const int32_t result = grow(&items, buffer->contours, &buffer->contourCapacity, sizeof(int32_t));
        buffer->contourEnds = static_cast<int32_t*>(items);
        if (result != FLT_SUCCESS)
            return result;
    }
    buffer->contourEnds[buffer->contours++] = buffer->count;
    return FLT_SUCCESS;
}

void pointBufferClear(PointBuffer* buffer)
{
    buffer->count = 0;
    buffer->contours = 0;
}

void pointBufferFree(PointBuffer* buffer)
{
    if (buffer->points != nullptr)
        rkFree(buffer->points);
    if (buffer->contourEnds != nullptr)
        rkFree(buffer->contourEnds);
    *buffer = EMPTY_POINT_BUFFER;
}
