// How handlers hand what they draw to the reader's output (reader/output/output.h):
// the look of the moment and one call per primitive.
#pragma once

#include <cstdint>

#include "reader/core/reader.h"

// How the interior style has a closed area drawn (reader/primitives/areas.cpp).
AreaFill areaFillOf(const CgmReader* reader);

// The look primitives are drawn with now: the pen and brush the attributes
// keep, the interior's fill, the edge attributes and the marker colour.
const CgmLook& currentLook(CgmReader* reader);

// Whether a shape (RECTANGLE, CIRCLE, ELLIPSE) of this look shows nothing:
// an empty interior whose boundary is not drawn.
bool shapeInvisible(const CgmLook& look);

inline int32_t prepareFor(CgmReader* reader, CgmPrimitive primitive)
{
    return reader->output.ops->prepare(reader->output.target, currentLook(reader), primitive);
}

inline int32_t drawLines(CgmReader* reader, const CgmPointRun& run, CgmRunJoin join)
{
    return reader->output.ops->lines(reader->output.target, currentLook(reader), run, join);
}

inline int32_t drawArea(CgmReader* reader, const PointBuffer& contours, const CgmEdgeFlags* flags = nullptr)
{
    return reader->output.ops->area(reader->output.target, currentLook(reader), contours, flags);
}

inline int32_t drawPolygon(CgmReader* reader, const CgmPointRun& run)
{
    return reader->output.ops->polygon(reader->output.target, currentLook(reader), run);
}

inline int32_t drawRectangle(CgmReader* reader, GeoPoint first, GeoPoint second)
{
    return reader->output.ops->rectangle(reader->output.target, currentLook(reader), first, second);
}

inline int32_t drawConic(CgmReader* reader, const CgmConic& conic)
{
    return reader->output.ops->conic(reader->output.target, currentLook(reader), conic);
}

inline int32_t drawText(CgmReader* reader, const CgmTextRun& text)
{
    return reader->output.ops->text(reader->output.target, text);
}

inline int32_t drawCellImage(CgmReader* reader, const CgmCellImage& cells)
{
    return reader->output.ops->cells(reader->output.target, cells);
}

inline int32_t drawMarker(CgmReader* reader, const MarkerShape& shape, GeoPoint centre)
{
    return reader->output.ops->marker(reader->output.target, currentLook(reader), shape, centre);
}

// The picture's extent, background and clip, told to the output as they change.
inline void showExtent(CgmReader* reader)
{
    reader->output.ops->extent(reader->output.target, reader->picture.extentMin, reader->picture.extentMax);
}

inline void showBackground(CgmReader* reader)
{
    reader->output.ops->background(reader->output.target, reader->picture.background);
}

inline void showClip(CgmReader* reader)
{
    const CgmClipState& clip = reader->clip;
    reader->output.ops->clip(reader->output.target, CgmClip{clip.box, clip.rectangleSet && clip.indicator});
}
