// NON-UNIFORM B-SPLINE and NON-UNIFORM RATIONAL B-SPLINE: the spline checked,
// flattened (reader/geometry/splines.h) and handed to the output as a run of
// lines drawn with the line attributes.
#include <cstdint>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"
#include "reader/geometry/splines.h"
#include "reader/output/picture.h"

namespace {

// Turns a spline check's verdict into the fault the element is refused with. Both callers compare
// with Valid first, so a valid spline does not come here.
CgmFault faultOf(SplineCheck check)
{
    switch (check) {
        case SplineCheck::Order:
            return CgmFault::SplineOrder;
        case SplineCheck::FewPoints:
            return CgmFault::SplineFewPoints;
        case SplineCheck::TooLarge:
            return CgmFault::SplineTooLarge;
        case SplineCheck::NotFinite:
            return CgmFault::SplineNotFinite;
        case SplineCheck::KnotsDecrease:
            return CgmFault::SplineKnotsDecrease;
        case SplineCheck::WeightNotPositive:
            return CgmFault::SplineWeightNotPositive;
        case SplineCheck::EmptyRange:
            return CgmFault::SplineEmptyRange;
        default:
            return CgmFault::None;
    }
}

// The spline's arrays in one block of module memory.
struct SplineArrays {
    // The start of the block and the one pointer to free; the three below point into it.
    void* block;
    GeoPoint* controls;
    double* knots;
    double* weights;  // null for a non-rational spline
};

// Lays out points, then knots, then weights in one allocation, so a single rkFree releases them
// all. The caller owns the block on success; on failure there is nothing to free.
int32_t allocateArrays(int32_t order, int32_t count, bool rational, SplineArrays* arrays)
{
    // A spline has order + count knots. With order 4 and 6 points that is 10 doubles, or 16 with
    // the 6 weights. The sum is taken in 64 bits so that it cannot wrap before the size is known.
    const int64_t doubles = int64_t{order} + count + (rational ? count : 0);
    const int64_t bytes = int64_t{count} * int64_t{sizeof(GeoPoint)} + doubles * int64_t{sizeof(double)};
    arrays->block = rkAlloc(static_cast<uint32_t>(bytes));
    if (arrays->block == nullptr)
        return FLT_ERR_NOMEM;
    arrays->controls = static_cast<GeoPoint*>(arrays->block);
    arrays->knots = reinterpret_cast<double*>(arrays->controls + count);
    // Weights start right after the last knot: at knots + 10 for order 4 and 6 points.
    arrays->weights = rational ? arrays->knots + order + count : nullptr;
    return FLT_SUCCESS;
}

// Reads the parameters after the order and the count, which the element holds.
Spline readArrays(CgmCursor* cursor, int32_t order, int32_t count, const SplineArrays& arrays)
{
    for (int32_t i = 0; i < count; ++i) {
        const CgmPoint point = cgmReadPoint(cursor);
        arrays.controls[i] = {point.x, point.y};
    }
    for (int32_t i = 0; i < order + count; ++i)
        arrays.knots[i] = cgmReadReal(cursor);
    // The range's two ends lie between the knots and the weights in the element, so they must be
    // read here.
    const double start = cgmReadReal(cursor);
    const double end = cgmReadReal(cursor);
    // Null weights end the loop before anything is read.
    for (int32_t i = 0; arrays.weights != nullptr && i < count; ++i)
        arrays.weights[i] = cgmReadReal(cursor);
    return {order, count, arrays.controls, arrays.knots, arrays.weights, start, end};
}

// The spline's arrays stay the caller's. The flattened points go to the reader's scratch buffer,
// replacing what it held.
int32_t drawSpline(CgmReader* reader, const Spline& spline)
{
    const SplineCheck check = checkSpline(spline);
    if (check != SplineCheck::Valid)
        return failWith(reader, faultOf(check));
    PointBuffer* points = &reader->scratch;
    pointBufferClear(points);
    const int32_t result = appendSpline(spline, curveDetailOf(reader->picture, &reader->budget), points);
    if (result != FLT_SUCCESS)
        return result;
    return drawLines(reader, decodedRun(points->points, points->count), CgmRunJoin::Open);
}

}  // namespace

int64_t splineParameterBytes(const CgmPrecisions& precisions, int32_t order, int32_t count, bool rational)
{
    // The 2 stands for the start and end of the range: order 4 with 6 points makes 12 reals, or 18
    // when rational.
    const int64_t reals = int64_t{order} + count + 2 + (rational ? count : 0);
    return int64_t{count} * cgmPointBytes(precisions) + reals * cgmNumberBytes(precisions.real);
}

int32_t readSpline(CgmReader* reader, bool rational)
{
    const int32_t prepared = prepareFor(reader, CgmPrimitive::Lines);
    if (prepared != FLT_SUCCESS)
        return prepared;
    CgmCursor cursor = parameters(reader);
    const int32_t order = cgmReadInteger(&cursor);
    const int32_t count = cgmReadInteger(&cursor);
    if (cursor.overrun)
        return failWith(reader, CgmFault::SplineShort);
    // Order and count come straight from the file, so they are checked before any size is computed
    // from them.
    const SplineCheck shape = checkSplineShape(order, count);
    if (shape != SplineCheck::Valid)
        return failWith(reader, faultOf(shape));
    // Tested before allocating, because readArrays does not check for overrun itself. Surplus
    // bytes are accepted.
    if (cgmCursorRemaining(cursor) <
        splineParameterBytes(reader->declared.precisions, order, count, rational))
        return failWith(reader, CgmFault::SplineShort);
    SplineArrays arrays{};
    int32_t result = allocateArrays(order, count, rational, &arrays);
    if (result != FLT_SUCCESS)
        return result;
    result = drawSpline(reader, readArrays(&cursor, order, count, arrays));
    // Reached whether or not drawing succeeded. The spline points into this block, so it must not
    // be used afterwards.
    rkFree(arrays.block);
    return result;
}
