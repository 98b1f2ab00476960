// POLYGON (filled) and POLYGON SET, and the fill and boundary rule of every
// closed area (areas.h).
#include "reader/primitives/areas.h"

#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/core/handlers.h"
#include "reader/output/vector_output.h"
#include "reader/primitives/figures.h"

namespace {

constexpr int32_t STYLE_HOLLOW = 0, STYLE_SOLID = 1, STYLE_PATTERN = 2, STYLE_HATCH = 3, STYLE_EMPTY = 4;
constexpr int32_t FLAG_BYTES = 2;  // a POLYGON SET point's edge-out flag, an enumeration

// POLYGON SET edge-out flags: 1 and 3 draw the edge leaving a point, 2 and 3
// close the contour there; 0 is an invisible edge that goes on.
constexpr int32_t EDGE_VISIBLE = 1, CLOSE_INVISIBLE = 2, CLOSE_VISIBLE = 3;

bool edgeVisible(const CgmReader* reader)
{
    return reader->edgeVisible != 0;
}

// The edge attributes as a pen: EDGE TYPE, EDGE WIDTH, EDGE COLOUR.
PenDescriptor edgePenOf(const CgmReader* reader)
{
    return PenDescriptor{sizeof(PenDescriptor),
                         1,
                         {penStyleOf(reader->edgeType), edgePenWidth(reader), 1, reader->edgeColour}};
}

bool samePen(const PenDescriptor& a, const PenDescriptor& b)
{
    return a.size == b.size && a.pen.style == b.pen.style && a.pen.width == b.pen.width &&
           a.pen.widthY == b.pen.widthY && a.pen.colour == b.pen.colour;
}

// Adds the edge pen when the edge attributes differ from the last one added.
int32_t ensureEdgePen(CgmReader* reader, int32_t* pen)
{
    const PenDescriptor edge = edgePenOf(reader);
    if (reader->edgeIndex < 0 || !samePen(edge, reader->edgePen)) {
        reader->edgeIndex = vkAddPen(&reader->vector, &edge);
        reader->edgePen = edge;
    }
    *pen = reader->edgeIndex;
    return reader->edgeIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

GeoPoint geoPointOf(const CgmPoint& point)
{
    return {point.x, point.y};
}

int32_t setPointBytes(const CgmReader* reader)
{
    return cgmPointBytes(reader->precisions) + FLAG_BYTES;
}

// The edge-out flag of point `index` of a POLYGON SET.
int32_t edgeFlag(const CgmReader* reader, int32_t index)
{
    CgmCursor cursor = parameters(reader);
    cgmCursorSkip(&cursor, index * setPointBytes(reader) + cgmPointBytes(reader->precisions));
    return cgmReadEnum(&cursor);
}

int32_t drawContours(CgmReader* reader, const PointBuffer& outline, int32_t pen)
{
    int32_t start = 0;
    for (int32_t k = 0; k < outline.contours; ++k) {
        const int32_t end = outline.contourEnds[k];
        const int32_t result = addPolylineClipped(reader, outline.points + start, end - start, true, pen);
        if (result != FLT_SUCCESS)
            return result;
        start = end;
    }
    return FLT_SUCCESS;
}

// The points of a POLYGON SET into the outline, a contour ending at each
// closing flag and at the last point.
int32_t collectPolygonSet(CgmReader* reader, int32_t points)
{
    PointBuffer* outline = &reader->outline;
    pointBufferClear(outline);
    CgmCursor cursor = parameters(reader);
    for (int32_t i = 0; i < points; ++i) {
        int32_t result = pointBufferAppend(outline, geoPointOf(cgmReadPoint(&cursor)));
        const int32_t flag = cgmReadEnum(&cursor);
        if (result == FLT_SUCCESS && (flag == CLOSE_INVISIBLE || flag == CLOSE_VISIBLE))
            result = pointBufferEndContour(outline);
        if (result != FLT_SUCCESS)
            return result;
    }
    return pointBufferEndContour(outline);
}

// The edges of a POLYGON SET whose flags make them visible, with the edge pen.
int32_t drawFlaggedEdges(CgmReader* reader, int32_t pen)
{
    const PointBuffer& outline = reader->outline;
    int32_t start = 0;
    for (int32_t k = 0; k < outline.contours; ++k) {
        const int32_t end = outline.contourEnds[k];
        for (int32_t i = start; i < end; ++i) {
            const int32_t flag = edgeFlag(reader, i);
            if (flag != EDGE_VISIBLE && flag != CLOSE_VISIBLE)
                continue;
            const GeoPoint& to = outline.points[i + 1 < end ? i + 1 : start];
            const int32_t result = addLineClipped(reader, outline.points[i], to, pen);
            if (result != FLT_SUCCESS)
                return result;
        }
        start = end;
    }
    return FLT_SUCCESS;
}

}  // namespace

AreaFill areaFillOf(const CgmReader* reader)
{
    switch (reader->interiorStyle) {
        case STYLE_SOLID:
        case STYLE_PATTERN:
        case STYLE_HATCH:
            return AreaFill::Filled;
        case STYLE_EMPTY:
            return AreaFill::Empty;
        case STYLE_HOLLOW:
        default:
            return AreaFill::Hollow;
    }
}

int32_t boundaryPen(CgmReader* reader, int32_t* pen)
{
    if (areaFillOf(reader) == AreaFill::Hollow || reader->edgesGiven == 0) {
        const int32_t result = ensurePen(reader);
        *pen = reader->penIndex;
        return result;
    }
    if (!edgeVisible(reader)) {
        *pen = -1;
        return FLT_SUCCESS;
    }
    return ensureEdgePen(reader, pen);
}

int32_t shapePen(CgmReader* reader, int32_t* pen)
{
    const int32_t result = boundaryPen(reader, pen);
    if (result != FLT_SUCCESS || *pen >= 0)
        return result;
    const int32_t none = ensureNullPen(reader);
    *pen = reader->nullPenIndex;
    return none;
}

int32_t drawClosedArea(CgmReader* reader, const PointBuffer& contours)
{
    if (inFigure(reader))
        return figureAddClosed(reader, contours);
    if (areaFillOf(reader) == AreaFill::Filled) {
        const int32_t result = fillContours(reader, contours);
        if (result != FLT_SUCCESS)
            return result;
    }
    int32_t pen = -1;
    const int32_t result = boundaryPen(reader, &pen);
    if (result != FLT_SUCCESS || pen < 0)
        return result;
    return drawContours(reader, contours, pen);
}

int32_t readPolygon(CgmReader* reader)
{
    if (areaFillOf(reader) == AreaFill::Hollow && !inFigure(reader))
        return readPolyline(reader, false, true);
    const int32_t points = reader->stream.length / cgmPointBytes(reader->precisions);
    if (points < 2)
        return failWith(reader, CgmFault::FewerThanTwoPoints);
    PointBuffer* outline = &reader->outline;
    pointBufferClear(outline);
    CgmCursor cursor = parameters(reader);
    for (int32_t i = 0; i < points; ++i) {
        const int32_t result = pointBufferAppend(outline, geoPointOf(cgmReadPoint(&cursor)));
        if (result != FLT_SUCCESS)
            return result;
    }
    const int32_t result = pointBufferEndContour(outline);
    if (result != FLT_SUCCESS || points < 2)
        return result;
    return drawClosedArea(reader, *outline);
}

int32_t readPolygonSet(CgmReader* reader)
{
    const int32_t points = reader->stream.length / setPointBytes(reader);
    if (points < 2)
        return failWith(reader, CgmFault::FewerThanTwoPoints);
    int32_t result = collectPolygonSet(reader, points);
    if (result != FLT_SUCCESS || points < 2)
        return result;
    const AreaFill fill = areaFillOf(reader);
    if (fill == AreaFill::Hollow || inFigure(reader))
        return drawClosedArea(reader, reader->outline);  // the whole boundary, flags or not
    if (fill == AreaFill::Filled) {
        result = fillContours(reader, reader->outline);
        if (result != FLT_SUCCESS)
            return result;
    }
    int32_t pen = -1;
    result = boundaryPen(reader, &pen);
    if (result != FLT_SUCCESS || pen < 0)
        return result;
    return drawFlaggedEdges(reader, pen);
}
