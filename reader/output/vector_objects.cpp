/*
 * Supplies the pens, brushes and scaled items behind what is added to a vector handle. The kernel
 * objects struct is the shared state: it holds the handle, the scale `units` and, for each kind of
 * pen or brush, the index last added, so that an unchanged look reuses its item. It has to be
 * reset before anything else, since the reset stores the handle and marks the indices as empty. A
 * drawing call first obtains its pen and brush indices here, then passes its item through one of
 * the InUnits functions, which scale a copy and hand it to the kernel.
 */
#include "reader/output/vector_objects.h"

#include <cmath>
#include <limits>

#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"

namespace {

// Negative because 0 is a usable index: the checks here take any index of 0 or more as an added
// item.
constexpr int32_t NO_ITEM = -1;

// The edge attributes as a pen: EDGE TYPE, EDGE WIDTH, EDGE COLOUR.
PenDescriptor edgePenOf(const CgmKernelObjects* objects, const CgmEdgeLook& edge)
{
    const int32_t width = penWidthInUnits(objects, edge.width, edge.exactWidth);
    return PenDescriptor{sizeof(PenDescriptor), 1, {edge.style, width, 1, edge.colour}};
}

// The exact comparison is sound because the reset stores exactly 1.0; any other value, however
// close, takes the scaling path.
bool inVdc(const CgmKernelObjects* objects)
{
    return objects->units == 1.0;
}

// Held to the float range: a coordinate near its end may not overflow in finer units.
float inUnits(const CgmKernelObjects* objects, float value)
{
    // The product is formed in double, so it can pass the float limit without overflowing: 3e38 at
    // 10 units gives 3e39, which is held to about 3.4e38. Converting it unheld would be undefined.
    constexpr double LARGEST = std::numeric_limits<float>::max();
    const double scaled = value * objects->units;
    return static_cast<float>(scaled > LARGEST ? LARGEST : scaled < -LARGEST ? -LARGEST : scaled);
}

VectorPoint pointInUnits(const CgmKernelObjects* objects, VectorPoint point)
{
    point.x = inUnits(objects, point.x);
    point.y = inUnits(objects, point.y);
    return point;
}

// The size takes part so that a cleared descriptor, whose size is 0, differs from one built here.
bool samePen(const PenDescriptor& a, const PenDescriptor& b)
{
    return a.size == b.size && a.pen.style == b.pen.style && a.pen.width == b.pen.width &&
           a.pen.widthY == b.pen.widthY && a.pen.colour == b.pen.colour;
}

// Adds `wanted` where it differs from the `kept` pen last added at `index`.
int32_t ensureKeptPen(CgmKernelObjects* objects, const PenDescriptor& wanted, PenDescriptor* kept,
                      int32_t* index, int32_t* pen)
{
    // A failed add leaves a negative index, so the next call tries again even though `kept`
    // already equals `wanted`. Only the last pen is remembered: looks that alternate between two
    // pens add one at each change.
    if (*index < 0 || !samePen(wanted, *kept)) {
        *index = vkAddPen(objects->vector, &wanted);
        *kept = wanted;
    }
    *pen = *index;
    return *index >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

// Adds the edge pen when the edge attributes differ from the last one added.
int32_t ensureEdgePen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen)
{
    // The comparison is made on the finished pen, after its width is scaled, so a change of units
    // that alters the width also brings a new pen.
    return ensureKeptPen(objects, edgePenOf(objects, look.edge), &objects->edgePen, &objects->edgeIndex, pen);
}

// A hollow interior's boundary: the line pen in the fill colour.
int32_t ensureHollowPen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen)
{
    // Starts from a copy of the line pen, so the boundary keeps the line's style; only width and
    // colour are replaced.
    PenDescriptor hollow = look.pen;
    hollow.pen.width = penWidthInUnits(objects, look.pen.pen.width, look.lineWidth);
    hollow.pen.colour = look.hollowColour;
    return ensureKeptPen(objects, hollow, &objects->hollowPen, &objects->hollowIndex, pen);
}

// The three items stand for one colour together; if one is absent or the colour differs, the whole
// set counts as not ready.
bool markerItemsReady(const CgmMarkerItems& items, PackedRgb colour)
{
    return items.pen != NO_ITEM && items.disc != NO_ITEM && items.ring != NO_ITEM && items.colour == colour;
}

void resetFont(FontDescriptor* font)
{
    *font = FontDescriptor{};
    font->size = sizeof(FontDescriptor);
    font->one = 1;
    lstrcpyA(font->font.faceName, "Arial");
}

}  // namespace

// Clears everything first, then sets the indices to NO_ITEM, because the zeros left by clearing
// would pass for valid indices. It forgets the indices without removing anything from the vector.
void resetKernelObjects(CgmKernelObjects* objects, VectorHandle* vector)
{
    *objects = CgmKernelObjects{};
    objects->vector = vector;
    objects->units = 1.0;
    objects->penIndex = NO_ITEM;
    objects->brushIndex = NO_ITEM;
    objects->edgePen = PenDescriptor{};  // matches no edge: the first one is added
    objects->edgeIndex = NO_ITEM;
    objects->hollowIndex = NO_ITEM;
    objects->nullPenIndex = NO_ITEM;
    objects->markerItems = {0, NO_ITEM, NO_ITEM, NO_ITEM};
    resetFont(&objects->font);
    objects->fontIndex = NO_ITEM;
    objects->backingBrush = NO_ITEM;
    objects->backingPenIndex = NO_ITEM;
}

// Adds a pen on every call, without comparing it with the last. `penChanges` is copied from the
// look only after success, so a failed add is not recorded as up to date.
int32_t addLinePen(CgmKernelObjects* objects, const CgmLook& look)
{
    PenDescriptor pen = look.pen;
    pen.pen.width = penWidthInUnits(objects, look.pen.pen.width, look.lineWidth);
    objects->penIndex = vkAddPen(objects->vector, &pen);
    if (objects->penIndex < 0)
        return FLT_ERR_NOMEM;
    objects->penAdded = true;
    objects->penChanges = look.penChanges;
    return FLT_SUCCESS;
}

// Returns nothing: a failure shows as a negative `brushIndex`, which the caller has to check.
// `brushChanges` then keeps its earlier value.
void ensureBrush(CgmKernelObjects* objects, const CgmLook& look)
{
    if (!brushOutdated(objects, look))
        return;
    objects->brushIndex = vkAddBrush(objects->vector, &look.brush);
    if (objects->brushIndex >= 0) {
        objects->brushAdded = true;
        objects->brushChanges = look.brushChanges;
    }
}

int32_t ensurePenAndBrush(CgmKernelObjects* objects, const CgmLook& look)
{
    const int32_t pen = ensurePen(objects, look);
    ensureBrush(objects, look);  // tried even when the pen could not be added
    if (pen != FLT_SUCCESS)
        return pen;
    // Reached only with a good pen, so a pen failure is reported ahead of a brush failure.
    return objects->brushIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

// This pen depends on neither look nor units, so one serves until the next reset.
int32_t ensureNullPen(CgmKernelObjects* objects)
{
    if (objects->nullPenIndex >= 0)
        return FLT_SUCCESS;
    const PenDescriptor pen = {sizeof(PenDescriptor), 1, {PEN_NULL, 1, 1, 0}};
    objects->nullPenIndex = vkAddPen(objects->vector, &pen);
    return objects->nullPenIndex >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

// Returns the index itself, negative on failure, rather than a result code. A failed add is
// retried on the next call even for the same colour.
int32_t ensureBackingBrush(CgmKernelObjects* objects, PackedRgb colour)
{
    if (objects->backingBrush >= 0 && objects->backingColour == colour)
        return objects->backingBrush;
    const BrushDescriptor brush = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    objects->backingBrush = vkAddBrush(objects->vector, &brush);
    objects->backingColour = colour;
    return objects->backingBrush;
}

// The width is used as given, with no scaling here. Like the backing brush, it returns an index,
// or a negative value on failure.
int32_t ensureBackingPen(CgmKernelObjects* objects, PackedRgb colour, int32_t width)
{
    const PenDescriptor pen = {sizeof(PenDescriptor), 1, {PEN_SOLID, width, 1, colour}};
    if (objects->backingPenIndex < 0 || !samePen(pen, objects->backingPen)) {
        objects->backingPenIndex = vkAddPen(objects->vector, &pen);
        objects->backingPen = pen;
    }
    return objects->backingPenIndex;
}

int32_t ensureMarkerItems(CgmKernelObjects* objects, PackedRgb colour)
{
    CgmMarkerItems& items = objects->markerItems;
    if (markerItemsReady(items, colour))
        return FLT_SUCCESS;
    const PenDescriptor pen = {sizeof(PenDescriptor), 1, {PEN_SOLID, 0, 0, colour}};
    const BrushDescriptor disc = {sizeof(BrushDescriptor), 1, {BRUSH_SOLID, colour, HATCH_HORIZONTAL}};
    const BrushDescriptor ring = {sizeof(BrushDescriptor), 1, {BRUSH_HOLLOW, colour, HATCH_HORIZONTAL}};
    // All three adds are attempted even if an earlier one fails, and a change of colour replaces
    // the whole set.
    items = {colour, vkAddPen(objects->vector, &pen), vkAddBrush(objects->vector, &disc),
             vkAddBrush(objects->vector, &ring)};
    return items.pen >= 0 && items.disc >= 0 && items.ring >= 0 ? FLT_SUCCESS : FLT_ERR_NOMEM;
}

// Edges show only when given and visible. A hollow area without them still gets a boundary, in the
// hollow colour, even where edges were given but made invisible; for other fills that same case
// yields None. The line pen stands in for the hollow pen when their colours agree, which saves an
// item.
CgmBoundaryPen boundaryPenOf(const CgmLook& look)
{
    const bool edgesShow = look.edge.given && look.edge.visible;
    if (look.fill == AreaFill::Hollow && !edgesShow)
        return look.hollowColour == look.pen.pen.colour ? CgmBoundaryPen::Line : CgmBoundaryPen::Hollow;
    if (!look.edge.given)
        return CgmBoundaryPen::Line;
    return edgesShow ? CgmBoundaryPen::Edge : CgmBoundaryPen::None;
}

// Success does not imply a pen: for None it returns FLT_SUCCESS with `*pen` at NO_ITEM, so callers
// have to test both.
int32_t boundaryPen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen)
{
    switch (boundaryPenOf(look)) {
        case CgmBoundaryPen::Line: {
            const int32_t result = ensurePen(objects, look);
            *pen = objects->penIndex;
            return result;
        }
        case CgmBoundaryPen::Hollow:
            return ensureHollowPen(objects, look, pen);
        case CgmBoundaryPen::Edge:
            return ensureEdgePen(objects, look, pen);
        case CgmBoundaryPen::None:
            break;
    }
    *pen = NO_ITEM;
    return FLT_SUCCESS;
}

int32_t shapePen(CgmKernelObjects* objects, const CgmLook& look, int32_t* pen)
{
    const int32_t result = boundaryPen(objects, look, pen);
    // Passes on a failure or a real pen unchanged. What remains is success without a pen, where
    // the invisible pen is substituted so that the shape has a valid index.
    if (result != FLT_SUCCESS || *pen >= 0)
        return result;
    const int32_t none = ensureNullPen(objects);
    *pen = objects->nullPenIndex;
    return none;
}

int32_t addLineInUnits(const CgmKernelObjects* objects, const LineObject& line)
{
    if (inVdc(objects))
        return vkAddLine(objects->vector, &line);
    // The caller's line stays untouched; fields other than the two end points, such as its pen
    // index, go over unscaled.
    LineObject scaled = line;
    scaled.a = pointInUnits(objects, line.a);
    scaled.b = pointInUnits(objects, line.b);
    return vkAddLine(objects->vector, &scaled);
}

int32_t addPolygonInUnits(const CgmKernelObjects* objects, const PolygonObject& polygon)
{
    if (inVdc(objects))
        return vkAddPolygon(objects->vector, &polygon);
    PolygonObject scaled = polygon;
    for (VectorPoint& corner : scaled.corners)
        corner = pointInUnits(objects, corner);
    return vkAddPolygon(objects->vector, &scaled);
}

int32_t addEllipseInUnits(const CgmKernelObjects* objects, const EllipseObject& ellipse)
{
    if (inVdc(objects))
        return vkAddEllipse(objects->vector, &ellipse);
    // Centre, radii and the start and end points all take the same factor, so an arc keeps its
    // shape and its ends stay in place on the curve.
    EllipseObject scaled = ellipse;
    scaled.centre = pointInUnits(objects, ellipse.centre);
    scaled.start = pointInUnits(objects, ellipse.start);
    scaled.end = pointInUnits(objects, ellipse.end);
    scaled.radiusX = inUnits(objects, ellipse.radiusX);
    scaled.radiusY = inUnits(objects, ellipse.radiusY);
    return vkAddEllipse(objects->vector, &scaled);
}

int32_t addTextInUnits(const CgmKernelObjects* objects, const TextObject& text)
{
    if (inVdc(objects))
        return vkAddText(objects->vector, &text);
    TextObject scaled = text;
    scaled.position = pointInUnits(objects, text.position);
    scaled.width = inUnits(objects, text.width);
    scaled.height = inUnits(objects, text.height);
    return vkAddText(objects->vector, &scaled);
}

// Written straight into the handle. The extent needs the same scale as the items, or the two would
// disagree about where the drawing lies.
void setExtentInUnits(const CgmKernelObjects* objects, VectorPoint extentMin, VectorPoint extentMax)
{
    objects->vector->extentMin = pointInUnits(objects, extentMin);
    objects->vector->extentMax = pointInUnits(objects, extentMax);
}

// `whole` is used unscaled, and `exact` only in finer units, where its fraction counts: 0.26 at 10
// units gives 2.6, rounded to 3.
int32_t penWidthInUnits(const CgmKernelObjects* objects, int32_t whole, double exact)
{
    if (inVdc(objects))
        return whole;
    const double width = std::round(exact * objects->units);
    constexpr double WIDEST = 2147483647.0;
    // The negated test sends NaN to 0 along with negative widths. The upper bound is checked
    // before the cast, which would be undefined for a value beyond int32_t.
    return !(width >= 0.0) ? 0 : width >= WIDEST ? 2147483647 : static_cast<int32_t>(width);
}
