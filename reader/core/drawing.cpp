#include "reader/core/drawing.h"

#include "reader/core/handlers.h"

namespace {

constexpr int32_t STYLE_HOLLOW = 0, STYLE_SOLID = 1, STYLE_PATTERN = 2, STYLE_HATCH = 3, STYLE_EMPTY = 4;

}  // namespace

AreaFill areaFillOf(const CgmReader* reader)
{
    switch (reader->fill.interiorStyle) {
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

const CgmLook& currentLook(CgmReader* reader)
{
    CgmLook& look = reader->look;
    look.fill = areaFillOf(reader);
    look.edge =
        CgmEdgeLook{penStyleOf(reader->fill.edgeType), edgePenWidth(reader),    reader->colours.edgeColour,
                    reader->fill.edgeVisible,          reader->fill.edgesGiven, CgmStroke{}};
    look.markerColour = reader->colours.markerColour;
    if (reader->strokes.given)
        applyStrokes(reader, &look);
    return look;
}

bool shapeInvisible(const CgmLook& look)
{
    const bool boundaryDrawn = look.fill == AreaFill::Hollow || !look.edge.given || look.edge.visible;
    return !boundaryDrawn && look.brush.brush.style == BRUSH_HOLLOW;
}
