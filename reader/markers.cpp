// POLYMARKER: a marker of the current MARKER TYPE, MARKER SIZE and MARKER
// COLOUR at each point, built from line objects and one ellipse object
// (reader/marker_shapes.h).
//
// Markers are drawn with a thin pen (width 0: one device pixel) in the marker
// colour; a circle is hollow, a dot a disc filled in the marker colour, its
// radius half the nominal line width. The pen and the two brushes are added
// once for each marker colour in turn, not for every element.
//
// Clipping: a marker whose point lies outside the clip rectangle is left out
// (ISO 8632-1); one inside has its strokes cut to the rectangle and its circle
// flattened into cut lines where it crosses an edge; a dot is drawn whole.
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/handlers.h"
#include "reader/marker_shapes.h"
#include "reader/output.h"

namespace {

constexpr int32_t NO_ITEM = -1;

bool markerItemsReady(const CgmReader* reader)
{
    const CgmMarkerItems& items = reader->markerItems;
    return items.pen != NO_ITEM && items.disc != NO_ITEM && items.ring != NO_ITEM &&
           items.colour == reader->markerColour;
}

// Adds the marker pen and brushes for the current marker colour when the ones
// added last were for another colour. 1 or FLT_ERR_NOMEM.
int32_t ensureMarkerItems(CgmReader* reader)
{
    if (markerItemsReady(reader))
        return FLT_SUCCESS;
    CgmMarkerItems& items = reader->markerItems;
    const PackedRgb colour = reader->markerColour;
    const PenDescriptor pen = {sizeof(PenDescriptor), 1, {PEN_SOLID, 0, 0, colour}};
    const BrushDescriptor disc = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    const BrushDescriptor ring = {sizeof(BrushDescriptor), 1, {BRUSH_HOLLOW, colour, HATCH_HORIZONTAL}};
    items = {colour, vkAddPen(&reader->vector, &pen), vkAddBrush(&reader->vector, &disc),
             vkAddBrush(&reader->vector, &ring)};
    return items.pen >= 0 && items.disc >= 0 && items.ring >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

VectorPoint pointAt(double x, double y)
{
    VectorPoint point = {};
    point.x = static_cast<float>(x);
    point.y = static_cast<float>(y);
    return point;
}

// The circle of a marker, or its outline as lines cut to the clip rectangle
// where it crosses an edge of it.
int32_t addMarkerCircle(CgmReader* reader, const MarkerShape& shape, const CgmPoint& centre)
{
    const CgmMarkerItems& items = reader->markerItems;
    EllipseObject ellipse = {};
    ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    ellipse.centre = pointAt(centre.x, centre.y);
    ellipse.fullFigure = 1;
    ellipse.radiusX = ellipse.radiusY = static_cast<float>(shape.radius);
    ellipse.pen = items.pen;
    ellipse.brush = shape.round == MarkerRound::Disc ? items.disc : items.ring;
    const double r = shape.radius;
    const ClipBox bounds = {centre.x - r, centre.y - r, centre.x + r, centre.y + r};
    if (shape.round == MarkerRound::Disc || placeInClip(reader, bounds) == BoxPlace::Inside)
        return vkAddEllipse(&reader->vector, &ellipse);
    const ConicFrame frame = {{centre.x, centre.y}, {r, 0}, {0, r}};
    PointBuffer* outline = &reader->outline;
    pointBufferClear(outline);
    const int32_t result = appendConicArc(frame, 0, 2 * 3.14159265358979323846, curveDetail(reader), outline);
    if (result != FLT_SUCCESS)
        return result;
    return addPolylineClipped(reader, outline->points, outline->count, false, items.pen);
}

int32_t addMarker(CgmReader* reader, const MarkerShape& shape, const CgmPoint& centre)
{
    if (placeInClip(reader, ClipBox{centre.x, centre.y, centre.x, centre.y}) == BoxPlace::Outside)
        return FLT_SUCCESS;
    for (int32_t i = 0; i < shape.strokeCount; ++i) {
        const MarkerStroke& stroke = shape.strokes[i];
        const int32_t result = addLineClipped(reader, GeoPoint{stroke.x0, stroke.y0},
                                              GeoPoint{stroke.x1, stroke.y1}, reader->markerItems.pen);
        if (result != FLT_SUCCESS)
            return result;
    }
    return shape.round == MarkerRound::None ? FLT_SUCCESS : addMarkerCircle(reader, shape, centre);
}

}  // namespace

void resetMarkerItems(CgmReader* reader)
{
    reader->markerItems = {0, NO_ITEM, NO_ITEM, NO_ITEM};
}

int32_t readPolymarker(CgmReader* reader)
{
    const int32_t pointBytes = cgmPointBytes(reader->precisions);
    CgmCursor cursor = parameters(reader);
    if (!cgmCursorFits(cursor, pointBytes))
        return ignoreElement(reader, "no point: nothing is drawn");
    int32_t result = ensureMarkerItems(reader);
    if (result != FLT_SUCCESS)
        return result;
    const double size = resolveSize(reader, reader->markerSize, nominalMarkerSize(reader));
    const double dotRadius = nominalLineWidth(reader) / 2;
    while (result == FLT_SUCCESS && cgmCursorFits(cursor, pointBytes)) {
        const CgmPoint centre = cgmReadPoint(&cursor);
        result =
            addMarker(reader, markerShape(reader->markerType, centre.x, centre.y, size, dotRadius), centre);
    }
    return result;
}
