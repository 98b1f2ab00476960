// Line primitives: POLYLINE, DISJOINT POLYLINE, and POLYBEZIER flattened, each
// handed to the output as a run of lines drawn with the line attributes.
#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"
#include "reader/geometry/curves.h"

namespace {

constexpr int32_t CONTINUOUS = 2;  // POLYBEZIER: each curve after the first starts where the last ended

GeoPoint geoPointOf(const CgmPoint& point)
{
    return {point.x, point.y};
}

// The curve of the four control points at the cursor, flattened into lines;
// the cursor is left after its first three, where a continuous list goes on.
int32_t addCubic(CgmReader* reader, CgmCursor* cursor)
{
    const GeoPoint start = geoPointOf(cgmReadPoint(cursor));
    const GeoPoint first = geoPointOf(cgmReadPoint(cursor));
    const GeoPoint second = geoPointOf(cgmReadPoint(cursor));
    CgmCursor end = *cursor;
    const GeoPoint last = geoPointOf(cgmReadPoint(&end));
    PointBuffer* points = &reader->scratch;
    pointBufferClear(points);
    int32_t result = pointBufferAppend(points, start);
    if (result == FLT_SUCCESS)
        result =
            appendCubic(start, first, second, last, curveDetailOf(reader->picture, &reader->budget), points);
    if (result != FLT_SUCCESS)
        return result;
    return drawLines(reader, decodedRun(points->points, points->count), CgmRunJoin::Open);
}

}  // namespace

int32_t readPolyline(CgmReader* reader, bool disjoint)
{
    const CgmLook& look = currentLook(reader);
    const int32_t result = prepareFor(reader, look, CgmPrimitive::Lines);
    if (result != FLT_SUCCESS)
        return result;
    // Bytes after the last whole point are not read.
    CgmCursor cursor = parameters(reader);
    const int32_t points = cgmCursorRemaining(cursor) / cgmPointBytes(reader->declared.precisions);
    if (points < 2)
        return failWith(reader, CgmFault::FewerThanTwoPoints);
    const CgmPointRun run = {nullptr, cursor.bytes + cursor.offset, reader->declared.precisions.vdc, points};
    return drawLines(reader, look, run, disjoint ? CgmRunJoin::Pairs : CgmRunJoin::Open);
}

int32_t readPolybezier(CgmReader* reader)
{
    const int32_t result = prepareFor(reader, CgmPrimitive::Lines);
    if (result != FLT_SUCCESS)
        return result;
    // Discontinuous (1, and any value but 2): four points a curve. Continuous:
    // four points, then three a curve, each starting at the last one's end.
    // Points that make no whole curve are left out.
    CgmCursor cursor = parameters(reader);
    const bool continuous = cgmReadIndex(&cursor) == CONTINUOUS;
    const int32_t pointBytes = cgmPointBytes(reader->declared.precisions);
    int32_t points = cgmCursorRemaining(cursor) / pointBytes;
    if (points < 4)
        return failWith(reader, CgmFault::FewerThanFourPoints);
    for (; points >= 4; points -= continuous ? 3 : 4) {
        const int32_t added = addCubic(reader, &cursor);
        if (added != FLT_SUCCESS)
            return added;
        if (!continuous)
            cgmCursorSkip(&cursor, pointBytes);
    }
    return FLT_SUCCESS;
}
