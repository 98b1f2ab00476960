// Line primitives: POLYLINE, DISJOINT POLYLINE and a hollow POLYGON's outline,
// and POLYBEZIER flattened, each stored as a run of two-point line objects
// drawn with the current pen, clipped while clipping is on.
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/curves.h"
#include "reader/figures.h"
#include "reader/handlers.h"
#include "reader/output.h"

namespace {

constexpr int32_t CONTINUOUS = 2;  // POLYBEZIER: each curve after the first starts where the last ended

// The point list's decoding: 16-bit integers (the default, and the bulk of
// most files) get their own loop; every other VDC form goes through the
// general decoder.
struct Int16Points {
    static CgmPoint at(const uint8_t* bytes, CgmNumberFormat)
    {
        return CgmPoint{static_cast<double>(static_cast<int16_t>(bytes[0] << 8 | bytes[1])),
                        static_cast<double>(static_cast<int16_t>(bytes[2] << 8 | bytes[3]))};
    }
};

struct AnyPoints {
    static CgmPoint at(const uint8_t* bytes, CgmNumberFormat format)
    {
        return CgmPoint{cgm_detail::decode(bytes, format),
                        cgm_detail::decode(bytes + cgmNumberBytes(format), format)};
    }
};

void setPoint(VectorPoint* point, const CgmPoint& decoded)
{
    point->x = static_cast<float>(decoded.x);
    point->y = static_cast<float>(decoded.y);
    point->z = 0.0f;
}

// The fixed fields of the one record an element reuses for all its lines.
LineObject lineTemplate(const CgmReader* reader)
{
    LineObject line = {};
    line.header = {sizeof(LineObject), OBJECT_LINE, 0, 0};
    line.pen = reader->penIndex;
    return line;
}

GeoPoint geoPointOf(const VectorPoint& point)
{
    return {point.x, point.y};
}

// Adds the line of `line`'s two points: through clipping (or into the open
// figure) when `routed`, else as it is.
int32_t addLine(CgmReader* reader, const LineObject& line, bool routed)
{
    if (routed)
        return addLineClipped(reader, geoPointOf(line.a), geoPointOf(line.b), line.pen);
    return vkAddLine(&reader->vector, &line);
}

// Adds one line for every two consecutive points of the `points` whole points
// at `bytes` (disjoint: for every pair), and, when `closed`, one from the last
// point back to the first.
template <typename Points>
int32_t addLines(CgmReader* reader, const uint8_t* bytes, int32_t points, bool disjoint, bool closed)
{
    const CgmNumberFormat format = reader->precisions.vdc;
    const int32_t pointBytes = cgmPointBytes(reader->precisions);
    LineObject line = lineTemplate(reader);
    const int32_t step = disjoint ? 2 : 1;
    const bool routed = clippingOn(reader) || inFigure(reader);
    for (int32_t i = 0; i < points - 1; i += step) {
        setPoint(&line.a, Points::at(bytes + i * pointBytes, format));
        setPoint(&line.b, Points::at(bytes + (i + 1) * pointBytes, format));
        int32_t result = addLine(reader, line, routed);
        if (result != FLT_SUCCESS)
            return result;
        if (closed && points - i == 2) {
            // The closing edge, from the last point (the end of the line just added) back to the first.
            vkCopyPoint(&line.a, &line.b);
            setPoint(&line.b, Points::at(bytes, format));
            result = addLine(reader, line, routed);
            if (result != FLT_SUCCESS)
                return result;
        }
    }
    return FLT_SUCCESS;
}

// The lines of the point list that fills the parameters from the cursor on;
// bytes after the last whole point are not read.
int32_t addPointList(CgmReader* reader, CgmCursor* cursor, bool disjoint, bool closed)
{
    const int32_t points = cgmCursorRemaining(*cursor) / cgmPointBytes(reader->precisions);
    if (points < 2)
        return ignoreElement(reader, "fewer than two points: nothing is drawn");
    const uint8_t* bytes = cursor->bytes + cursor->offset;
    if (reader->precisions.vdc == CGM_INT16)
        return addLines<Int16Points>(reader, bytes, points, disjoint, closed);
    return addLines<AnyPoints>(reader, bytes, points, disjoint, closed);
}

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
    PointBuffer* points = &reader->outline;
    pointBufferClear(points);
    int32_t result = pointBufferAppend(points, start);
    if (result == FLT_SUCCESS)
        result = appendCubic(start, first, second, last, curveDetail(reader), points);
    if (result != FLT_SUCCESS)
        return result;
    return addPolylineClipped(reader, points->points, points->count, false, reader->penIndex);
}

}  // namespace

int32_t ensurePen(CgmReader* reader)
{
    if (reader->penDirty) {
        reader->penIndex = vkAddPen(&reader->vector, &reader->pen);
        if (reader->penIndex >= 0)
            reader->penDirty = 0;
    }
    return reader->penIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t readPolyline(CgmReader* reader, bool disjoint, bool closed)
{
    const int32_t result = ensurePen(reader);
    if (result != FLT_SUCCESS)
        return result;
    CgmCursor cursor = parameters(reader);
    return addPointList(reader, &cursor, disjoint, closed);
}

int32_t readPolybezier(CgmReader* reader)
{
    const int32_t result = ensurePen(reader);
    if (result != FLT_SUCCESS)
        return result;
    // Discontinuous (1, and any value but 2): four points a curve. Continuous:
    // four points, then three a curve, each starting at the last one's end.
    // Points that make no whole curve are left out.
    CgmCursor cursor = parameters(reader);
    const bool continuous = cgmReadIndex(&cursor) == CONTINUOUS;
    const int32_t pointBytes = cgmPointBytes(reader->precisions);
    int32_t points = cgmCursorRemaining(cursor) / pointBytes;
    if (points < 4)
        return ignoreElement(reader, "fewer than four points: no whole curve is drawn");
    for (; points >= 4; points -= continuous ? 3 : 4) {
        const int32_t added = addCubic(reader, &cursor);
        if (added != FLT_SUCCESS)
            return added;
        if (!continuous)
            cgmCursorSkip(&cursor, pointBytes);
    }
    return FLT_SUCCESS;
}
