// POLYMARKER: a marker of the current MARKER TYPE, MARKER SIZE and MARKER
// COLOUR at each point (reader/geometry/marker_shapes.h), handed to the output.
//
// Markers are drawn with a thin pen (width 0: one device pixel) in the marker
// colour; a circle is hollow, a dot a disc filled in the marker colour, its
// radius half the nominal line width.
//
// Clipping: a marker whose point lies outside the clip rectangle is left out
// (ISO 8632-1); one inside has its strokes cut to the rectangle and its circle
// flattened into cut lines where it crosses an edge; a dot is drawn whole.
#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"
#include "reader/geometry/marker_shapes.h"

int32_t readPolymarker(CgmReader* reader)
{
    const int32_t pointBytes = cgmPointBytes(reader->declared.precisions);
    CgmCursor cursor = parameters(reader);
    if (!cgmCursorFits(cursor, pointBytes))
        return failWith(reader, CgmFault::NoMarkerPoint);
    int32_t result = prepareFor(reader, CgmPrimitive::Markers);
    if (result != FLT_SUCCESS)
        return result;
    const double size = resolveSize(reader, reader->sizes.markerSize, nominalMarkerSize(reader));
    const double dotRadius = nominalLineWidth(reader) / 2;
    while (result == FLT_SUCCESS && cgmCursorFits(cursor, pointBytes)) {
        const CgmPoint centre = cgmReadPoint(&cursor);
        result = drawMarker(reader, markerShape(reader->fill.markerType, centre.x, centre.y, size, dotRadius),
                            {centre.x, centre.y});
    }
    return result;
}
