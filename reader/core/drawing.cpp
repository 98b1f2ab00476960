#include "reader/core/drawing.h"

#include "reader/core/handlers.h"

namespace {

constexpr int32_t STYLE_HOLLOW = 0, STYLE_SOLID = 1, STYLE_PATTERN = 2, STYLE_HATCH = 3, STYLE_EMPTY = 4,
                  STYLE_INTERPOLATED = 6;

// The gradient of INTERPOLATED INTERIOR placed at FILL REFERENCE POINT.
void placeGradient(const CgmFillState& fill, Gradient* gradient)
{
    *gradient = fill.gradient;
    const int32_t points = gradient->kind == GradientKind::Parallel ? 2 : 3;
    gradient->points[0] = fill.referencePoint;
    for (int32_t i = 1; i < points; ++i)
        gradient->points[i] = {fill.referencePoint.x + fill.gradient.points[i].x,
                               fill.referencePoint.y + fill.gradient.points[i].y};
}

AreaFill fillOfStyle(const CgmFillState& fill)
{
    switch (fill.interiorStyle) {
        case STYLE_SOLID:
        case STYLE_PATTERN:
        case STYLE_HATCH:
            return AreaFill::Filled;
        case STYLE_EMPTY:
            return AreaFill::Empty;
        case STYLE_INTERPOLATED:
            return fill.gradientGiven ? AreaFill::Graded : AreaFill::Filled;
        case STYLE_HOLLOW:
        default:
            return AreaFill::Hollow;
    }
}

}  // namespace

AreaFill areaFillOf(const CgmReader* reader)
{
    return fillOfStyle(reader->fill);
}

const CgmLook& currentLook(CgmReader* reader)
{
    CgmLook& look = reader->look;
    look.fill = fillOfStyle(reader->fill);
    if (look.fill == AreaFill::Graded)
        placeGradient(reader->fill, &look.gradient);
    // Field by field: the edge's stroke stays as the reset left it until
    // the file gives a stroke attribute, and is then kept by applyStrokes.
    // The edge pen is resolved once the file gives an edge attribute: until
    // then every boundary is drawn with the line pen.
    look.edge.given = reader->fill.edgesGiven;
    if (look.edge.given) {
        look.edge.style = penStyleOf(reader->fill.edgeType);
        look.edge.exactWidth = edgeWidthVdc(reader);
        look.edge.width = edgePenWidth(reader);
        look.edge.colour = reader->colours.edgeColour;
        look.edge.visible = reader->fill.edgeVisible;
    }
    look.markerColour = reader->colours.markerColour;
    if (reader->fill.opaque)
        look.backing = backingOf(reader);
    else
        look.backing.opaque = false;
    if (reader->strokes.given)
        applyStrokes(reader, &look);
    return look;
}

bool shapeInvisible(const CgmLook& look)
{
    const bool boundaryDrawn = look.fill == AreaFill::Hollow || !look.edge.given || look.edge.visible;
    return !boundaryDrawn && look.brush.brush.style == BRUSH_HOLLOW;
}
