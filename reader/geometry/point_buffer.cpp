/*
 * Keeps growing arrays of points, contour ends and indices in module memory. Each append checks
 * for a full block and grows it through growBlock, which moves the items, so a pointer into an
 * array may dangle after an append. Contours are only end offsets into the one point array, and
 * points past the last offset form the contour still open. Running out of memory comes back as a
 * result code, with the items already held kept.
 */
#include "reader/geometry/point_buffer.h"

#include <algorithm>
#include <cstring>

#include "host/raster_kernel.h"
#include "host/results.h"

namespace {

// A power of two, so that doubling from it lands exactly on MAX_CAPACITY and never steps over it.
constexpr int32_t FIRST_CAPACITY = 64;
constexpr int32_t MAX_CAPACITY = POINT_BUFFER_MOST_POINTS;

// Doubles the block at `*items` holding `used` items of `size` bytes.
int32_t grow(void** items, int32_t used, int32_t* capacity, uint32_t size)
{
    // Asking for one more than the capacity is enough to double it: 0 gives 64, 64 gives 128. At
    // MAX_CAPACITY the request is refused.
    return growBlock(items, used, capacity, *capacity + 1, size);
}

bool samePoint(const GeoPoint& a, const GeoPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

}  // namespace

int32_t growBlock(void** items, int32_t used, int32_t* capacity, int32_t wanted, uint32_t size)
{
    if (wanted <= *capacity)
        return FLT_SUCCESS;
    if (wanted > MAX_CAPACITY)
        return FLT_ERR_NOMEM;
    // For example, capacity 64 with 200 wanted goes to 128, then 256.
    int32_t grown = *capacity == 0 ? FIRST_CAPACITY : *capacity * 2;
    while (grown < wanted)
        grown *= 2;
    // The old block is freed only after the new one is filled, so a failed allocation leaves the
    // caller's block and capacity as they were.
    void* block = rkAlloc(static_cast<uint32_t>(grown) * size);
    if (block == nullptr)
        return FLT_ERR_NOMEM;
    if (used > 0)
        std::memcpy(block, *items, static_cast<size_t>(used) * size);
    if (*items != nullptr)
        rkFree(*items);
    *items = block;
    *capacity = grown;
    return FLT_SUCCESS;
}

int32_t pointBufferAppend(PointBuffer* buffer, GeoPoint point)
{
    if (buffer->count == buffer->capacity) {
        void* items = buffer->points;
        const int32_t result = grow(&items, buffer->count, &buffer->capacity, sizeof(GeoPoint));
        // Stored back even on failure, when growBlock has left the pointer unchanged.
        buffer->points = static_cast<GeoPoint*>(items);
        if (result != FLT_SUCCESS)
            return result;
    }
    buffer->points[buffer->count++] = point;
    return FLT_SUCCESS;
}

int32_t pointBufferEndContour(PointBuffer* buffer)
{
    // An empty contour is not recorded, so ending twice does nothing and the recorded ends
    // strictly increase.
    if (buffer->count == pointBufferContourStart(*buffer))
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

int32_t pointBufferContinue(PointBuffer* buffer, const GeoPoint* points, int32_t count)
{
    // Taken before anything is appended: a run that opens a new contour keeps its first point even
    // if it equals the previous contour's last. `points` must not lie in this buffer's own block,
    // which growth frees.
    const bool continues = buffer->count > pointBufferContourStart(*buffer);
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0 && continues && samePoint(pointBufferLast(*buffer), points[0]))
            continue;  // where the last run ended
        const int32_t result = pointBufferAppend(buffer, points[i]);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

int32_t pointBufferAppendContours(PointBuffer* buffer, const PointBuffer& contours)
{
    int32_t result = pointBufferEndContour(buffer);
    int32_t start = 0;
    // Only ended contours are copied; points after the last end of `contours` are left out. A
    // failure midway keeps what was appended so far. `contours` must be another buffer, since the
    // loop reads its count while this one's grows.
    for (int32_t k = 0; k < contours.contours && result == FLT_SUCCESS; ++k) {
        for (int32_t i = start; i < contours.contourEnds[k] && result == FLT_SUCCESS; ++i)
            result = pointBufferAppend(buffer, contours.points[i]);
        if (result == FLT_SUCCESS)
            result = pointBufferEndContour(buffer);
        start = contours.contourEnds[k];
    }
    return result;
}

void pointBufferClear(PointBuffer* buffer)
{
    buffer->count = 0;
    buffer->contours = 0;
}

void pointBufferFree(PointBuffer* buffer)
{
    // The reset to the empty value afterwards makes a second call harmless and lets the buffer be
    // filled again.
    if (buffer->points != nullptr)
        rkFree(buffer->points);
    if (buffer->contourEnds != nullptr)
        rkFree(buffer->contourEnds);
    *buffer = EMPTY_POINT_BUFFER;
}

int32_t indexListAppend(IndexList* list, int32_t index)
{
    if (list->count == list->capacity) {
        void* items = list->items;
        const int32_t result = grow(&items, list->count, &list->capacity, sizeof(int32_t));
        list->items = static_cast<int32_t*>(items);
        if (result != FLT_SUCCESS)
            return result;
    }
    list->items[list->count++] = index;
    return FLT_SUCCESS;
}

bool indexListHolds(const IndexList& list, int32_t index)
{
    // The binary search relies on the ascending order, which indexListAppend leaves to its
    // callers.
    return list.count > 0 && std::binary_search(list.items, list.items + list.count, index);
}

void indexListFree(IndexList* list)
{
    if (list->items != nullptr)
        rkFree(list->items);
    *list = EMPTY_INDEX_LIST;
}
