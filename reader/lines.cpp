// Line primitives: POLYLINE, DISJOINT POLYLINE and POLYGON (an outline only)
// and POLYBEZIER (its point list joined by straight lines), each stored as a
// run of two-point line objects drawn with the current pen.
#include "cgm/params.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/handlers.h"

namespace {

constexpr int32_t POINT_BYTES = 4;       // x, y: two 16-bit integers
constexpr int32_t CONTINUITY_BYTES = 2;  // the POLYBEZIER continuity indicator

// Whole points in the parameters from `offset` on; 0 when there are none.
int32_t pointCount(const CgmStream& stream, int32_t offset)
{
    return stream.length < offset ? 0 : (stream.length - offset) / POINT_BYTES;
}

void decodePoint(const CgmStream& stream, int32_t offset, VectorPoint* point)
{
    point->x = cgmParamWord(stream, offset);
    point->y = cgmParamWord(stream, offset + 2);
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

// Adds the line from point `from` to point `to` of a point list starting at `offset`.
int32_t addLineBetween(CgmReader* reader, LineObject* line, int32_t offset, int32_t from, int32_t to)
{
    decodePoint(reader->stream, offset + from * POINT_BYTES, &line->a);
    decodePoint(reader->stream, offset + to * POINT_BYTES, &line->b);
    return vkAddLine(&reader->vector, line);
}

// The closing edge of a polygon, from its last point (the end of the line just
// added) back to the first.
int32_t addClosingLine(CgmReader* reader, LineObject* line)
{
    vkCopyPoint(&line->a, &line->b);
    decodePoint(reader->stream, 0, &line->b);
    return vkAddLine(&reader->vector, line);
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
    int32_t result = ensurePen(reader);
    if (result != FLT_SUCCESS)
        return result;

    const int32_t points = pointCount(reader->stream, 0);
    LineObject line = lineTemplate(reader);
    const int32_t step = disjoint ? 2 : 1;
    for (int32_t i = 0; i < points - 1; i += step) {
        result = addLineBetween(reader, &line, 0, i, i + 1);
        if (result != FLT_SUCCESS)
            return result;
        if (closed && points - i == 2) {
            result = addClosingLine(reader, &line);
            if (result != FLT_SUCCESS)
                return result;
        }
    }
    return FLT_SUCCESS;
}

int32_t readPolybezier(CgmReader* reader)
{
    int32_t result = ensurePen(reader);
    if (result != FLT_SUCCESS)
        return result;

    // The continuity indicator is not needed: control points are joined like end points.
    const int32_t points = pointCount(reader->stream, CONTINUITY_BYTES);
    LineObject line = lineTemplate(reader);
    for (int32_t i = 0; i < points - 1; ++i) {
        result = addLineBetween(reader, &line, CONTINUITY_BYTES, i, i + 1);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}
