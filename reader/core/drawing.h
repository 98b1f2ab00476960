// How handlers hand what they draw to the reader's output (reader/output/output.h):
// the look of the moment and one call per primitive.
#pragma once

#include <cstdint>

#include "reader/core/handlers.h"
#include "reader/core/reader.h"
#include "reader/output/discarding_output.h"

// How the interior style has a closed area drawn (reader/primitives/areas.cpp).
AreaFill areaFillOf(const CgmReader* reader);

// The look primitives are drawn with now: the pen and brush the attributes
// keep, the interior's fill, the edge attributes and the marker colour.
const CgmLook& currentLook(CgmReader* reader);

// Whether a shape (RECTANGLE, CIRCLE, ELLIPSE) of this look shows nothing:
// an empty interior whose boundary is not drawn.
bool shapeInvisible(const CgmLook& look);

// Where what is drawn goes: the reader's output, or nowhere while an
// application structure hides what it holds (reader/core/structures.cpp)
// and the output does not keep hidden structures.
inline const CgmOutput& drawingOutput(CgmReader* reader)
{
    if (!reader->sizes.unitsSettled)
        settleUnits(reader);
    // A protection region's or text path's definition is collected, hidden or not.
    const bool collecting = reader->protection.defining || reader->textPath.defining;
    const bool discarded = reader->structures.hidden && !collecting && !reader->output.keepsHidden;
    return discarded ? cgmDiscardingOutput() : reader->output;
}

// With `look`, the current look an element took once for its prepare and its drawing.
inline int32_t prepareFor(CgmReader* reader, const CgmLook& look, CgmPrimitive primitive)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->prepare(output.target, look, primitive);
}

inline int32_t prepareFor(CgmReader* reader, CgmPrimitive primitive)
{
    return prepareFor(reader, currentLook(reader), primitive);
}

inline int32_t drawLines(CgmReader* reader, const CgmLook& look, const CgmPointRun& run, CgmRunJoin join)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->lines(output.target, look, run, join);
}

inline int32_t drawLines(CgmReader* reader, const CgmPointRun& run, CgmRunJoin join)
{
    return drawLines(reader, currentLook(reader), run, join);
}

inline int32_t drawArea(CgmReader* reader, const PointBuffer& contours, const CgmEdgeFlags* flags = nullptr)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->area(output.target, currentLook(reader), contours, flags);
}

inline int32_t drawPolygon(CgmReader* reader, const CgmLook& look, const CgmPointRun& run)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->polygon(output.target, look, run);
}

inline int32_t drawRectangle(CgmReader* reader, GeoPoint first, GeoPoint second)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->rectangle(output.target, currentLook(reader), first, second);
}

inline int32_t drawConic(CgmReader* reader, const CgmConic& conic)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->conic(output.target, currentLook(reader), conic);
}

inline int32_t drawText(CgmReader* reader, const CgmTextRun& text)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->text(output.target, text);
}

inline int32_t drawCellImage(CgmReader* reader, const CgmCellImage& cells)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->cells(output.target, cells);
}

inline int32_t drawMarker(CgmReader* reader, const MarkerShape& shape, GeoPoint centre)
{
    const CgmOutput& output = drawingOutput(reader);
    return output.ops->marker(output.target, currentLook(reader), shape, centre);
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
