// The primitive emitters: a line item as a two-point POLYLINE; a polygon item
// as RECTANGLE or a four-point POLYGON when its brush fills, else as a closed
// five-point POLYLINE; an ellipse item as CIRCLE, ELLIPSE or CIRCULAR ARC
// CENTRE; a text item as TEXT after its changed text attributes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/results.h"
#include "host/vector_kernel.h"
#include "writer/emit.h"
#include "writer/writer.h"

namespace {

constexpr size_t SHORT_STRING_MAX = CGM_SHORT_STRING_MAX;
constexpr int16_t NOT_FINAL = 0, FINAL = 1;
constexpr double PI = 3.14159265358979323846;
constexpr double MIN_STRETCH = 0.01, MAX_STRETCH = 100.0;
constexpr int32_t RIGHT_ANGLE = 900;            // tenths of a degree
constexpr double ARC_DIRECTION_LENGTH = 10000;  // of an arc's direction scaled up, in VDC units

// Equal as 32-bit floats, where a comparison with not-a-number counts as equal.
bool sameFloat(float a, float b)
{
    return !(a < b || a > b);
}

int16_t finalFlag(bool final)
{
    return final ? FINAL : NOT_FINAL;
}

// A vector from the centre to an arc's start or end. It only gives a
// direction, so one that does not fit 16 bits is shortened, not wrapped.
VdcPoint arcVector(VdcPoint centre, VdcPoint point)
{
    int32_t dx = point.x - centre.x;
    int32_t dy = point.y - centre.y;
    while (dx < INT16_MIN || dx > INT16_MAX || dy < INT16_MIN || dy > INT16_MAX) {
        dx /= 2;
        dy /= 2;
    }
    return {static_cast<int16_t>(dx), static_cast<int16_t>(dy)};
}

// The direction from an arc's centre to its start or end: the difference of
// the two points in VDC, or, where they round to the same point, the
// difference in vector units scaled to ARC_DIRECTION_LENGTH. A direction of
// (0, 0) would make readers draw the whole circle.
VdcPoint arcDirection(const CgmWriter* writer, const VectorPoint* centre, VdcPoint vdcCentre,
                      const VectorPoint* point)
{
    const VdcPoint rounded = arcVector(vdcCentre, toVdcPoint(writer, point));
    const double dx = static_cast<double>(point->x) - centre->x;
    const double dy = static_cast<double>(point->y) - centre->y;
    const double longer = std::max(std::fabs(dx), std::fabs(dy));
    if (rounded.x != 0 || rounded.y != 0 || !(longer > 0) || !std::isfinite(longer))
        return rounded;
    return {static_cast<int16_t>(std::lround(ARC_DIRECTION_LENGTH * dx / longer)),
            static_cast<int16_t>(std::lround(ARC_DIRECTION_LENGTH * dy / longer))};
}

// An arc's radius in VDC: one that is not 0 keeps at least one unit, so that
// the arc is not written as a point, which readers leave out.
int16_t arcRadius(const CgmWriter* writer, float radius)
{
    const int16_t vdc = toVdc(writer, radius, 0.0f);
    if (vdc == 0 && radius > 0.0f)
        return 1;
    if (vdc == 0 && radius < 0.0f)
        return -1;
    return vdc;
}

int32_t writeCircle(CgmWriter* writer, VdcPoint centre, float radius)
{
    return writeWordsElement(writer, CGM_CIRCLE, {centre.x, centre.y, toVdc(writer, radius, 0.0f)});
}

// Conjugate diameter end points on the two axes through the centre.
int32_t writeEllipse(CgmWriter* writer, VdcPoint centre, float radiusX, float radiusY)
{
    const int16_t a = toVdc(writer, radiusX, 0.0f);
    const int16_t b = toVdc(writer, radiusY, 0.0f);
    return writeWordsElement(
        writer, CGM_ELLIPSE,
        {centre.x, centre.y, saturateVdc(centre.x + a), centre.y, centre.x, saturateVdc(centre.y + b)});
}

int32_t writeArc(CgmWriter* writer, const EllipseItem* item, const VectorPoint* centrePoint, VdcPoint centre)
{
    const VectorPoint* start = pointAt(writer, item->start);
    if (start == nullptr)
        return FLT_SUCCESS;
    const VectorPoint* end = pointAt(writer, item->end);
    if (end == nullptr)
        return FLT_SUCCESS;
    const VdcPoint toStart = arcDirection(writer, centrePoint, centre, start);
    const VdcPoint toEnd = arcDirection(writer, centrePoint, centre, end);
    if (!sameFloat(item->radiusX, item->radiusY)) {
        // An arc of an upright ellipse: its diameters on the axes, the first along x,
        // so that it runs counter-clockwise as the item does.
        const int16_t a = arcRadius(writer, item->radiusX);
        const int16_t b = arcRadius(writer, item->radiusY);
        return writeWordsElement(writer, CGM_ELLIPTICAL_ARC,
                                 {centre.x, centre.y, saturateVdc(centre.x + a), centre.y, centre.x,
                                  saturateVdc(centre.y + b), toStart.x, toStart.y, toEnd.x, toEnd.y});
    }
    return writeWordsElement(
        writer, CGM_CIRCULAR_ARC_CENTRE,
        {centre.x, centre.y, toStart.x, toStart.y, toEnd.x, toEnd.y, arcRadius(writer, item->radiusX)});
}

// The direction at `tenths` of a degree counter-clockwise from the x axis,
// `length` long: VDC y grows the way the vector's y does.
VdcPoint directionAt(int32_t tenths, double length)
{
    const double angle = tenths * PI / 1800.0;
    return {static_cast<int16_t>(std::lround(length * std::cos(angle))),
            static_cast<int16_t>(std::lround(length * std::sin(angle)))};
}

// How much wider than its face a font draws: its width against its height, 1
// where it has not both (the reference kernels' rule), held to 1/100 .. 100.
double stretchOf(const LogFont* font)
{
    if (font == nullptr || font->width == 0 || font->height == 0)
        return 1.0;
    const double ratio = std::fabs(static_cast<double>(font->width) / font->height);
    return std::clamp(ratio, MIN_STRETCH, MAX_STRETCH);
}

// CHARACTER ORIENTATION where the text's font turns or widens it otherwise
// than the last text: the base vector along the escapement, the up vector a
// right angle beyond the orientation, the base as many times longer than the
// up vector as the font is wider than its face. Upright text of the face's
// width writes nothing until another came before it.
int32_t writeTextOrientation(CgmWriter* writer, const TextItem* item)
{
    const LogFont* font = fontOf(writer, item->font);
    const double stretch = stretchOf(font);
    const double upLength = stretch > 1 ? ORIENTATION_LENGTH / stretch : ORIENTATION_LENGTH;
    const VdcPoint base = directionAt(font != nullptr ? font->escapement : 0, upLength * stretch);
    const VdcPoint up = directionAt((font != nullptr ? font->orientation : 0) + RIGHT_ANGLE, upLength);
    const int16_t words[4] = {up.x, up.y, base.x, base.y};
    if (std::equal(words, words + 4, writer->lastOrientation))
        return FLT_SUCCESS;
    std::copy(words, words + 4, writer->lastOrientation);
    return writeWordsElement(writer, CGM_CHARACTER_ORIENTATION, {up.x, up.y, base.x, base.y});
}

// CHARACTER HEIGHT and TEXT COLOUR where they changed, both for the first
// text; CHARACTER ORIENTATION and TEXT FONT INDEX where they changed from the
// file's defaults or the last ones written.
int32_t writeTextAttributes(CgmWriter* writer, const TextItem* item)
{
    if (writer->forceText || !sameFloat(item->height, writer->lastCharHeight)) {
        writer->lastCharHeight = item->height;
        const int32_t result =
            writeWordsElement(writer, CGM_CHARACTER_HEIGHT, {toVdc(writer, item->height, 0.0f)});
        if (result != FLT_SUCCESS)
            return result;
    }
    if (writer->forceText || item->colour != writer->lastTextColour) {
        writer->lastTextColour = item->colour;
        const int32_t result = writeColourElement(writer, CGM_TEXT_COLOUR, item->colour);
        if (result != FLT_SUCCESS)
            return result;
    }
    writer->forceText = 0;
    const int32_t result = writeTextOrientation(writer, item);
    if (result != FLT_SUCCESS)
        return result;
    const int32_t fontIndex = fontIndexOf(writer, item->font);
    if (fontIndex == writer->lastFontIndex)
        return FLT_SUCCESS;
    writer->lastFontIndex = fontIndex;
    return writeWordsElement(writer, CGM_TEXT_FONT_INDEX, {static_cast<int16_t>(fontIndex)});
}

// Up to 254 characters go into one TEXT. A longer text keeps every character:
// its first 254 go into a TEXT marked not final, the rest into APPEND TEXT
// elements of up to 254 each, the last one marked final. Every string is in
// the short form, so a reader that ignores APPEND TEXT still gets a clean start.
int32_t writeCharacters(CgmWriter* writer, VdcPoint position, const char* text, size_t length)
{
    size_t part = std::min(length, SHORT_STRING_MAX);
    int32_t result =
        writeStringElement(writer, CGM_TEXT, {position.x, position.y, finalFlag(part == length)}, text, part);
    for (size_t done = part; result == FLT_SUCCESS && done < length; done += part) {
        part = std::min(length - done, SHORT_STRING_MAX);
        result = writeStringElement(writer, CGM_APPEND_TEXT, {finalFlag(done + part == length)}, text + done,
                                    part);
    }
    return result;
}

// How a polygon item is written. A brush that fills makes it a filled area,
// outlined by the edge attributes (a null pen turns the edge off): RECTANGLE
// where its corners run as a reader makes a RECTANGLE's, else POLYGON. A brush
// that does not fill keeps the closed POLYLINE, whose outline every reader
// draws with the line attributes.
enum class PolygonForm { OUTLINE, RECTANGLE, POLYGON };

bool fills(const CgmWriter* writer, int32_t brushIndex)
{
    const LogBrush* brush = brushOf(writer, brushIndex);
    return brush != nullptr && (brush->style == BRUSH_SOLID || brush->style == BRUSH_HATCHED);
}

// The first corner, the second along its y to the third's x, the third, the
// fourth along the third's y back to the first's x.
bool isRectangleFromFirstToThird(const VdcPoint corners[4])
{
    return corners[1].y == corners[0].y && corners[1].x == corners[2].x && corners[3].y == corners[2].y &&
           corners[3].x == corners[0].x;
}

PolygonForm polygonFormOf(const CgmWriter* writer, const PolygonItem* item, const VdcPoint corners[4])
{
    if (!fills(writer, item->brush))
        return PolygonForm::OUTLINE;
    if (isRectangleFromFirstToThird(corners))
        return PolygonForm::RECTANGLE;
    return PolygonForm::POLYGON;
}

// The four corners in VDC, or false when one of them is missing.
bool cornersInVdc(const CgmWriter* writer, const PolygonItem* item, VdcPoint corners[4])
{
    for (int corner = 0; corner < 4; ++corner) {
        const VectorPoint* point = pointAt(writer, item->corners[corner]);
        if (point == nullptr)
            return false;
        corners[corner] = toVdcPoint(writer, point);
    }
    return true;
}

}  // namespace

int32_t writeLineSegment(CgmWriter* writer, const VectorPoint* a, const VectorPoint* b)
{
    const VdcPoint from = toVdcPoint(writer, a);
    const VdcPoint to = toVdcPoint(writer, b);
    return writeWordsElement(writer, CGM_POLYLINE, {from.x, from.y, to.x, to.y});
}

int32_t writePolygonItem(CgmWriter* writer, const PolygonItem* item)
{
    VdcPoint corners[4];
    if (!cornersInVdc(writer, item, corners))
        return FLT_SUCCESS;
    int32_t result = writeLineAttributes(writer, item->pen);
    if (result != FLT_SUCCESS)
        return result;
    result = writeFillAttributes(writer, item->brush, -1);  // a hollow polygon is written as its outline
    if (result != FLT_SUCCESS)
        return result;

    const PolygonForm form = polygonFormOf(writer, item, corners);
    if (form == PolygonForm::OUTLINE)
        return writeWordsElement(writer, CGM_POLYLINE,
                                 {corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x,
                                  corners[2].y, corners[3].x, corners[3].y, corners[0].x, corners[0].y});
    result = writeEdgeAttributes(writer, item->pen);
    if (result != FLT_SUCCESS)
        return result;
    if (form == PolygonForm::RECTANGLE)
        return writeWordsElement(writer, CGM_RECTANGLE,
                                 {corners[0].x, corners[0].y, corners[2].x, corners[2].y});
    return writeWordsElement(writer, CGM_POLYGON,
                             {corners[0].x, corners[0].y, corners[1].x, corners[1].y, corners[2].x,
                              corners[2].y, corners[3].x, corners[3].y});
}

namespace {

// Whether a filled area drawn with the pen writes EDGE WIDTH: a pen that is
// there and draws.
bool edgeHasWidth(const CgmWriter* writer, int32_t penIndex)
{
    const LogPen* pen = penOf(writer, penIndex);
    return pen != nullptr && pen->style != PEN_NULL;
}

// A whole ellipse whose brush fills is a filled area too: its pen is written
// as the edge attributes as well, which readers outline a filled area with.
bool isFilledEllipse(const CgmWriter* writer, const EllipseItem* item)
{
    return item->fullFigure != 0 && fills(writer, item->brush);
}

// A whole ellipse of a hollow brush: outlined by the line attributes while edges are off.
bool isHollowEllipse(const CgmWriter* writer, const EllipseItem* item)
{
    const LogBrush* brush = brushOf(writer, item->brush);
    return item->fullFigure != 0 && brush != nullptr && brush->style == BRUSH_HOLLOW;
}

}  // namespace

bool writesEdgeWidths(const CgmWriter* writer)
{
    // Most pictures have no brush that fills: their objects need no look.
    bool anyFills = false;
    for (int32_t index = 0; index < writer->vector->brushes.count && !anyFills; ++index)
        anyFills = fills(writer, index);
    if (!anyFills)
        return false;
    for (int32_t index = 0; index < writer->vector->objects.count; ++index) {
        const auto* header = static_cast<const ObjectHeader*>(vkGetItem(&writer->vector->objects, index));
        if (header != nullptr && header->type == OBJECT_ELLIPSE) {
            const auto* ellipse = reinterpret_cast<const EllipseItem*>(header);
            if (edgeHasWidth(writer, ellipse->pen) && isFilledEllipse(writer, ellipse))
                return true;
        }
        if (header == nullptr || header->type != OBJECT_POLYGON)
            continue;
        const auto* item = reinterpret_cast<const PolygonItem*>(header);
        VdcPoint corners[4];
        if (edgeHasWidth(writer, item->pen) && cornersInVdc(writer, item, corners) &&
            polygonFormOf(writer, item, corners) != PolygonForm::OUTLINE)
            return true;
    }
    return false;
}

int32_t writeEllipseItem(CgmWriter* writer, const EllipseItem* item)
{
    int32_t result = writeLineAttributes(writer, item->pen);
    if (result != FLT_SUCCESS)
        return result;
    result = writeFillAttributes(writer, item->brush, item->pen);
    if (result == FLT_SUCCESS && isFilledEllipse(writer, item))
        result = writeEdgeAttributes(writer, item->pen);
    else if (result == FLT_SUCCESS && isHollowEllipse(writer, item))
        result = writeEdgesOff(writer);
    if (result != FLT_SUCCESS)
        return result;

    const VectorPoint* centre = pointAt(writer, item->centre);
    if (centre == nullptr)
        return FLT_SUCCESS;
    const VdcPoint vdcCentre = toVdcPoint(writer, centre);
    if (item->fullFigure == 0)
        return writeArc(writer, item, centre, vdcCentre);
    if (sameFloat(item->radiusX, item->radiusY))
        return writeCircle(writer, vdcCentre, item->radiusX);
    return writeEllipse(writer, vdcCentre, item->radiusX, item->radiusY);
}

int32_t writeTextItem(CgmWriter* writer, const TextItem* item)
{
    const char* text = loadAddress(item->text);
    if (text == nullptr)
        return FLT_SUCCESS;
    const size_t length = std::strlen(text);
    if (length < 1)
        return FLT_SUCCESS;

    const int32_t result = writeTextAttributes(writer, item);
    if (result != FLT_SUCCESS)
        return result;
    const VectorPoint* position = pointAt(writer, item->position);
    if (position == nullptr)
        return FLT_SUCCESS;
    CodePage page = CodePage::Cp1252;
    if (writer->characterCoding && textNeedsCoding(writer, *item, text, &page))
        return writeCodedCharacters(writer, toVdcPoint(writer, position), page, text, length);
    return writeCharacters(writer, toVdcPoint(writer, position), text, length);
}
