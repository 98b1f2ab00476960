// A growing array of points in module memory (rkAlloc, rkFree): the outline of
// a filled area or a flattened curve, with the index where each closed contour ends.
#pragma once

#include <cstdint>

#include "reader/geometry/geometry.h"

// Grows the block at `*items`, which holds `used` items of `size` bytes, to
// room for at least `wanted` items (doubling; 16 M items at most). 1, or
// FLT_ERR_NOMEM (the block kept as it was).
int32_t growBlock(void** items, int32_t used, int32_t* capacity, int32_t wanted, uint32_t size);

struct PointBuffer {
    GeoPoint* points;
    int32_t count;
    int32_t capacity;
    int32_t* contourEnds;  // contour k runs up to (not including) contourEnds[k]
    int32_t contours;
    int32_t contourCapacity;
};

constexpr PointBuffer EMPTY_POINT_BUFFER = {nullptr, 0, 0, nullptr, 0, 0};

// The most points a buffer holds: 256 MB of them; more is refused as no memory.
constexpr int32_t POINT_BUFFER_MOST_POINTS = 1 << 24;

// 1, or FLT_ERR_NOMEM when the buffer cannot grow (it keeps what it holds).
int32_t pointBufferAppend(PointBuffer* buffer, GeoPoint point);
// Ends the contour of the points appended since the last end (nothing if there are none).
int32_t pointBufferEndContour(PointBuffer* buffer);
// Continues the current contour with `count` points; a first point equal to
// the contour's last is not repeated.
int32_t pointBufferContinue(PointBuffer* buffer, const GeoPoint* points, int32_t count);
// Ends the current contour, then appends each contour of `contours` as a contour of its own.
int32_t pointBufferAppendContours(PointBuffer* buffer, const PointBuffer& contours);
// Forgets the points and contours, keeping the memory.
void pointBufferClear(PointBuffer* buffer);
void pointBufferFree(PointBuffer* buffer);

inline bool pointBufferEmpty(const PointBuffer& buffer)
{
    return buffer.count == 0;
}
inline const GeoPoint& pointBufferLast(const PointBuffer& buffer)
{
    return buffer.points[buffer.count - 1];
}
// Where the contour being appended begins (the buffer's count when none is).
inline int32_t pointBufferContourStart(const PointBuffer& buffer)
{
    return buffer.contours == 0 ? 0 : buffer.contourEnds[buffer.contours - 1];
}

// A growing list of indices in ascending order, in module memory.
struct IndexList {
    int32_t* items;
    int32_t count;
    int32_t capacity;
};

constexpr IndexList EMPTY_INDEX_LIST = {nullptr, 0, 0};

// Appends `index`, which is above every index the list holds. 1, or
// FLT_ERR_NOMEM when the list cannot grow (it keeps what it holds).
int32_t indexListAppend(IndexList* list, int32_t index);
bool indexListHolds(const IndexList& list, int32_t index);
void indexListFree(IndexList* list);
