#include "kernel/picture_mapping.h"

#include <algorithm>

namespace kernel {

namespace {

constexpr double DEFAULT_EXTENT = 32767.0;   // a picture without an extent of its own
constexpr double DEFAULT_TEXT_SHARE = 0.01;  // text without a height: 1/100 of the longer side
constexpr double MAX_TEXT_PIXELS = 65536.0;
constexpr double MIN_STRETCH = 0.01, MAX_STRETCH = 100.0;

std::optional<uint32_t> objectType(const VectorHandle& vector, int32_t index)
{
    const void* object = itemAt(vector.objects, index);
    if (object == nullptr)
        return std::nullopt;
    return copyItem<ObjectHeader>(object).type;
}

// The parameter angle at which the ray from the centre along (dx, dy) meets the ellipse.
double rayAngle(double dx, double dy, double radiusX, double radiusY)
{
    return std::atan2(dy / radiusY, dx / radiusX);
}

std::string printableText(const char* text, uint8_t charset)
{
    std::string printable;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        const bool unassigned = charset == LATIN_CHARSET && (byte == 0x81 || byte == 0x8D || byte == 0x8F ||
                                                             byte == 0x90 || byte == 0x9D);
        if (byte >= 0x20 && byte != 0x7F && !unassigned)
            printable += *c;
    }
    return printable;
}

// A text's baseline and up direction as the device draws them: the baseline at
// `tenths` of a degree in the vector, the up direction a quarter turn on, each
// unit of the vector carried through the mapping.
struct TextFrame {
    double angle;   // of the baseline, counter-clockwise on the device
    double along;   // device units per vector unit along the baseline
    double across;  // and along the up direction
};

TextFrame textFrame(int32_t tenths, const PictureMapping& mapping)
{
    const double radians = tenths * PI / 1800;
    const double c = tenths % 3600 == 0 ? 1 : std::cos(radians),
                 s = tenths % 3600 == 0 ? 0 : std::sin(radians);
    const double alongX = mapping.scaleX * c, alongY = mapping.scaleY * s;
    const double upX = -mapping.scaleX * s, upY = mapping.scaleY * c;
    // An unturned text runs to the right even where the picture is mirrored.
    const double angle = tenths % 3600 == 0 ? 0 : std::atan2(-alongY, alongX);
    return {angle, std::hypot(alongX, alongY), std::hypot(upX, upY)};
}

LogFont fontOf(const VectorHandle& vector, int32_t index)
{
    const void* item = itemAt(vector.fonts, index);
    return item != nullptr ? copyItem<FontDescriptor>(item).font : LogFont{};
}

// The font's width against its height; 1 where it has not both, or the ratio is past reason.
double stretchOf(const LogFont& font)
{
    if (font.width == 0 || font.height == 0)
        return 1;
    const double ratio = std::fabs(static_cast<double>(font.width) / font.height);
    return ratio >= MIN_STRETCH && ratio <= MAX_STRETCH ? ratio : 1;
}

}  // namespace

std::optional<PictureMapping> mapExtent(const VectorHandle& vector, const Rect& viewport)
{
    double x1 = vector.extentMin.x, y1 = vector.extentMin.y;
    double x2 = vector.extentMax.x, y2 = vector.extentMax.y;
    if (x1 == 0 && y1 == 0 && x2 == 0 && y2 == 0)
        x2 = y2 = DEFAULT_EXTENT;
    const double width = static_cast<double>(viewport.right) - viewport.left;
    const double height = static_cast<double>(viewport.bottom) - viewport.top;
    const double spanX = x2 - x1, spanY = y2 - y1;
    if (!std::isfinite(spanX) || !std::isfinite(spanY) || spanX == 0 || spanY == 0 || width <= 0 ||
        height <= 0)
        return std::nullopt;
    PictureMapping mapping;
    mapping.scaleX = width / spanX;
    mapping.scaleY = -height / spanY;
    mapping.originX = viewport.left - x1 * mapping.scaleX;
    mapping.originY = viewport.bottom - y1 * mapping.scaleY;
    mapping.longerSide = std::max(std::fabs(spanX), std::fabs(spanY));
    return mapping;
}

namespace {

// The end of a run of lines drawn with `pen` that ends at `end`, once the line
// at `index` continues it; nothing when that object does not.
std::optional<VectorPoint> continuedEnd(const VectorHandle& vector, int32_t index, int32_t pen,
                                        const VectorPoint& end)
{
    if (objectType(vector, index) != OBJECT_LINE)
        return std::nullopt;
    const LineItem line = copyItem<LineItem>(itemAt(vector.objects, index));
    const VectorPoint* a = pointAt(vector, line.a);
    const VectorPoint* b = pointAt(vector, line.b);
    if (line.pen != pen || a == nullptr || b == nullptr || !samePlace(*a, end))
        return std::nullopt;
    return *b;
}

// The polygon at `index` with its corners, when it is a fill-only piece of `brush`.
std::optional<std::array<VectorPoint, 4>> pieceOf(const VectorHandle& vector, int32_t index, int32_t brush)
{
    if (objectType(vector, index) != OBJECT_POLYGON)
        return std::nullopt;
    const PolygonItem piece = copyItem<PolygonItem>(itemAt(vector.objects, index));
    if (piece.brush != brush || !hasInvisiblePen(vector, piece.pen))
        return std::nullopt;
    return cornersOf(vector, piece);
}

// Twice the signed area of a piece in vector coordinates.
double signedArea(const std::array<VectorPoint, 4>& corners)
{
    double area = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const VectorPoint& a = corners[i];
        const VectorPoint& b = corners[(i + 1) % corners.size()];
        area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return area;
}

}  // namespace

void lineRunAt(const VectorHandle& vector, int32_t index, LineRun& run)
{
    run.next = index + 1;
    run.points.clear();
    const LineItem line = copyItem<LineItem>(itemAt(vector.objects, index));
    const VectorPoint* a = pointAt(vector, line.a);
    const VectorPoint* b = pointAt(vector, line.b);
    if (a == nullptr || b == nullptr)
        return;
    run.pen = line.pen;
    run.points.push_back(*a);
    run.points.push_back(*b);
    for (; run.next < vector.objects.count; ++run.next) {
        const auto end = continuedEnd(vector, run.next, line.pen, run.points.back());
        if (!end)
            break;
        run.points.push_back(*end);
    }
}

bool hasInvisiblePen(const VectorHandle& vector, int32_t pen)
{
    const void* item = itemAt(vector.pens, pen);
    return item != nullptr && copyItem<PenDescriptor>(item).pen.style == PEN_NULL;
}

void pieceRunAt(const VectorHandle& vector, int32_t index, PieceRun& run)
{
    run.pieces.clear();
    run.next = index;
    run.brush = copyItem<PolygonItem>(itemAt(vector.objects, index)).brush;
    for (; run.next < vector.objects.count; ++run.next) {
        auto corners = pieceOf(vector, run.next, run.brush);
        if (!corners)
            break;
        // All pieces turn the same way, so that where two overlap the nonzero
        // winding rule fills the overlap.
        if (signedArea(*corners) < 0)
            std::swap((*corners)[1], (*corners)[3]);
        run.pieces.push_back(*corners);
    }
    if (run.pieces.empty())
        run.next = index + 1;
}

bool startsDrawable(const VectorHandle& vector, int32_t index)
{
    if (index <= 0 || index >= vector.objects.count)
        return true;
    const auto before = objectType(vector, index - 1);
    if (before == OBJECT_LINE) {
        const LineItem line = copyItem<LineItem>(itemAt(vector.objects, index - 1));
        const VectorPoint* a = pointAt(vector, line.a);
        const VectorPoint* b = pointAt(vector, line.b);
        return a == nullptr || b == nullptr || !continuedEnd(vector, index, line.pen, *b);
    }
    if (before == OBJECT_POLYGON) {
        const int32_t brush = copyItem<PolygonItem>(itemAt(vector.objects, index - 1)).brush;
        return !pieceOf(vector, index - 1, brush) || !pieceOf(vector, index, brush);
    }
    return true;
}

std::optional<std::array<VectorPoint, 4>> cornersOf(const VectorHandle& vector, const PolygonItem& polygon)
{
    std::array<VectorPoint, 4> corners;
    for (size_t i = 0; i < corners.size(); ++i) {
        const VectorPoint* corner = pointAt(vector, polygon.corners[i]);
        if (corner == nullptr)
            return std::nullopt;
        corners[i] = *corner;
    }
    return corners;
}

PenRule penAt(const VectorHandle& vector, int32_t index, const PictureMapping& mapping)
{
    PenRule rule;
    const void* item = itemAt(vector.pens, index);
    if (item == nullptr)
        return rule;
    const LogPen pen = copyItem<PenDescriptor>(item).pen;
    rule.colour = pen.colour;
    rule.width = std::max(1.0, std::fabs(static_cast<double>(pen.width)) * mapping.lengthScale());
    rule.style = pen.style <= PEN_DASH_DOT_DOT ? pen.style : PEN_SOLID;
    rule.visible = pen.style != PEN_NULL;
    return rule;
}

BrushRule brushAt(const VectorHandle& vector, int32_t index, const PictureMapping& mapping)
{
    BrushRule rule;
    const void* item = itemAt(vector.brushes, index);
    if (item == nullptr)
        return rule;
    const LogBrush brush = copyItem<BrushDescriptor>(item).brush;
    rule.colour = brush.colour;
    rule.style = brush.style <= BRUSH_HATCHED ? brush.style : BRUSH_HOLLOW;
    if (brush.hatch >= HATCH_HORIZONTAL && brush.hatch <= HATCH_DIAGONAL_CROSS)
        rule.hatch = brush.hatch;
    if (mapping.mirrored() && rule.hatch == HATCH_RISING)
        rule.hatch = HATCH_FALLING;
    else if (mapping.mirrored() && rule.hatch == HATCH_FALLING)
        rule.hatch = HATCH_RISING;
    return rule;
}

std::optional<EllipseShape> ellipseShape(const VectorHandle& vector, const EllipseItem& ellipse)
{
    const VectorPoint* centre = pointAt(vector, ellipse.centre);
    const double radiusX = std::fabs(ellipse.radiusX), radiusY = std::fabs(ellipse.radiusY);
    if (centre == nullptr || !(radiusX > 0) || !(radiusY > 0) || !std::isfinite(radiusX) ||
        !std::isfinite(radiusY))
        return std::nullopt;
    return EllipseShape{*centre, radiusX, radiusY};
}

std::optional<std::pair<double, double>> arcAngles(const VectorHandle& vector, const EllipseItem& ellipse,
                                                   const EllipseShape& shape)
{
    const VectorPoint* start = pointAt(vector, ellipse.start);
    const VectorPoint* end = pointAt(vector, ellipse.end);
    if (start == nullptr || end == nullptr)
        return std::nullopt;
    const VectorPoint& centre = shape.centre;
    return std::pair{rayAngle(start->x - centre.x, start->y - centre.y, shape.radiusX, shape.radiusY),
                     rayAngle(end->x - centre.x, end->y - centre.y, shape.radiusX, shape.radiusY)};
}

std::optional<PlacedText> placeText(const VectorHandle& vector, const TextItem& text,
                                    const PictureMapping& mapping)
{
    const char* characters = loadAddress(text.text);
    const VectorPoint* position = pointAt(vector, text.position);
    if (characters == nullptr || position == nullptr)
        return std::nullopt;
    double height = std::fabs(text.height);
    if (!(height > 0) || !std::isfinite(height))
        height = mapping.longerSide * DEFAULT_TEXT_SHARE;
    const LogFont font = fontOf(vector, text.font);
    const TextFrame frame = textFrame(font.escapement, mapping);
    const double pixels = height * frame.across;
    if (!(pixels >= 0.5) || pixels > MAX_TEXT_PIXELS)
        return std::nullopt;
    std::string printable = printableText(characters, font.charSet);
    if (printable.empty())
        return std::nullopt;
    // Characters keep their width in the vector's units where the picture is
    // drawn wider than high, or the other way round.
    return PlacedText{
        std::move(printable), *position, pixels, frame.angle, stretchOf(font) * frame.along / frame.across,
        font.charSet};
}

}  // namespace kernel
