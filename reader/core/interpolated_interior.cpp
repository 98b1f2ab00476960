// FILL REFERENCE POINT and INTERPOLATED INTERIOR: the gradient that
// INTERIOR STYLE interpolated (6) fills with.
//
// INTERPOLATED INTERIOR is a style (IX: 1 parallel, 2 elliptical, 3
// triangular), the reference geometry as offsets from FILL REFERENCE POINT
// (2 VDC parallel, 4 otherwise: the reader takes INTERIOR STYLE
// SPECIFICATION MODE as absolute), the number of stages m (I), m stage
// designators (R) and the colours (CO): m + 1, or 3 for triangular, whose
// m is 0. Parallel: the reference point and the point it is offset to are
// positions 0 and 1. Elliptical: the reference point is the centre and the
// offsets are two conjugate half-diameters of the reference ellipse, on
// which the position is 1. Colour 0 lies at position 0 and colour i at
// designator i. Triangular: the reference point and the two offset points are
// the corners of the three colours.
#include <cmath>

#include "host/results.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t MAX_STAGES = GRADIENT_MAX_COLOURS - 1;

int32_t referencePointsOf(GradientKind kind)
{
    return kind == GradientKind::Parallel ? 1 : 2;
}

int32_t coloursOf(GradientKind kind, int32_t stages)
{
    return kind == GradientKind::Triangular ? 3 : stages + 1;
}

bool finitePoint(GeoPoint p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// Whether the offsets span the plane (two of them) or a line (one).
bool referenceHasExtent(const Gradient& gradient)
{
    const GeoPoint& u = gradient.points[1];
    if (gradient.kind == GradientKind::Parallel)
        return u.x != 0 || u.y != 0;
    const GeoPoint& v = gradient.points[2];
    return u.x * v.y - u.y * v.x != 0;
}

// Reads the designators into positions 1 .. stages; false unless they rise from 0.
bool readDesignators(CgmCursor* cursor, int32_t stages, Gradient* gradient)
{
    gradient->positions[0] = 0;
    for (int32_t i = 1; i <= stages; ++i) {
        const double at = cgmReadReal(cursor);
        if (!std::isfinite(at) || at < gradient->positions[i - 1])
            return false;
        gradient->positions[i] = at;
    }
    return true;
}

}  // namespace

int32_t readFillReferencePoint(CgmReader* reader)
{
    if (!hasLength(reader, cgmPointBytes(reader->declared.precisions)))
        return failWith(reader, CgmFault::NotOnePoint);
    CgmCursor cursor = parameters(reader);
    const CgmPoint point = cgmReadPoint(&cursor);
    reader->fill.referencePoint = {point.x, point.y};
    return FLT_SUCCESS;
}

int32_t readInterpolatedInterior(CgmReader* reader)
{
    const CgmPrecisions& precisions = reader->declared.precisions;
    CgmCursor cursor = parameters(reader);
    const int32_t style = cgmReadIndex(&cursor);
    if (cursor.overrun)
        return failWith(reader, CgmFault::InterpolationLayout);
    if (style < 1 || style > 3)
        return failWith(reader, CgmFault::InterpolationStyle);
    Gradient gradient = {};
    gradient.kind = static_cast<GradientKind>(style);
    const int32_t offsets = referencePointsOf(gradient.kind);
    for (int32_t i = 1; i <= offsets; ++i) {
        const CgmPoint offset = cgmReadPoint(&cursor);
        gradient.points[i] = {offset.x, offset.y};
    }
    const int32_t stages = cgmReadInteger(&cursor);
    if (cursor.overrun)
        return failWith(reader, CgmFault::InterpolationLayout);
    if (stages < 0 || stages > MAX_STAGES || (gradient.kind == GradientKind::Triangular && stages != 0))
        return failWith(reader, CgmFault::InterpolationStages);
    gradient.count = coloursOf(gradient.kind, stages);
    const int64_t length =
        static_cast<int64_t>(cursor.offset) + static_cast<int64_t>(stages) * cgmNumberBytes(precisions.real) +
        static_cast<int64_t>(gradient.count) * cgmColourBytes(precisions, reader->declared.directColour);
    if (length != reader->stream.length)
        return failWith(reader, CgmFault::InterpolationLayout);
    if (!readDesignators(&cursor, stages, &gradient))
        return failWith(reader, CgmFault::StageDesignators);
    for (int32_t i = 0; i < gradient.count; ++i)
        readColourParameter(reader, &cursor, &gradient.colours[i]);
    if (!finitePoint(gradient.points[1]) || !finitePoint(gradient.points[2]) || !referenceHasExtent(gradient))
        return failWith(reader, CgmFault::FlatReferenceGeometry);
    reader->fill.gradient = gradient;
    reader->fill.gradientGiven = true;
    return FLT_SUCCESS;
}
