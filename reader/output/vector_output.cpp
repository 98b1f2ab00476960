/*
 * Turns the reader's drawing calls into pens, brushes, fonts and items of the host's vector. The
 * operations are reached through one table, VECTOR_OPS, and share the CgmVectorOutput passed as
 * their target: its kernel objects, clip, open figure and scratch outline. `prepare` adds the pen
 * and brush a primitive needs, and addRectangle and addConic then read the brush index without
 * ensuring it, so it has to come before them. A shape goes out as one item where it can; clipping,
 * graded fills, opaque backing and strokes drawn here split it up. While a figure is open, closed
 * areas only add to its boundary, which endFigure draws as one area.
 */
#include "reader/output/vector_output.h"

#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/geometry/clipping.h"
#include "reader/output/picture.h"
#include "reader/output/vector_items.h"
#include "reader/output/vector_objects.h"
#include "reader/output/vector_strokes.h"
#include "reader/text/code_pages.h"
#include "reader/text/text_layout.h"

namespace {

constexpr double FULL_TURN = 2 * 3.14159265358979323846;

// The cast is unchecked: it holds because cgmVectorOutput pairs VECTOR_OPS with a CgmVectorOutput
// as target, so the table must not be used with a target of another type.
CgmVectorOutput* outputOf(void* target)
{
    return static_cast<CgmVectorOutput*>(target);
}

// Rectangles.

// A rectangle that crosses the clip rectangle: its fill as a clipped piece,
// its outline as clipped lines.
int32_t addClippedRectangle(CgmVectorOutput* out, const CgmLook& look, const PolygonObject& polygon)
{
    Quad quad;
    for (int32_t i = 0; i < 4; ++i)
        quad.corners[i] = {polygon.corners[i].x, polygon.corners[i].y};
    // The fill goes out under the invisible pen so that the sides the clip rectangle cuts into it
    // are not drawn as edges. A hollow brush has nothing to fill.
    if (look.brush.brush.style != BRUSH_HOLLOW) {
        int32_t result = ensureNullPen(&out->objects);
        if (result == FLT_SUCCESS)
            result = addPieceClipped(out, quad, out->objects.nullPenIndex, polygon.brush);
        if (result != FLT_SUCCESS)
            return result;
    }
    // The invisible pen's index stands for "no boundary": shapePen gives it where the boundary is
    // not drawn, and addStrokedRectangle puts it in so that the outline is not drawn twice.
    if (polygon.pen == out->objects.nullPenIndex)
        return FLT_SUCCESS;
    // Closed, so the side from the fourth corner back to the first is drawn too.
    return addPolylineClipped(out, quad.corners, 4, true, polygon.pen);
}

// A rectangle as its item, or clipped.
int32_t addRectangleItem(CgmVectorOutput* out, const CgmLook& look, const PolygonObject& polygon,
                         GeoPoint first, GeoPoint second)
{
    switch (placeInClip(out, boxBetween(first, second))) {
        case BoxPlace::Inside:
            return addPolygonInUnits(&out->objects, polygon);
        // Leaving a shape out is a success, not an error, so the caller goes on with the next
        // element.
        case BoxPlace::Outside:
            return FLT_SUCCESS;
        case BoxPlace::Crossing:
            break;
    }
    return addClippedRectangle(out, look, polygon);
}

// The rectangle's corners as the one contour of `out->outline`.
int32_t rectangleOutline(CgmVectorOutput* out, const PolygonObject& polygon)
{
    // This buffer is shared scratch: a later shape overwrites it, so an outline has to be used
    // before the next one is built.
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    int32_t result = FLT_SUCCESS;
    for (int32_t i = 0; i < 4 && result == FLT_SUCCESS; ++i)
        result = pointBufferAppend(outline, {polygon.corners[i].x, polygon.corners[i].y});
    return result == FLT_SUCCESS ? pointBufferEndContour(outline) : result;
}

int32_t addRectangleToFigure(CgmVectorOutput* out, const PolygonObject& polygon)
{
    // The polygon's pen and brush play no part here: the figure takes only the contour, and
    // endFigure draws it with the look it is given.
    const int32_t result = rectangleOutline(out, polygon);
    return result == FLT_SUCCESS ? figureAddClosed(out, out->outline) : result;
}

// A rectangle whose boundary the vector output strokes: its fill as the item
// with the invisible pen, then the boundary.
int32_t addStrokedRectangle(CgmVectorOutput* out, const CgmLook& look, PolygonObject polygon, GeoPoint first,
                            GeoPoint second)
{
    // Kept before the polygon's own pen becomes the invisible one, as the stroke at the end still
    // needs it.
    const int32_t pen = polygon.pen;
    int32_t result = ensureNullPen(&out->objects);
    polygon.pen = out->objects.nullPenIndex;
    // The fill is added before the boundary so that the stroke lies over it. With a hollow brush
    // and the invisible pen the item would show nothing, so it is skipped.
    if (result == FLT_SUCCESS && look.brush.brush.style != BRUSH_HOLLOW)
        result = addRectangleItem(out, look, polygon, first, second);
    if (result == FLT_SUCCESS)
        result = rectangleOutline(out, polygon);
    return result == FLT_SUCCESS ? addStrokedBoundary(out, look, out->outline, pen) : result;
}

// A graded rectangle: a closed area of graded pieces, not one item.
int32_t drawGradedRectangle(CgmVectorOutput* out, const CgmLook& look, const PolygonObject& polygon)
{
    const int32_t result = rectangleOutline(out, polygon);
    return result == FLT_SUCCESS ? drawClosedArea(out, look, out->outline, nullptr) : result;
}

// A whole ellipse's hatch backed, as its flattened outline.
int32_t backEllipse(CgmVectorOutput* out, const CgmLook& look, const ConicFrame& frame)
{
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    int32_t result = appendConicArc(frame, 0, FULL_TURN, curveDetailOf(out->picture, out->budget), outline);
    if (result == FLT_SUCCESS)
        result = pointBufferEndContour(outline);
    return result == FLT_SUCCESS ? backHatch(out, look, *outline) : result;
}

// Markers.

int32_t addMarkerCircle(CgmVectorOutput* out, const MarkerShape& shape, GeoPoint centre)
{
    // Read without a check, so ensureMarkerItems must have succeeded for this colour first, as
    // addMarker sees to.
    const CgmMarkerItems& items = out->objects.markerItems;
    EllipseObject ellipse = {};
    ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    ellipse.centre = vectorPointOf(centre);
    ellipse.fullFigure = 1;
    ellipse.radiusX = ellipse.radiusY = static_cast<float>(shape.radius);
    ellipse.pen = items.pen;
    ellipse.brush = shape.round == MarkerRound::Disc ? items.disc : items.ring;
    const double r = shape.radius;
    // The box is the centre plus and minus the radius: centre (10, 20) with radius 3 gives (7, 17)
    // to (13, 23). A ring stays one ellipse item only when this whole box is inside the clip.
    const ClipBox bounds = {centre.x - r, centre.y - r, centre.x + r, centre.y + r};
    if (shape.round == MarkerRound::Disc || placeInClip(out, bounds) == BoxPlace::Inside)
        return addEllipseInUnits(&out->objects, ellipse);
    // The two radius vectors are at right angles and equally long, which makes the conic a circle.
    const ConicFrame frame = {centre, {r, 0}, {0, r}};
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    const int32_t result =
        appendConicArc(frame, 0, FULL_TURN, curveDetailOf(out->picture, out->budget), outline);
    if (result != FLT_SUCCESS)
        return result;
    // Handed on as an open line, as an arc of a full turn already ends where it began.
    return addPolylineClipped(out, outline->points, outline->count, false, items.pen);
}

// Text.

// The font for `font` along `escapement`, `width` thousandths as wide as its
// face, for characters of `charset`: one the vector already holds, or a new
// one. A font of other than its face's width says so in its LOGFONTA as a
// width of `width` against a height of -1000 (the vector's drawing takes the
// ratio). -1 when none can be added.
int32_t fontFor(CgmVectorOutput* out, FontChoice font, int32_t escapement, int32_t width, uint8_t charset)
{
    constexpr int32_t BOLD_WEIGHT = 700, WIDTH_UNITS = 1000;
    CgmKernelObjects& objects = out->objects;
    // The face, bold, italic, angle, width and charset must all match, as each is written into the
    // descriptor. A hit also sets `fontIndex`, which addTextItem reads for its item.
    for (int32_t i = 0; i < objects.addedCount; ++i) {
        const AddedFont& added = objects.added[i];
        if (added.escapement == escapement && added.width == width && added.font.family == font.family &&
            added.font.bold == font.bold && added.font.italic == font.italic && added.charset == charset)
            return objects.fontIndex = added.index;
    }
    // The descriptor is kept between calls, so each field that can differ from one font to the
    // next is written every time, the zeros included; otherwise the last font's values would show
    // through.
    FontDescriptor& descriptor = objects.font;
    lstrcpyA(descriptor.font.faceName, cgmFaceName(font.family));
    descriptor.font.charSet = charset;
    descriptor.font.weight = font.bold ? BOLD_WEIGHT : 0;
    descriptor.font.italic = font.italic ? 1 : 0;
    descriptor.font.escapement = descriptor.font.orientation = escapement;
    const bool natural = width == WIDTH_UNITS;
    // A `width` of 800 gives height -1000 and width 800, a ratio of 0.8; a `width` of 1000 leaves
    // both at 0, the face's own proportions.
    descriptor.font.height = natural ? 0 : -WIDTH_UNITS;
    descriptor.font.width = natural ? 0 : width;
    objects.fontIndex = vkAddFont(out->objects.vector, &descriptor);
    // A font that could not be added is not remembered, so the next text that wants it tries
    // again.
    if (objects.fontIndex < 0)
        return -1;
    // Once all 16 slots are taken they are overwritten in turn, `nextReplaced` wrapping from 15 to
    // 0. Only the memory of the font goes: it is not removed from the vector, so items already
    // added keep a valid index, and a forgotten font wanted again is added a second time.
    int32_t slot = objects.addedCount;
    if (slot == MAX_ADDED_FONTS) {
        slot = objects.nextReplaced;
        objects.nextReplaced = (objects.nextReplaced + 1) % MAX_ADDED_FONTS;
    } else {
        ++objects.addedCount;
    }
    objects.added[slot] = AddedFont{font, escapement, width, charset, objects.fontIndex};
    return objects.fontIndex;
}

// Cells.

// The operations.

void setExtent(void* target, VectorPoint first, VectorPoint second)
{
    CgmVectorOutput* out = outputOf(target);
    // Kept as well as passed on, because refineUnits takes the span from the picture and sets the
    // extent again from these two points.
    out->picture.extentMin = first;
    out->picture.extentMax = second;
    setExtentInUnits(&out->objects, first, second);
}

// Finer units: the power of two that brings the picture's longer side to
// 2^15 units or more (widths to a 32768th of it), at most 2^24.
void refineUnits(void* target)
{
    constexpr double FINE_SPAN = 32768.0, MOST_UNITS = 16777216.0;
    CgmVectorOutput* out = outputOf(target);
    const double span = pictureSpan(out->picture);
    double units = 1.0;
    // A span of 1000 doubles up to 64 units (32 would give only 32000), and a span of 40000 stays
    // at 1. The second bound ends the loop for a zero span, which no doubling would raise.
    while (span * units < FINE_SPAN && units < MOST_UNITS)
        units *= 2.0;
    // Nothing already added is rescaled here, so this belongs after setExtent and before the first
    // pen or item; later additions are scaled by the new `units`.
    out->objects.units = units;
    setExtentInUnits(&out->objects, out->picture.extentMin, out->picture.extentMax);
}

void setBackground(void* target, PackedRgb colour)
{
    CgmVectorOutput* out = outputOf(target);
    // The colour is held twice, in the picture look and in the vector, and both must change
    // together.
    out->picture.background = out->objects.vector->background = colour;
}

void setClip(void* target, const CgmClip& clip)
{
    // The clip applies as items are added, so a change affects only what is drawn after it.
    outputOf(target)->clip = clip;
}

// Whether a polygon is drawn as its outline's lines with the line pen:
// hollow, outlined by the line pen itself, outside a figure.
bool hollowAsLines(const CgmVectorOutput* out, const CgmLook& look)
{
    // prepare and addPolygon both ask this, so that the pen added ahead is the one the polygon is
    // drawn with. An open figure rules it out because the polygon must then join the figure's
    // boundary instead of being drawn.
    return !out->figureOpen && look.fill == AreaFill::Hollow && boundaryPenOf(look) == CgmBoundaryPen::Line;
}

int32_t prepare(void* target, const CgmLook& look, CgmPrimitive primitive)
{
    CgmVectorOutput* out = outputOf(target);
    switch (primitive) {
        case CgmPrimitive::Lines:
            return ensurePen(&out->objects, look);
        case CgmPrimitive::Polygon:
            // A hollow polygon in the line colour is its outline in the line pen; any other adds
            // what it needs as it draws.
            return hollowAsLines(out, look) ? ensurePen(&out->objects, look) : FLT_SUCCESS;
        case CgmPrimitive::Shape: {
            int32_t pen = -1;
            // The brush has to be added here: addRectangle and addConic take `brushIndex` as it
            // stands. The pen shapePen finds is dropped, since those operations ask for it again;
            // the call only makes sure it exists and reports a failure early.
            const int32_t result = ensurePenAndBrush(&out->objects, look);
            return result != FLT_SUCCESS ? result : shapePen(&out->objects, look, &pen);
        }
        // An arc that is not a whole ellipse is drawn with the line pen itself, which addConic
        // reads from `penIndex`, so shapePen is not asked.
        case CgmPrimitive::Arc:
            return ensurePenAndBrush(&out->objects, look);
        case CgmPrimitive::Markers:
            return ensureMarkerItems(&out->objects, look.markerColour);
    }
    return FLT_SUCCESS;
}

int32_t addLines(void* target, const CgmLook& look, const CgmPointRun& run, CgmRunJoin join)
{
    CgmVectorOutput* out = outputOf(target);
    const int32_t result = ensurePen(&out->objects, look);
    if (result != FLT_SUCCESS)
        return result;
    int32_t backing = -1;
    const int32_t backed = dashBackingPen(out, look, false, &backing);
    if (backed != FLT_SUCCESS)
        return backed;
    // The solid line goes in first so that the dashes lie over it; an index still at -1 means
    // there is nothing to put behind.
    if (backing >= 0) {
        const int32_t drawn = addRunLines(out, run, join, backing);
        if (drawn != FLT_SUCCESS)
            return drawn;
    }
    if (strokeDrawnHere(out, look))
        return addStrokedLines(out, look, run, join);
    return addRunLines(out, run, join, out->objects.penIndex);
}

int32_t addArea(void* target, const CgmLook& look, const PointBuffer& contours, const CgmEdgeFlags* flags)
{
    CgmVectorOutput* out = outputOf(target);
    // In a figure nothing is drawn yet, so the look given here does not count; the one passed to
    // endFigure does.
    if (out->figureOpen)
        return figureAddClosed(out, contours);
    return drawClosedArea(out, look, contours, flags);
}

// A hollow polygon in the line colour outside a figure is its outline in the
// line pen, straight from the element's points; any other is a closed area.
int32_t addPolygon(void* target, const CgmLook& look, const CgmPointRun& run)
{
    CgmVectorOutput* out = outputOf(target);
    if (hollowAsLines(out, look) && run.points == nullptr)
        return addLines(target, look, run, CgmRunJoin::Closed);
    // The points are decoded into the scratch outline as one contour, and addArea then decides
    // between the open figure and drawing at once.
    PointBuffer* outline = &out->outline;
    pointBufferClear(outline);
    for (int32_t i = 0; i < run.count; ++i) {
        const int32_t result = pointBufferAppend(outline, decodedPoint(run, i));
        if (result != FLT_SUCCESS)
            return result;
    }
    const int32_t result = pointBufferEndContour(outline);
    return result != FLT_SUCCESS ? result : addArea(target, look, *outline, nullptr);
}

int32_t addRectangle(void* target, const CgmLook& look, GeoPoint first, GeoPoint second)
{
    CgmVectorOutput* out = outputOf(target);
    int32_t pen = -1;
    const int32_t result = shapePen(&out->objects, look, &pen);
    if (result != FLT_SUCCESS)
        return result;
    PolygonObject polygon = {};
    polygon.header = {sizeof(PolygonObject), OBJECT_POLYGON, 0, 0};
    // The corners run round the rectangle: (0, 0) and (4, 3) give (0, 0), (4, 0), (4, 3), (0, 3).
    // Outline and clipped lines join neighbours in this order, so swapping two corners would draw
    // the diagonals.
    polygon.corners[0] = vectorPointOf({first.x, first.y});
    polygon.corners[1] = vectorPointOf({second.x, first.y});
    polygon.corners[2] = vectorPointOf({second.x, second.y});
    polygon.corners[3] = vectorPointOf({first.x, second.y});
    polygon.pen = pen;
    polygon.brush = out->objects.brushIndex;
    // The figure is asked first, since inside one even a graded or backed rectangle is only
    // boundary. Graded comes next because its fill takes many pieces, which one item with one
    // brush cannot hold.
    if (out->figureOpen)
        return addRectangleToFigure(out, polygon);
    if (look.fill == AreaFill::Graded)
        return drawGradedRectangle(out, look, polygon);
    // The backing is added before the rectangle so that it lies behind the hatch and the dashes.
    // One outline serves both calls, so backHatch must leave `out->outline` as it found it.
    if (look.backing.opaque) {
        int32_t behind = rectangleOutline(out, polygon);
        if (behind == FLT_SUCCESS)
            behind = backHatch(out, look, out->outline);
        if (behind == FLT_SUCCESS && polygon.pen != out->objects.nullPenIndex)
            behind = backDashedBoundary(out, look, out->outline, nullptr);
        if (behind != FLT_SUCCESS)
            return behind;
    }
    if (polygon.pen != out->objects.nullPenIndex && boundaryStrokedHere(out, look))
        return addStrokedRectangle(out, look, polygon, first, second);
    return addRectangleItem(out, look, polygon, first, second);
}

int32_t addConic(void* target, const CgmLook& look, const CgmConic& conic)
{
    CgmVectorOutput* out = outputOf(target);
    EllipseObject ellipse = {};
    ellipse.header = {sizeof(EllipseObject), OBJECT_ELLIPSE, 0, 0};
    ellipse.centre = vectorPointOf(conic.centre);
    ellipse.fullFigure = conic.whole ? 1 : 0;
    ellipse.radiusX = conic.radiusX;
    ellipse.radiusY = conic.radiusY;
    // A whole ellipse leaves start and end at zero, as `fullFigure` says that they do not apply.
    if (!conic.whole) {
        ellipse.start = vectorPointOf(conic.start);
        ellipse.end = vectorPointOf(conic.end);
    }
    ellipse.pen = out->objects.penIndex;
    // A whole ellipse is a closed area, so its boundary pen, or the invisible one, replaces the
    // line pen set above.
    if (conic.whole) {
        const int32_t result = shapePen(&out->objects, look, &ellipse.pen);
        if (result != FLT_SUCCESS)
            return result;
    }
    ellipse.brush = out->objects.brushIndex;
    // Only a whole ellipse has its hatch backed here; an arc gets no more than the solid line
    // under its dashes. In an open figure nothing is drawn, so nothing is backed.
    if (look.backing.opaque && !out->figureOpen) {
        int32_t behind = conic.whole ? backEllipse(out, look, conic.frame) : FLT_SUCCESS;
        if (behind == FLT_SUCCESS)
            behind = backDashedEllipse(out, look, ellipse, conic.frame);
        if (behind != FLT_SUCCESS)
            return behind;
    }
    const bool flattened = conic.flattened || (conic.whole && look.fill == AreaFill::Graded);
    // A whole ellipse asks about its boundary, and only if that is visible; an arc asks about the
    // line. Stroking is tested before flattening, so addStrokedEllipse is told whether the curve
    // is to be flattened too.
    const bool stroked = conic.whole
                             ? ellipse.pen != out->objects.nullPenIndex && boundaryStrokedHere(out, look)
                             : strokeDrawnHere(out, look);
    if (stroked)
        return addStrokedEllipse(out, look, ellipse, conic.frame, flattened);
    if (flattened)
        return addFlattenedEllipse(out, look, ellipse, conic.frame);
    return addEllipseClipped(out, look, ellipse, conic.frame);
}

// The run's characters as their own bytes, `count` of them and a NUL, when
// all are ASCII; false (`bytes` then partly written) where one is not.
bool copyAscii(const uint32_t* characters, int32_t count, char* bytes)
{
    for (int32_t i = 0; i < count; ++i) {
        // A zero is refused along with the non-ASCII characters, as it would end the text early;
        // addText's slower way writes it as '?'. An empty run passes and becomes an empty string.
        if (characters[i] == 0 || characters[i] >= 0x80)
            return false;
        bytes[i] = static_cast<char>(characters[i]);
    }
    bytes[count] = '\0';
    return true;
}

// One text item of the 8-bit `characters` in `page` at `position`, `length`
// of them before their NUL.
int32_t addTextItem(CgmVectorOutput* out, const CgmTextRun& text, const char* characters, int32_t length,
                    CodePage page, GeoPoint position)
{
    if (placeInClip(out, {position.x, position.y, position.x, position.y}) != BoxPlace::Inside)
        return FLT_SUCCESS;  // a text is drawn whole where its position is inside the clip rectangle
    // Called for its effect as well: it leaves the font's index in `objects.fontIndex`, which the
    // item takes below.
    if (fontFor(out, text.font, text.escapement, text.stretch, cgmCharsetOf(page)) < 0)
        return FLT_ERR_NOMEM;
    TextObject object = {};
    object.header = {sizeof(TextObject), OBJECT_TEXT, 0, 0};
    object.position.x = static_cast<float>(position.x);
    object.position.y = static_cast<float>(position.y);
    object.colour = text.colour;
    object.font = out->objects.fontIndex;
    // The width is reckoned, not measured: one text height for each byte, so 5 bytes at height 20
    // give 100. A two-byte character counts twice.
    object.width = length == 0 ? 0.0f : static_cast<float>(length) * text.height;
    object.height = text.height;
    // The record refers to the caller's buffer, which addText overwrites for its next stretch, so
    // the characters must have been taken by the time addTextInUnits returns.
    storeAddress(object.text, characters);
    return addTextInUnits(&out->objects, object);
}

// The host's text items hold 8-bit characters of one code page: the run
// becomes one item for each stretch of characters in one page
// (reader/text/code_pages.h), each at its first character's place; a
// character no page holds is written as '?'.
int32_t addText(void* target, const CgmTextRun& text)
{
    CgmVectorOutput* out = outputOf(target);
    // Characters beyond the limit are dropped. The buffer below has room for two bytes for each
    // character that is kept, and the NUL.
    const int32_t count = text.count < MAX_LAID_CHARACTERS ? text.count : MAX_LAID_CHARACTERS;
    char bytes[2 * MAX_LAID_CHARACTERS + 1];
    if (copyAscii(text.characters, count, bytes))
        return addTextItem(out, text, bytes, count, CodePage::Cp1252, text.position);  // the bulk of texts
    CodePage pages[MAX_LAID_CHARACTERS];
    cgmChooseCodePages(text.characters, count, pages);
    int32_t first = 0;
    do {
        const CodePage page = count > 0 ? pages[first] : CodePage::Cp1252;
        int32_t end = first, length = 0;
        // Pages A A B B A make three items, starting at characters 0, 2 and 4. The character at
        // `first` always matches its own page, so each round moves on by at least one and the
        // outer loop ends.
        for (; end < count && pages[end] == page; ++end) {
            uint8_t encoded[2];
            int32_t size = cgmEncodeInCodePage(page, text.characters[end], encoded);
            // A character without a code, or one encoded as a single zero byte, becomes one '?',
            // so that no NUL cuts the stretch short.
            if (size == 0 || (size == 1 && encoded[0] == 0))
                encoded[0] = UNHELD_CHARACTER, size = 1;
            for (int32_t k = 0; k < size; ++k)
                bytes[length++] = static_cast<char>(encoded[k]);
        }
        bytes[length] = '\0';
        // The first stretch stands at the run's own position; a later one takes the place laid out
        // for its first character.
        const int32_t result = addTextItem(out, text, bytes, lstrlenA(bytes), page,
                                           count > 0 && first > 0 ? text.places[first] : text.position);
        if (result != FLT_SUCCESS)
            return result;
        first = end;
    } while (first < count);
    return FLT_SUCCESS;
}

int32_t addCells(void* target, const CgmCellImage& cells)
{
    CgmVectorOutput* out = outputOf(target);
    const int32_t result = ensureNullPen(&out->objects);
    if (result != FLT_SUCCESS)
        return result;
    // The brush record lasts for this one cell array: drawCellArray hands it to addSolidPiece
    // through the sink, so the sink must not be kept after the call.
    SolidBrushes brushes;
    resetSolidBrushes(&brushes, out);
    return drawCellArray(cells.bytes, cells.length, cells.listOffset, cells.format, cells.frame, cells.colour,
                         cells.context, cells.transparent, CellPieceSink{addSolidPiece, &brushes});
}

int32_t addMarker(void* target, const CgmLook& look, const MarkerShape& shape, GeoPoint centre)
{
    CgmVectorOutput* out = outputOf(target);
    // Only the marker's point decides whether it is left out. One just inside the clip's edge is
    // drawn, with its strokes cut at the edge. Asking first also saves adding pens and brushes for
    // a marker that will not appear.
    if (placeInClip(out, ClipBox{centre.x, centre.y, centre.x, centre.y}) == BoxPlace::Outside)
        return FLT_SUCCESS;
    const int32_t result = ensureMarkerItems(&out->objects, look.markerColour);
    if (result != FLT_SUCCESS)
        return result;
    for (int32_t i = 0; i < shape.strokeCount; ++i) {
        const MarkerStroke& stroke = shape.strokes[i];
        // The stroke ends are used as they stand, with no centre added, so the shape must come
        // with its strokes already placed.
        const int32_t added = addLineClipped(out, GeoPoint{stroke.x0, stroke.y0},
                                             GeoPoint{stroke.x1, stroke.y1}, out->objects.markerItems.pen);
        if (added != FLT_SUCCESS)
            return added;
    }
    return shape.round == MarkerRound::None ? FLT_SUCCESS : addMarkerCircle(out, shape, centre);
}

int32_t beginFigure(void* target)
{
    CgmVectorOutput* out = outputOf(target);
    // Whatever an earlier figure left is dropped. The hidden list holds point numbers of this
    // buffer, so the two must be emptied together.
    pointBufferClear(&out->figure);
    out->figureHidden.count = 0;
    out->connectPending = false;
    out->figureOpen = true;
    return FLT_SUCCESS;
}

int32_t newRegion(void* target)
{
    CgmVectorOutput* out = outputOf(target);
    return out->figureOpen ? figureEndRegion(out) : FLT_SUCCESS;
}

bool figureEdgeDrawn(const void* context, int32_t point)
{
    // `point` is the edge's starting point in the figure's buffer, the number under which gaps and
    // closing edges are listed as hidden.
    return !indexListHolds(static_cast<const CgmVectorOutput*>(context)->figureHidden, point);
}

// A figure whose every edge is drawn is drawn as any closed area; one with
// gaps or open regions draws only its edges.
int32_t endFigure(void* target, const CgmLook& look)
{
    CgmVectorOutput* out = outputOf(target);
    if (!out->figureOpen)
        return FLT_SUCCESS;
    // The last region has no newRegion after it, so it is ended here, while the figure still
    // counts as open.
    const int32_t result = figureEndRegion(out);
    // Cleared before drawing, so that the area is drawn and not taken as more of the boundary, and
    // cleared on failure too, so that later primitives are not caught in a dead figure.
    out->figureOpen = false;
    if (result != FLT_SUCCESS || out->figure.contours == 0)
        return result;
    const CgmEdgeFlags drawn = {figureEdgeDrawn, out};
    // With no hidden edge the flags are null, and the figure is drawn like any other area.
    return drawClosedArea(out, look, out->figure, out->figureHidden.count > 0 ? &drawn : nullptr);
}

int32_t connectEdge(void* target)
{
    CgmVectorOutput* out = outputOf(target);
    // Outside a figure there is nothing to connect, so the request is not kept for a later one.
    out->connectPending = out->figureOpen;
    return FLT_SUCCESS;
}

// The host's vector keeps no structures: their events change nothing.
int32_t beginStructure(void*, const CgmStructure&)
{
    return FLT_SUCCESS;
}

int32_t endStructure(void*)
{
    return FLT_SUCCESS;
}

int32_t defineRegion(void* target, int32_t index, const PointBuffer& contours)
{
    return defineVectorRegion(&outputOf(target)->regions, index, contours);
}

void useRegion(void* target, int32_t index, CgmRegionUse use)
{
    useVectorRegion(&outputOf(target)->regions, index, use);
}

// The entries are matched by position to the members of CgmOutputOps. beginFigure, newRegion,
// endStructure and connectEdge have the same signature, so exchanging two of them would still
// compile.
constexpr CgmOutputOps VECTOR_OPS = {
    setExtent,    setBackground,  setClip,      prepare,      addLines,  addArea,     addPolygon,
    addRectangle, addConic,       addText,      addCells,     addMarker, beginFigure, newRegion,
    endFigure,    beginStructure, endStructure, defineRegion, useRegion, refineUnits, connectEdge};

}  // namespace

void cgmVectorOutputReset(CgmVectorOutput* output, VectorHandle* vector, CgmWorkBudget* budget)
{
    constexpr PackedRgb WHITE = 0xFFFFFF;
    // Comes first, as the word and the background set after it would otherwise be overwritten.
    vkInit(vector);
    vector->readerWord = 1;
    vector->background = WHITE;
    resetKernelObjects(&output->objects, vector);
    output->budget = budget;
    output->picture = CgmPictureLook{{}, {}, WHITE};
    output->clip = CgmClip{};
    output->figureOpen = false;
    // The buffers are overwritten, not freed, so that a structure never used before can be reset.
    // One already in use must go through cgmVectorOutputRelease first, or its memory is lost.
    output->figure = EMPTY_POINT_BUFFER;
    output->figureHidden = EMPTY_INDEX_LIST;
    output->connectPending = false;
    output->outline = EMPTY_POINT_BUFFER;
    resetVectorRegions(&output->regions);
    output->strokeRun = EMPTY_POINT_BUFFER;
    output->strokeDash = EMPTY_POINT_BUFFER;
    output->dashWalk = CgmDashWalk{};
    output->strokeBrush = CgmStrokeBrush{0, -1};
}

void cgmVectorOutputRelease(CgmVectorOutput* output)
{
    // These are the members that own memory. A new buffer needs a line here and an empty value in
    // cgmVectorOutputReset, as freeing an unset one would work on stray pointers.
    pointBufferFree(&output->figure);
    indexListFree(&output->figureHidden);
    pointBufferFree(&output->outline);
    releaseVectorRegions(&output->regions);
    pointBufferFree(&output->strokeRun);
    pointBufferFree(&output->strokeDash);
}

CgmOutput cgmVectorOutput(CgmVectorOutput* output)
{
    // The result only points at `output`, which must outlive it and must have been reset before
    // the first operation is called.
    return CgmOutput{&VECTOR_OPS, output};
}
