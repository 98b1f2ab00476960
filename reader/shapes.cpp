// Shape primitives: RECTANGLE as a four-corner polygon object; CIRCLE,
// CIRCULAR ARC CENTRE and ELLIPSE as ellipse objects. Each is drawn with the
// current pen and filled with the current brush.
#include <cmath>

#include "cgm/params.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/handlers.h"

namespace {

constexpr int32_t RECTANGLE_POINTS = 2;
constexpr int32_t CIRCLE_LENGTH = 6;
constexpr int32_t ARC_CENTRE_LENGTH = 14;
constexpr int32_t ELLIPSE_LENGTH = 12;
constexpr float SMALLEST_RADIUS = 0.001f;

int32_t wordAt(const CgmReader* reader, int32_t offset)
{
    return cgmParamWord(reader->stream, offset);
}

VectorPoint pointOf(int32_t x, int32_t y)
{
    VectorPoint point = {};
    point.x = static_cast<float>(x);
    point.y = static_cast<float>(y);
    return point;
}

// The point whose x and y are the words at `offset` and `offset + 2`.
VectorPoint pointAt(const CgmReader* reader, int32_t offset)
{
    return pointOf(wordAt(reader, offset), wordAt(reader, offset + 2));
}

// An ellipse record about the centre at parameter bytes 0-3, with the current
// pen and brush; the caller sets the figure and the radii.
EllipseObject ellipseTemplate(const CgmReader* reader)
{
    EllipseObject ellipse = {};
    ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    ellipse.centre = pointAt(reader, 0);
    ellipse.pen = reader->penIndex;
    ellipse.brush = reader->brushIndex;
    return ellipse;
}

// Adds the brush when it is dirty, keeping the kernel's index.
void ensureBrush(CgmReader* reader)
{
    if (!reader->brushDirty)
        return;
    reader->brushIndex = vkAddBrush(&reader->vector, &reader->brush);
    if (reader->brushIndex >= 0)
        reader->brushDirty = 0;
}

// The radii of an axis-aligned ellipse from one end point of each conjugate
// diameter: a point off the centre's vertical sets the x radius, a point on it
// the y radius. Slanted diameters leave a radius at 0.
void ellipseRadii(const CgmReader* reader, float* radiusX, float* radiusY)
{
    const int32_t centreX = wordAt(reader, 0);
    const int32_t centreY = wordAt(reader, 2);
    *radiusX = 0.0f;
    *radiusY = 0.0f;
    constexpr int32_t END_POINTS[] = {4, 8};
    for (int32_t offset : END_POINTS) {
        const int32_t x = wordAt(reader, offset);
        const int32_t y = wordAt(reader, offset + 2);
        if (x != centreX)
            *radiusX = static_cast<float>(std::abs(x - centreX));
        else
            *radiusY = static_cast<float>(std::abs(y - centreY));
    }
}

}  // namespace

int32_t ensurePenAndBrush(CgmReader* reader)
{
    const int32_t pen = ensurePen(reader);
    ensureBrush(reader);  // tried even when the pen could not be added
    if (pen != FLT_SUCCESS)
        return pen;
    return reader->brushIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

int32_t readRectangle(CgmReader* reader)
{
    if (reader->stream.length / 4 != RECTANGLE_POINTS)
        return FLT_ERR_FORMAT;
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    const int32_t x1 = wordAt(reader, 0), y1 = wordAt(reader, 2);
    const int32_t x2 = wordAt(reader, 4), y2 = wordAt(reader, 6);
    PolygonObject polygon = {};
    polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
    polygon.corners[0] = pointOf(x1, y1);
    polygon.corners[1] = pointOf(x2, y1);
    polygon.corners[2] = pointOf(x2, y2);
    polygon.corners[3] = pointOf(x1, y2);
    polygon.pen = reader->penIndex;
    polygon.brush = reader->brushIndex;
    return vkAddPolygon(&reader->vector, &polygon);
}

int32_t readCircle(CgmReader* reader)
{
    if (reader->stream.length != CIRCLE_LENGTH)
        return FLT_ERR_FORMAT;
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    EllipseObject ellipse = ellipseTemplate(reader);
    ellipse.fullFigure = 1;
    ellipse.radiusX = static_cast<float>(wordAt(reader, 4));
    ellipse.radiusY = ellipse.radiusX;
    return vkAddEllipse(&reader->vector, &ellipse);
}

int32_t readArc3Point(CgmReader*)
{
    return FLT_SUCCESS;
}

int32_t readArcCentre(CgmReader* reader)
{
    // Any other length, the 16 bytes of a closed arc among them, skips the element.
    if (reader->stream.length != ARC_CENTRE_LENGTH)
        return FLT_SUCCESS;
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    const int32_t centreX = wordAt(reader, 0), centreY = wordAt(reader, 2);
    EllipseObject ellipse = ellipseTemplate(reader);
    ellipse.start = pointOf(centreX + wordAt(reader, 4), centreY + wordAt(reader, 6));
    ellipse.end = pointOf(centreX + wordAt(reader, 8), centreY + wordAt(reader, 10));
    ellipse.fullFigure = 0;
    ellipse.radiusX = static_cast<float>(wordAt(reader, 12));
    ellipse.radiusY = ellipse.radiusX;
    return vkAddEllipse(&reader->vector, &ellipse);
}

int32_t readEllipse(CgmReader* reader)
{
    if (reader->stream.length != ELLIPSE_LENGTH)
        return FLT_ERR_FORMAT;
    const int32_t result = ensurePenAndBrush(reader);
    if (result != FLT_SUCCESS)
        return result;

    EllipseObject ellipse = ellipseTemplate(reader);
    ellipse.fullFigure = 1;
    ellipseRadii(reader, &ellipse.radiusX, &ellipse.radiusY);
    if (ellipse.radiusX < SMALLEST_RADIUS || ellipse.radiusY < SMALLEST_RADIUS)
        return FLT_SUCCESS;  // nothing to draw
    return vkAddEllipse(&reader->vector, &ellipse);
}
