// Drawing of a vector object with cairo: lines, polygons, ellipses, arcs and
// text, with the pens, brushes and fonts of the vector, anti-aliased. The
// mapping, the walk over the objects and the rules for pens, brushes, arcs and
// text are those of the GDI drawing too (kernel/picture_mapping.h).
#include "kernel/drawing.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/picture_mapping.h"

// Fontconfig keeps its caches behind encoded offsets rather than pointers, so a
// leak checker finds no reference to them (nor to cairo's font caches built on
// them) and reports them at exit. They are the libraries' own, held for the
// life of the process.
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
    return "leak:libfontconfig.so\nleak:libcairo.so\n";
}

extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

namespace kernel {

namespace {

constexpr double MAX_FONT_SIZE = 65536.0;  // pixels per em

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

// The colour and stroke settings last given to cairo, so that the objects
// after one with the same settings do not give them again (each colour set
// makes a new source pattern). Whatever changes them otherwise does so
// between cairo_save and cairo_restore.
class Settings {
public:
    explicit Settings(cairo_t* cr) : cr_(cr) {}

    void colour(PackedRgb colour)
    {
        if (colourKnown_ && colour == colour_)
            return;
        setColour(cr_, colourOf(colour));
        colour_ = colour;
        colourKnown_ = true;
    }

    // The pen's colour, width and dashes (in multiples of the width), with `join`.
    void stroke(const PenRule& stroke, cairo_line_join_t join)
    {
        colour(stroke.colour);
        if (strokeKnown_ && stroke.width == width_ && stroke.style == style_ && join == join_)
            return;
        applyStroke(stroke, join);
        width_ = stroke.width, style_ = stroke.style, join_ = join;
        strokeKnown_ = true;
    }

private:
    void applyStroke(const PenRule& stroke, cairo_line_join_t join)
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
        cairo_set_line_width(cr_, stroke.width);
        cairo_set_line_join(cr_, join);
        if (pattern == nullptr) {
            cairo_set_dash(cr_, nullptr, 0, 0);
            cairo_set_line_cap(cr_, CAIRO_LINE_CAP_ROUND);
            return;
        }
        double scaled[6];
        for (int i = 0; i < length; ++i)
            scaled[i] = pattern[i] * stroke.width;
        cairo_set_dash(cr_, scaled, length, 0);
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_BUTT);
    }

    cairo_t* cr_;
    bool colourKnown_ = false, strokeKnown_ = false;
    PackedRgb colour_ = 0;
    double width_ = 0;
    uint32_t style_ = 0;
    cairo_line_join_t join_ = CAIRO_LINE_JOIN_ROUND;
};

struct Mapping : PictureMapping {
    bool pixelGrid;  // drawing onto an image rather than a vector surface
    // What the target can show, in device units: an object wholly outside it
    // draws nothing and is not handed to cairo (on several threads each band
    // of the picture passes over most of the objects).
    double clipLeft, clipTop, clipRight, clipBottom;
    Settings* settings;

    // Whether anything within `margin` of the box from (x1, y1) to (x2, y2) can show.
    bool mayShow(double x1, double y1, double x2, double y2, double margin) const
    {
        return x2 + margin >= clipLeft && x1 - margin <= clipRight && y2 + margin >= clipTop &&
               y1 - margin <= clipBottom;
    }
    bool mayShow(const std::vector<Point>& points, double margin) const
    {
        double x1 = points[0].x, y1 = points[0].y, x2 = x1, y2 = y1;
        for (const Point& point : points) {
            x1 = std::fmin(x1, point.x), x2 = std::fmax(x2, point.x);
            y1 = std::fmin(y1, point.y), y2 = std::fmax(y2, point.y);
        }
        return mayShow(x1, y1, x2, y2, margin);
    }
};

// The largest radius of an ellipse drawn, in device units; a larger one is not drawn.
constexpr double LARGEST_ELLIPSE_REACH = 1e7;

// How far a stroke of `width` reaches past its path: half the width with round
// joins and caps, the miter limit's reach (10 half widths) with miter joins;
// one unit more for anti-aliasing.
double strokeReach(double width, cairo_line_join_t join)
{
    return (join == CAIRO_LINE_JOIN_MITER ? 5.0 : 0.5) * width + 1.0;
}

// ---- pens and brushes ----------------------------------------------------

// Hatch lines over the current path, one unit wide and HATCH_SPACING apart,
// anchored at the drawing origin so that neighbouring shapes' hatches line up.
// The brush's diagonals are already those of the device (brushAt).
void hatchPath(cairo_t* cr, const BrushRule& fill)
{
    cairo_save(cr);
    cairo_clip(cr);
    double x1, y1, x2, y2;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    const int32_t hatch = fill.hatch;
    const bool horizontal = hatch == HATCH_HORIZONTAL || hatch == HATCH_CROSS;
    const bool vertical = hatch == HATCH_VERTICAL || hatch == HATCH_CROSS;
    const bool rising = hatch == HATCH_RISING || hatch == HATCH_DIAGONAL_CROSS;
    const bool falling = hatch == HATCH_FALLING || hatch == HATCH_DIAGONAL_CROSS;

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
    setColour(cr, colourOf(fill.colour));
    cairo_set_line_width(cr, 1.0);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
    cairo_restore(cr);
}

// Fills the shape that `path` traces with the brush, then outlines it with the pen.
// A solid fill leaves the path for the outline.
template <typename Path>
void paintShape(cairo_t* cr, const BrushRule& fill, const PenRule& stroke, Path&& path,
                cairo_line_join_t join, Settings& settings)
{
    bool traced = false;
    if (fill.style == BRUSH_SOLID) {
        path(cr);
        settings.colour(fill.colour);
        if (stroke.visible)
            cairo_fill_preserve(cr);
        else
            cairo_fill(cr);
        traced = stroke.visible;
    } else if (fill.style == BRUSH_HATCHED) {
        path(cr);
        hatchPath(cr, fill);
    }
    if (stroke.visible) {
        if (!traced)
            path(cr);
        settings.stroke(stroke, join);
        cairo_stroke(cr);
    }
}

// ---- objects ---------------------------------------------------------------

// On a pixel grid a line of odd width is sharpest centred on pixel centres:
// the ends of horizontal and vertical segments move there, by half a pixel at
// most. Slanted segments and curves keep their exact places.
void snapToPixels(std::vector<Point>& points, bool closed, double width, const Mapping& mapping)
{
    if (!mapping.pixelGrid || std::lround(width) % 2 == 0 || points.size() < 2)
        return;
    auto centre = [](double value) { return std::floor(value) + 0.5; };
    thread_local std::vector<Point> exact;
    exact = points;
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

// A run of lines as one path, closed where it comes back to its start.
void drawObject(cairo_t* cr, const VectorHandle& vector, const LineRun& run, const Mapping& mapping)
{
    const PenRule stroke = penAt(vector, run.pen, mapping);
    if (!stroke.visible)
        return;
    thread_local std::vector<Point> points;
    points.clear();
    for (const VectorPoint& point : run.points)
        points.push_back(mapping.apply(point));
    if (!mapping.mayShow(points, strokeReach(stroke.width, CAIRO_LINE_JOIN_ROUND)))
        return;
    const bool closed = points.size() > 3 && samePlace(run.points.front(), run.points.back());
    if (closed)
        points.pop_back();

    {
        snapToPixels(points, closed, stroke.width, mapping);
        tracePath(cr, points, closed);
        mapping.settings->stroke(stroke, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

void drawObject(cairo_t* cr, const VectorHandle& vector, const PolygonItem& polygon, const Mapping& mapping)
{
    const auto corners = cornersOf(vector, polygon);
    if (!corners)
        return;
    thread_local std::vector<Point> points;
    points.clear();
    for (const VectorPoint& corner : *corners)
        points.push_back(mapping.apply(corner));
    // The fill follows the outline onto the pixel grid, so that the two meet.
    const PenRule stroke = penAt(vector, polygon.pen, mapping);
    if (!mapping.mayShow(points, stroke.visible ? strokeReach(stroke.width, CAIRO_LINE_JOIN_MITER) : 1.0))
        return;
    if (stroke.visible)
        snapToPixels(points, true, stroke.width, mapping);
    auto path = [&](cairo_t* target) { tracePath(target, points, true); };
    paintShape(cr, brushAt(vector, polygon.brush, mapping), stroke, path, CAIRO_LINE_JOIN_MITER,
               *mapping.settings);
}

// The pieces of a filled area as one path, filled once with the brush.
void drawObject(cairo_t* cr, const VectorHandle& vector, const PieceRun& run, const Mapping& mapping)
{
    const BrushRule fill = brushAt(vector, run.brush, mapping);
    if (fill.style != BRUSH_SOLID && fill.style != BRUSH_HATCHED)
        return;
    thread_local std::vector<Point> corners;
    auto path = [&](cairo_t* target) {
        cairo_new_path(target);
        for (const auto& piece : run.pieces) {
            corners.clear();
            for (const VectorPoint& corner : piece)
                corners.push_back(mapping.apply(corner));
            if (!mapping.mayShow(corners, 1.0))
                continue;
            cairo_move_to(target, corners[0].x, corners[0].y);
            for (size_t i = 1; i < corners.size(); ++i)
                cairo_line_to(target, corners[i].x, corners[i].y);
            cairo_close_path(target);
        }
    };
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    paintShape(cr, fill, PenRule{0, 1.0, PEN_SOLID, false}, path, CAIRO_LINE_JOIN_MITER, *mapping.settings);
}

// Whole ellipses are filled and outlined; arcs run counter-clockwise (in the
// vector's own orientation) from the start direction to the end direction.
void drawObject(cairo_t* cr, const VectorHandle& vector, const EllipseItem& ellipse, const Mapping& mapping)
{
    const auto shape = ellipseShape(vector, ellipse);
    if (!shape)
        return;
    const bool whole = ellipse.fullFigure != 0;
    double from = 0, to = 2 * PI;
    if (!whole) {
        const auto angles = arcAngles(vector, ellipse, *shape);
        if (!angles)
            return;
        std::tie(from, to) = *angles;
        if (to <= from)
            to += 2 * PI;
    }
    auto path = [&](cairo_t* target) {
        cairo_new_path(target);
        cairo_save(target);
        cairo_translate(target, mapping.originX, mapping.originY);
        cairo_scale(target, mapping.scaleX, mapping.scaleY);
        cairo_translate(target, shape->centre.x, shape->centre.y);
        cairo_scale(target, shape->radiusX, shape->radiusY);
        cairo_arc(target, 0, 0, 1, from, to);
        cairo_restore(target);
        if (whole)
            cairo_close_path(target);
    };
    const PenRule stroke = penAt(vector, ellipse.pen, mapping);
    const Point centre = mapping.apply(shape->centre);
    const double reachX = std::fabs(shape->radiusX * mapping.scaleX),
                 reachY = std::fabs(shape->radiusY * mapping.scaleY);
    if (!mapping.mayShow(centre.x - reachX, centre.y - reachY, centre.x + reachX, centre.y + reachY,
                         strokeReach(stroke.width, CAIRO_LINE_JOIN_ROUND)))
        return;
    // cairo flattens an arc into pieces by the square root of its device radius:
    // one of real VDC's far coordinates would take it unbounded time.
    if (reachX > LARGEST_ELLIPSE_REACH || reachY > LARGEST_ELLIPSE_REACH)
        return;
    if (whole) {
        paintShape(cr, brushAt(vector, ellipse.brush, mapping), stroke, path, CAIRO_LINE_JOIN_ROUND,
                   *mapping.settings);
    } else if (stroke.visible) {
        path(cr);
        mapping.settings->stroke(stroke, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cr);
    }
}

// ---- text ------------------------------------------------------------------

// Printable text of code page 1252 (see PlacedText) in UTF-8.
std::string textToUtf8(const std::string& text)
{
    static constexpr uint16_t WINDOWS_80_TO_9F[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string utf8;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        uint32_t code = byte;
        if (byte >= 0x80 && byte <= 0x9F)
            code = WINDOWS_80_TO_9F[byte - 0x80];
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
    const double share = plausibleCapShare(-extents.y_bearing / 100);
    measured.emplace(key, share);
    return share;
}

// Text with its baseline's start at the text's position, turned by its font's escapement.
// Texts are drawn one at a time: cairo's FreeType fonts, shared by every
// thread, fail now and then when two bands draw glyphs of one face at once.
void drawObject(cairo_t* cr, const VectorHandle& vector, const TextItem& item, const Mapping& mapping)
{
    const auto placed = placeText(vector, item, mapping);
    if (!placed)
        return;
    static std::mutex fonts;
    const std::lock_guard<std::mutex> oneAtATime(fonts);
    const Typeface face = typefaceOf(vector, item.font);
    cairo_select_font_face(cr, face.name.c_str(), face.slant, face.weight);
    const double size = placed->pixels / capShare(cr, face);
    if (std::max(size, size * placed->stretch) >= MAX_FONT_SIZE)
        return;  // FreeType refuses it, and the error would end the whole drawing
    cairo_matrix_t matrix;
    cairo_matrix_init_scale(&matrix, size * placed->stretch, size);
    cairo_set_font_matrix(cr, &matrix);
    const Point at = mapping.apply(placed->position);
    mapping.settings->colour(item.colour);  // outside the save, so that the settings stay known
    cairo_save(cr);
    cairo_new_path(cr);
    cairo_translate(cr, at.x, at.y);
    if (placed->angle != 0)
        cairo_rotate(cr, -placed->angle);  // cairo turns clockwise on the device
    cairo_move_to(cr, 0, 0);
    cairo_show_text(cr, textToUtf8(placed->text).c_str());
    cairo_new_path(cr);
    cairo_restore(cr);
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
    if (const auto picture = mapExtent(vector, viewport)) {
        Settings settings(cr);
        Mapping mapping{*picture, drawsOnPixels(cr), 0, 0, 0, 0, &settings};
        cairo_rectangle(cr, viewport.left, viewport.top, static_cast<double>(viewport.right) - viewport.left,
                        static_cast<double>(viewport.bottom) - viewport.top);
        cairo_clip(cr);
        cairo_clip_extents(cr, &mapping.clipLeft, &mapping.clipTop, &mapping.clipRight, &mapping.clipBottom);
        walkObjects(vector, [&](const auto& object) { drawObject(cr, vector, object, mapping); });
    }
    cairo_restore(cr);
}

}  // namespace kernel
