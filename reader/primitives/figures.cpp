#include "reader/primitives/figures.h"

#include "host/results.h"
#include "reader/core/handlers.h"
#include "reader/primitives/areas.h"

namespace {

bool samePoint(const GeoPoint& a, const GeoPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

int32_t regionStart(const PointBuffer& buffer)
{
    return buffer.contours == 0 ? 0 : buffer.contourEnds[buffer.contours - 1];
}

}  // namespace

int32_t figureAddOpen(CgmReader* reader, const GeoPoint* points, int32_t count)
{
    PointBuffer* figure = &reader->figure;
    const bool continues = figure->count > regionStart(*figure);
    for (int32_t i = 0; i < count; ++i) {
        if (i == 0 && continues && samePoint(pointBufferLast(*figure), points[0]))
            continue;  // where the last primitive ended
        const int32_t result = pointBufferAppend(figure, points[i]);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

int32_t figureAddClosed(CgmReader* reader, const PointBuffer& contours)
{
    PointBuffer* figure = &reader->figure;
    int32_t result = pointBufferEndContour(figure);
    int32_t start = 0;
    for (int32_t k = 0; k < contours.contours && result == FLT_SUCCESS; ++k) {
        for (int32_t i = start; i < contours.contourEnds[k] && result == FLT_SUCCESS; ++i)
            result = pointBufferAppend(figure, contours.points[i]);
        if (result == FLT_SUCCESS)
            result = pointBufferEndContour(figure);
        start = contours.contourEnds[k];
    }
    return result;
}

int32_t readBeginFigure(CgmReader* reader)
{
    pointBufferClear(&reader->figure);
    reader->figureOpen = 1;
    return FLT_SUCCESS;
}

int32_t readNewRegion(CgmReader* reader)
{
    return inFigure(reader) ? pointBufferEndContour(&reader->figure) : FLT_SUCCESS;
}

int32_t readEndFigure(CgmReader* reader)
{
    if (!inFigure(reader))
        return FLT_SUCCESS;
    reader->figureOpen = 0;
    const int32_t result = pointBufferEndContour(&reader->figure);
    if (result != FLT_SUCCESS || reader->figure.contours == 0)
        return result;
    return drawClosedArea(reader, reader->figure);
}
