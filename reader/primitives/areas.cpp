// POLYGON and POLYGON SET: closed areas handed to the output. The interior
// style decides whether a closed outline is filled, and with which pen its
// boundary is drawn (the output applies the rule; areaFillOf in
// reader/core/drawing.h reads the style):
//
//   hollow (and styles the reader does not fill): not filled; the boundary is
//          drawn with the line pen in the fill colour (ISO 8632-1), in the
//          line colour until the file gives a fill colour;
//   solid, hatch, pattern (as solid in the fill colour): the interior as
//          pieces of the current brush drawn with the invisible pen; the
//          boundary with the edge pen when EDGE VISIBILITY is on;
//   empty: not filled; the boundary with the edge pen when edges are visible.
//
// Until a file gives an edge attribute (EDGE TYPE, WIDTH, COLOUR or
// VISIBILITY), every boundary is drawn with the line pen, as RECTANGLE,
// CIRCLE, ELLIPSE and POLYGON outlines always were: files that never speak of
// edges draw their outlines with the line attributes. A POLYGON SET draws only
// the edges its flags make visible, except when hollow (its whole boundary) or
// inside a figure.
#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t FLAG_BYTES = 2;  // a POLYGON SET point's edge-out flag, an enumeration

// POLYGON SET edge-out flags: 1 and 3 draw the edge leaving a point, 2 and 3
// close the contour there; 0 is an invisible edge that goes on.
constexpr int32_t EDGE_VISIBLE = 1, CLOSE_INVISIBLE = 2, CLOSE_VISIBLE = 3;

GeoPoint geoPointOf(const CgmPoint& point)
{
    return {point.x, point.y};
}

int32_t setPointBytes(const CgmReader* reader)
{
    return cgmPointBytes(reader->declared.precisions) + FLAG_BYTES;
}

// Whether the edge leaving point `index` of the current POLYGON SET is visible.
bool edgeFlagVisible(const void* context, int32_t index)
{
    const auto* reader = static_cast<const CgmReader*>(context);
    CgmCursor cursor = parameters(reader);
    cgmCursorSkip(&cursor, index * setPointBytes(reader) + cgmPointBytes(reader->declared.precisions));
    const int32_t flag = cgmReadEnum(&cursor);
    return flag == EDGE_VISIBLE || flag == CLOSE_VISIBLE;
}

// The points of a POLYGON SET into the scratch outline, a contour ending at
// each closing flag and at the last point.
int32_t collectPolygonSet(CgmReader* reader, int32_t points)
{
    PointBuffer* outline = &reader->scratch;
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

}  // namespace

int32_t readPolygon(CgmReader* reader)
{
    const CgmLook& look = currentLook(reader);
    const int32_t prepared = prepareFor(reader, look, CgmPrimitive::Polygon);
    if (prepared != FLT_SUCCESS)
        return prepared;
    const int32_t points = reader->stream.length / cgmPointBytes(reader->declared.precisions);
    if (points < 2)
        return failWith(reader, CgmFault::FewerThanTwoPoints);
    return drawPolygon(reader, look,
                       CgmPointRun{nullptr, reader->stream.params, reader->declared.precisions.vdc, points});
}

int32_t readPolygonSet(CgmReader* reader)
{
    const int32_t points = reader->stream.length / setPointBytes(reader);
    if (points < 2)
        return failWith(reader, CgmFault::FewerThanTwoPoints);
    const int32_t result = collectPolygonSet(reader, points);
    if (result != FLT_SUCCESS)
        return result;
    const CgmEdgeFlags flags = {edgeFlagVisible, reader};
    return drawArea(reader, reader->scratch, &flags);
}
