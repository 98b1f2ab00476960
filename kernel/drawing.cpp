// Drawing of a vector object with cairo: lines, polygons, ellipses, arcs and
// text, with the pens, brushes and fonts of the vector, anti-aliased.
//
// The vector is read only through its public layout: the extent, background and
// array counts of the VectorHandle, and the items that vkGetItem hands out.
#include "kernel/drawing.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kernel/vector_kernel.h"

// Fontconfig keeps its caches behind encoded offsets rather than pointers, so a
// leak checker finds no reference to them and reports them at exit. They are
// the library's own, held for the life of the process.
#if defined(__SANITIZE_ADDRESS__)
#define CGM_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CGM_LEAK_CHECKED 1
#endif
#endif
#if defined(CGM_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace kernel {

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEFAULT_EXTENT = 32767.0;   // a picture without an extent of its own
constexpr double DEFAULT_TEXT_SHARE = 0.01;  // text without a height: 1/100 of the longer side
constexpr double FALLBACK_CAP_SHARE = 0.72;  // cap height of a sans face, in ems
constexpr double MAX_TEXT_PIXELS = 65536.0;
constexpr uint32_t PEN_NULL = 5;  // the invisible pen of GDI's numbering
constexpr const char* DEFAULT_FACE = "Arial";

struct Colour {
    double red, green, blue;
};

Colour colourOf(PackedRgb packed)
{
    return {redOf(packed) / 255.0, greenOf(packed) / 255.0, blueOf(packed) / 255.0};
}

void setColour(cairo_t* cr, const Colour& colour)
{
    cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

struct Point {
    double x, y;
};

// Vector coordinates to drawing coordinates: origin + scale * value, per axis.
struct Mapping {
    double originX, originY, scaleX, scaleY;
    double longerSide;  // of the extent, in vector units
    bool pixelGrid;     // drawing onto an image rather than a vector surface

    Point apply(const VectorPoint& point) const
    {
        return {originX + scaleX * point.x, originY + scaleY * point.y};
    }
    double lengthScale() const { return std::sqrt(std::fabs(scaleX * scaleY)); }
    // Drawing y runs downward, so an upright picture has scales of opposite signs.
    bool mirrored() const { return scaleX * scaleY > 0; }
};

// The extent's first corner at the viewport's lower left, its second at the upper
// right. Nothing for an extent or viewport without area.
std::optional<Mapping> mapExtent(const VectorHandle& vector, const Rect& viewport)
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
    Mapping mapping;
    mapping.scaleX = width / spanX;
    mapping.scaleY = -height / spanY;
    mapping.originX = viewport.left - x1 * mapping.scaleX;
    mapping.originY = viewport.bottom - y1 * mapping.scaleY;
    mapping.longerSide = std::max(std::fabs(spanX), std::fabs(spanY));
    mapping.pixelGrid = false;
    return mapping;
}

const void* itemAt(const VectorArray& array, int32_t index)
{
    return index >= 0 ? vkGetItem(&array, index) : nullptr;
}

const VectorPoint* pointAt(const VectorHandle& vector, uint32_t index)
{
    if (index > static_cast<uint32_t>(INT32_MAX))
        return nullptr;
    return static_cast<const VectorPoint*>(itemAt(vector.points, static_cast<int32_t>(index)));
}

// Items need not be aligned for their type: each is copied out before use.
template <typename Item>
Item copyItem(const void* address)
{
    Item item;
    std::memcpy(&item, address, sizeof item);
    return item;
}

std::optional<uint32_t> objectType(const VectorHandle& vector, int32_t index)
{
    const void* object = itemAt(vector.objects, index);
    if (object == nullptr)
        return std::nullopt;
    return copyItem<ObjectHeader>(object).type;
}

// ---- pens and brushes ----------------------------------------------------

struct Stroke {
    Colour colour{0, 0, 0};
    double width = 1.0;
    uint32_t style = PEN_SOLID;
    bool visible = true;
};

// A missing pen draws black, one pixel wide, solid.
Stroke penOf(const VectorHandle& vector, int32_t index, const Mapping& mapping)
{
    Stroke stroke;
    const void* item = itemAt(vector.pens, index);
    if (item == nullptr)
        return stroke;
    const LogPen pen = copyItem<PenDescriptor>(item).pen;
    stroke.colour = colourOf(pen.colour);
    stroke.width = std::max(1.0, std::fabs(static_cast<double>(pen.width)) * mapping.lengthScale());
    stroke.style = pen.style <= PEN_DASH_DOT_DOT ? pen.style : PEN_SOLID;
    stroke.visible = pen.style != PEN_NULL;
    return stroke;
}

// Dash patterns in multiples of the line width.
void applyStroke(cairo_t* cr, const Stroke& stroke)
{
    static constexpr double DASH[] = {18, 6};
    static constexpr double DOT[] = {3, 3};
    static constexpr double DASH_DOT[] = {9, 6, 3, 6};
    static constexpr double DASH_DOT_DOT[] = {9, 3, 3, 3, 3, 3};
    const double* pattern = nullptr;
    int length = 0;
    switch (stroke.style) {
        case PEN_DASH:
            pattern = DASH, length = 2;
            break;
        case PEN_DOT:
            pattern = DOT, length = 2;
            break;
        case PEN_DASH_DOT:
            pattern = DASH_DOT, length = 4;
            break;
        case PEN_DASH_DOT_DOT:
            pattern = DASH_DOT_DOT, length = 6;
            break;
        default:
            break;
    }
    setColour(cr, stroke.colour);
    cairo_set_line_width(cr, stroke.width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (pattern == nullptr) {
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        return;
    }
    double scaled[6];
    for (int i = 0; i < length; ++i)
        scaled[i] = pattern[i] * stroke.width;
    cairo_set_dash(cr, scaled, length, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

struct Fill {
    Colour colour{1, 1, 1};
    uint32_t style = BRUSH_HOLLOW;
    int32_t hatch = HATCH_HORIZONTAL;
};

// A missing brush fills nothing.
Fill brushOf(const VectorHandle& vector, int32_t index)
{
    Fill fill;
    const void* item = itemAt(vector.brushes, index);
    if (item == nullptr)
        return fill;
    const LogBrush brush = copyItem<BrushDescriptor>(item).brush;
    fill.colour = colourOf(brush.colour);
    fill.style = brush.style <= BRUSH_HATCHED ? brush.style : BRUSH_HOLLOW;
    fill.hatch = brush.hatch >= HATCH_HORIZONTAL && brush.hatch <= HATCH_DIAGONAL_CROSS ? brush.hatch
                                                                                        : HATCH_HORIZONTAL;
    return fill;
}

// Hatch lines over the current path, one unit wide and HATCH_SPACING apart,
// anchored at the drawing origin so that neighbouring shapes' hatches line up.
// The diagonals follow the picture's orientation: a mirrored picture mirrors them.
void hatchPath(cairo_t* cr, const Fill& fill, bool mirrored)
{
    cairo_save(cr);
    cairo_clip(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const int32_t hatch = fill.hatch;
    const bool horizontal = hatch == HATCH_HORIZONTAL || hatch == HATCH_CROSS;
    const bool vertical = hatch == HATCH_VERTICAL || hatch == HATCH_CROSS;
    bool rising = hatch == HATCH_RISING || hatch == HATCH_DIAGONAL_CROSS;
    bool falling = hatch == HATCH_FALLING || hatch == HATCH_DIAGONAL_CROSS;
    if (mirrored)
        std::swap(rising, falling);

    const double s = HATCH_SPACING;
    auto first = [s](double from) { return std::floor(from / s) * s; };
    if (horizontal) {
        for (double y = first(y1); y <= y2; y += s) {
            cairo_move_to(cr, x1, y + 0.5);
            cairo_line_to(cr, x2, y + 0.5);
        }
    }
    if (vertical) {
        for (double x = first(x1); x <= x2; x += s) {
            cairo_move_to(cr, x + 0.5, y1);
            cairo_line_to(cr, x + 0.5, y2);
        }
    }
    if (rising) {  // x + y = c: up to the right on the page
        for (double c = first(x1 + y1); c <= x2 + y2; c += s) {
            cairo_move_to(cr, c - y1, y1);
            cairo_line_to(cr, c - y2, y2);
        }
    }
    if (falling) {  // x - y = c: down to the right on the page
        for (double c = first(x1 - y2); c <= x2 - y1; c += s) {
            cairo_move_to(cr, c + y1, y1);
            cairo_line_to(cr, c + y2, y2);
        }
    }
    setColour(cr, fill.colour);
    cairo_set_line_width(cr, 1.0);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Fills the shape that `path` traces with the brush, then outlines it with the pen.
template <typename Path>
void paintShape(cairo_t* cr, const Fill& fill, const Stroke& stroke, const Mapping& mapping, Path&& path,
                cairo_line_join_t join)
{
    if (fill.style == BRUSH_SOLID) {
        path();
        setColour(cr, fill.colour);
        cairo_fill(cr);
    } else if (fill.style == BRUSH_HATCHED) {
        path();
        hatchPath(cr, fill, mapping.mirrored());
    }
    if (stroke.visible) {
        path();
        applyStroke(cr, stroke);
        cairo_set_line_join(cr, join);
        cairo_stroke(cr);
    }
}

// ---- objects ---------------------------------------------------------------

bool samePlace(const VectorPoint& a, const VectorPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// On a pixel grid a line of odd width is sharpest centred on pixel centres:
// the ends of horizontal and vertical segments move there, by half a pixel at
// most. Slanted segments and curves keep their exact places.
void snapToPixels(std::vector<Point>& points, bool closed, double width, const Mapping& mapping)
{
    if (!mapping.pixelGrid || std::lround(width) % 2 == 0 || points.size() < 2)
        return;
    auto centre = [](double value) { return std::floor(value) + 0.5; };
    const std::vector<Point> exact = points;
    const size_t segments = closed ? exact.size() : exact.size() - 1;
    for (size_t i = 0; i < segments; ++i) {
        const size_t j = (i + 1) % exact.size();
        if (exact[i].y == exact[j].y)
            points[i].y = centre(exact[i].y), points[j].y = centre(exact[j].y);
        if (exact[i].x == exact[j].x)
            points[i].x = centre(exact[i].x), points[j].x = centre(exact[j].x);
    }
}

void tracePath(cairo_t* cr, const std::vector<Point>& points, bool closed)
{
    cairo_new_path(cr);
    cairo_move_to(cr, points[0].x, points[0].y);
    for (size_t i = 1; i < points.size(); ++i)
        cairo_line_to(cr, points[i].x, points[i].y);
    if (closed)
        cairo_close_path(cr);
}

// Draws the line at `index` as one path with the lines after it that continue
// it with the same pen, so that a polyline gets joins and one run of dashes.
// Returns the index of the first object it did not draw.
int32_t drawLineRun(cairo_t* cr, const VectorHandle& vector, int32_t index, const Mapping& mapping)
{
    const LineItem line = copyItem<LineItem>(itemAt(vector.objects, index));
    const VectorPoint* a = pointAt(vector, line.a);
    const VectorPoint* b = pointAt(vector, line.b);
    if (a == nullptr || b == nullptr)
        return index + 1;
    const VectorPoint start = *a;
    VectorPoint end = *b;
    std::vector<Point> points{mapping.apply(start), mapping.apply(end)};

    int32_t next = index + 1;
    for (; next < vector.objects.count; ++next) {
        if (objectType(vector, next) != OBJECT_LINE)
            break;
        const LineItem more = copyItem<LineItem>(itemAt(vector.objects, next));
        const VectorPoint* moreA = pointAt(vector, more.a);
        const VectorPoint* moreB = pointAt(vector, more.b);
        if (more.pen != line.pen || moreA == nullptr || moreB == nullptr || !samePlace(*moreA, end))
            break;
        end = *moreB;
        points.push_back(mapping.apply(end));
    }
    const bool closed = points.size() > 3 && samePlace(start, end);
    if (closed)
        points.pop_back();

    const Stroke stroke = penOf(vector, line.pen, mapping);
    if (stroke.visible) {
        snapToPixels(points, closed, stroke.width, mapping);
        tracePath(cr, points, closed);
        applyStroke(cr, stroke);
        cairo_stroke(cr);
    }
    return next;
}

void drawPolygon(cairo_t* cr, const VectorHandle& vector, const PolygonItem& polygon, const Mapping& mapping)
{
    std::vector<Point> corners;
    for (const uint32_t index : polygon.corners) {
        const VectorPoint* corner = pointAt(vector, index);
        if (corner == nullptr)
            return;
        corners.push_back(mapping.apply(*corner));
    }
    // The fill follows the outline onto the pixel grid, so that the two meet.
    const Stroke stroke = penOf(vector, polygon.pen, mapping);
    if (stroke.visible)
        snapToPixels(corners, true, stroke.width, mapping);
    auto path = [&] { tracePath(cr, corners, true); };
    paintShape(cr, brushOf(vector, polygon.brush), stroke, mapping, path, CAIRO_LINE_JOIN_MITER);
}

// The parameter angle at which the ray from the centre along (dx, dy) meets the ellipse.
double rayAngle(double dx, double dy, double radiusX, double radiusY)
{
    return std::atan2(dy / radiusY, dx / radiusX);
}

// Whole ellipses are filled and outlined; arcs run counter-clockwise (in the
// vector's own orientation) from the start direction to the end direction.
void drawEllipse(cairo_t* cr, const VectorHandle& vector, const EllipseItem& ellipse, const Mapping& mapping)
{
    const VectorPoint* centre = pointAt(vector, ellipse.centre);
    const double radiusX = std::fabs(ellipse.radiusX), radiusY = std::fabs(ellipse.radiusY);
    if (centre == nullptr || !(radiusX > 0) || !(radiusY > 0) || !std::isfinite(radiusX) ||
        !std::isfinite(radiusY))
        return;
    const bool whole = ellipse.fullFigure != 0;
    double from = 0, to = 2 * PI;
    if (!whole) {
        const VectorPoint* start = pointAt(vector, ellipse.start);
        const VectorPoint* end = pointAt(vector, ellipse.end);
        if (start == nullptr || end == nullptr)
            return;
        from = rayAngle(start->x - centre->x, start->y - centre->y, radiusX, radiusY);
        to = rayAngle(end->x - centre->x, end->y - centre->y, radiusX, radiusY);
        if (to <= from)
            to += 2 * PI;
    }
    auto path = [&] {
        cairo_new_path(cr);
        cairo_save(cr);
        cairo_translate(cr, mapping.originX, mapping.originY);
        cairo_scale(cr, mapping.scaleX, mapping.scaleY);
        cairo_translate(cr, centre->x, centre->y);
        cairo_scale(cr, radiusX, radiusY);
        cairo_arc(cr, 0, 0, 1, from, to);
        cairo_restore(cr);
        if (whole)
            cairo_close_path(cr);
    };
    const Stroke stroke = penOf(vector, ellipse.pen, mapping);
    if (whole) {
        paintShape(cr, brushOf(vector, ellipse.brush), stroke, mapping, path, CAIRO_LINE_JOIN_ROUND);
    } else if (stroke.visible) {
        path();
        applyStroke(cr, stroke);
        cairo_stroke(cr);
    }
}

// ---- text ------------------------------------------------------------------

// Single-byte text as Windows writes it (code page 1252) in UTF-8; control
// characters are left out.
std::string textToUtf8(const char* text)
{
    static constexpr uint16_t WINDOWS_80_TO_9F[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string utf8;
    for (const char* c = text; *c != '\0'; ++c) {
        const auto byte = static_cast<unsigned char>(*c);
        uint32_t code = byte;
        if (byte >= 0x80 && byte <= 0x9F)
            code = WINDOWS_80_TO_9F[byte - 0x80];
        if (code < 0x20 || code == 0x7F)
            continue;
        if (code < 0x80) {
            utf8 += static_cast<char>(code);
        } else if (code < 0x800) {
            utf8 += static_cast<char>(0xC0 | code >> 6);
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            utf8 += static_cast<char>(0xE0 | code >> 12);
            utf8 += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return utf8;
}

struct Typeface {
    std::string name = DEFAULT_FACE;
    cairo_font_slant_t slant = CAIRO_FONT_SLANT_NORMAL;
    cairo_font_weight_t weight = CAIRO_FONT_WEIGHT_NORMAL;
};

Typeface typefaceOf(const VectorHandle& vector, int32_t index)
{
    Typeface face;
    const void* item = itemAt(vector.fonts, index);
    if (item == nullptr)
        return face;
    const LogFont font = copyItem<FontDescriptor>(item).font;
    const size_t length = strnlen(font.faceName, sizeof font.faceName);
    if (length > 0)
        face.name.assign(font.faceName, length);
    if (font.italic != 0)
        face.slant = CAIRO_FONT_SLANT_ITALIC;
    if (font.weight >= 600)
        face.weight = CAIRO_FONT_WEIGHT_BOLD;
    return face;
}

// The height of a capital letter of the selected face, in ems. A text's height
// is the height of its capitals, as in the metafile.
double capShare(cairo_t* cr, const Typeface& face)
{
    thread_local std::map<std::string, double> measured;
    const std::string key = face.name + '/' + std::to_string(face.slant) + '/' + std::to_string(face.weight);
    if (const auto found = measured.find(key); found != measured.end())
        return found->second;
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, "H", &extents);
    double share = -extents.y_bearing / 100;
    if (!(share > 0.3 && share < 1.0))
        share = FALLBACK_CAP_SHARE;
    measured.emplace(key, share);
    return share;
}

// Upright text with its baseline's start at the text's position.
void drawText(cairo_t* cr, const VectorHandle& vector, const TextItem& item, const Mapping& mapping)
{
    const char* characters = loadAddress(item.text);
    const VectorPoint* position = pointAt(vector, item.position);
    if (characters == nullptr || position == nullptr)
        return;
    const std::string text = textToUtf8(characters);
    double height = std::fabs(item.height);
    if (!(height > 0) || !std::isfinite(height))
        height = mapping.longerSide * DEFAULT_TEXT_SHARE;
    const double pixels = height * std::fabs(mapping.scaleY);
    if (text.empty() || !(pixels >= 0.5) || pixels > MAX_TEXT_PIXELS)
        return;

    const Typeface face = typefaceOf(vector, item.font);
    cairo_select_font_face(cr, face.name.c_str(), face.slant, face.weight);
    cairo_set_font_size(cr, pixels / capShare(cr, face));
    const Point at = mapping.apply(*position);
    cairo_new_path(cr);
    cairo_move_to(cr, at.x, at.y);
    setColour(cr, colourOf(item.colour));
    cairo_show_text(cr, text.c_str());
    cairo_new_path(cr);
}

void drawObjects(cairo_t* cr, const VectorHandle& vector, const Mapping& mapping)
{
    for (int32_t index = 0; index < vector.objects.count;) {
        const void* object = itemAt(vector.objects, index);
        if (object == nullptr) {
            ++index;
            continue;
        }
        switch (copyItem<ObjectHeader>(object).type) {
            case OBJECT_LINE:
                index = drawLineRun(cr, vector, index, mapping);
                continue;
            case OBJECT_TEXT:
                drawText(cr, vector, copyItem<TextItem>(object), mapping);
                break;
            case OBJECT_POLYGON:
                drawPolygon(cr, vector, copyItem<PolygonItem>(object), mapping);
                break;
            case OBJECT_ELLIPSE:
                drawEllipse(cr, vector, copyItem<EllipseItem>(object), mapping);
                break;
            default:
                break;
        }
        ++index;
    }
}

// An image surface drawn on without scaling or rotation: user units are pixels.
bool drawsOnPixels(cairo_t* cr)
{
    cairo_matrix_t matrix;
    cairo_get_matrix(cr, &matrix);
    return cairo_surface_get_type(cairo_get_target(cr)) == CAIRO_SURFACE_TYPE_IMAGE && matrix.xx == 1 &&
           matrix.yy == 1 && matrix.xy == 0 && matrix.yx == 0 && matrix.x0 == std::floor(matrix.x0) &&
           matrix.y0 == std::floor(matrix.y0);
}

}  // namespace

void drawVector(cairo_t* cr, const VectorHandle& vector, const Rect& viewport)
{
    cairo_save(cr);
    setColour(cr, colourOf(vector.background));
    cairo_paint(cr);
    if (auto mapping = mapExtent(vector, viewport)) {
        mapping->pixelGrid = drawsOnPixels(cr);
        cairo_rectangle(cr, viewport.left, viewport.top, static_cast<double>(viewport.right) - viewport.left,
                        static_cast<double>(viewport.bottom) - viewport.top);
        cairo_clip(cr);
        drawObjects(cr, vector, *mapping);
    }
    cairo_restore(cr);
}

}  // namespace kernel
