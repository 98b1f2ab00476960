// Drawing of a vector object with cairo: lines, polygons, ellipses, arcs and
// text, with the pens, brushes and fonts of the vector, anti-aliased. The
// mapping, the walk over the objects and the rules for pens, brushes, arcs and
// text are those of the GDI drawing too (kernel/picture_mapping.h).
#include "kernel/drawing.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "kernel/picture_mapping.h"
#include "kernel/render_threads.h"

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

void clipToViewport(cairo_t* cr, const Rect& viewport)
{
    cairo_rectangle(cr, viewport.left, viewport.top, static_cast<double>(viewport.right) - viewport.left,
                    static_cast<double>(viewport.bottom) - viewport.top);
    cairo_clip(cr);
}

// Rows top .. bottom of the picture, drawn on their own onto a target that
// holds the whole picture.
struct Band {
    int32_t top, bottom;
};

// A box in device units.
struct Box {
    double left, top, right, bottom;
};

Box boundsOf(const std::vector<Point>& points)
{
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& point : points) {
        box.left = std::fmin(box.left, point.x), box.right = std::fmax(box.right, point.x);
        box.top = std::fmin(box.top, point.y), box.bottom = std::fmax(box.bottom, point.y);
    }
    return box;
}

Box grown(const Box& box, double margin)
{
    return {box.left - margin, box.top - margin, box.right + margin, box.bottom + margin};
}

struct Mapping : PictureMapping {
    bool pixelGrid;  // drawing onto an image rather than a vector surface
    // What the target can show, in device units: an object wholly outside it
    // draws nothing and is not handed to cairo.
    double clipLeft, clipTop, clipRight, clipBottom;
    Settings* settings;
    Rect viewport;
    const Band* band = nullptr;  // the rows drawn, when not the whole picture

    // Whether anything within `margin` of the box from (x1, y1) to (x2, y2) can show.
    bool mayShow(double x1, double y1, double x2, double y2, double margin) const
    {
        return x2 + margin >= clipLeft && x1 - margin <= clipRight && y2 + margin >= clipTop &&
               y1 - margin <= clipBottom;
    }
    bool mayShow(const Box& box) const { return mayShow(box.left, box.top, box.right, box.bottom, 0); }
    bool mayShow(const std::vector<Point>& points, double margin) const
    {
        return mayShow(grown(boundsOf(points), margin));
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

// The extents of the clip that the current path would make where the whole
// picture is drawn, rather than the band of it (the path stays).
void pictureClipExtents(cairo_t* cr, const Mapping& mapping, double* x1, double* y1, double* x2, double* y2)
{
    cairo_path_t* path = cairo_copy_path(cr);
    cairo_new_path(cr);
    cairo_save(cr);
    cairo_reset_clip(cr);
    clipToViewport(cr, mapping.viewport);
    cairo_append_path(cr, path);
    cairo_clip(cr);
    cairo_clip_extents(cr, x1, y1, x2, y2);
    cairo_restore(cr);
    cairo_append_path(cr, path);
    cairo_path_destroy(path);
}

// Hatch lines over the current path, one unit wide and HATCH_SPACING apart,
// anchored at the drawing origin so that neighbouring shapes' hatches line up.
// The brush's diagonals are already those of the device (brushAt).
// In a band, the lines are laid over the path's extents within the whole
// picture, as when the whole picture is drawn, so that the band cuts the same
// lines rather than ending them at its edge.
void hatchPath(cairo_t* cr, const BrushRule& fill, const Mapping& mapping)
{
    double x1, y1, x2, y2;
    if (mapping.band != nullptr)
        pictureClipExtents(cr, mapping, &x1, &y1, &x2, &y2);
    cairo_save(cr);
    cairo_clip(cr);
    if (mapping.band == nullptr)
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
                cairo_line_join_t join, const Mapping& mapping)
{
    Settings& settings = *mapping.settings;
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
        hatchPath(cr, fill, mapping);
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
    paintShape(cr, brushAt(vector, polygon.brush, mapping), stroke, path, CAIRO_LINE_JOIN_MITER, mapping);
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
    paintShape(cr, fill, PenRule{0, 1.0, PEN_SOLID, false}, path, CAIRO_LINE_JOIN_MITER, mapping);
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
        paintShape(cr, brushAt(vector, ellipse.brush, mapping), stroke, path, CAIRO_LINE_JOIN_ROUND, mapping);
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

// A context of its own on the drawing's target, with the drawing's matrix,
// clip, colour and font, to show one text through. FreeType refuses some sizes
// and stretches that no limit describes, and a failed font leaves its context
// in error for good: the text's own context takes the error, and the drawing
// goes on without that text. Where the clip is not a list of rectangles, the
// text is shown on the drawing's context itself.
class TextContext {
public:
    explicit TextContext(cairo_t* drawing) : drawing_(drawing)
    {
        cairo_rectangle_list_t* clip = cairo_copy_clip_rectangle_list(drawing);
        if (clip->status == CAIRO_STATUS_SUCCESS) {
            own_ = cairo_create(cairo_get_target(drawing));
            cairo_matrix_t matrix;
            cairo_get_matrix(drawing, &matrix);
            cairo_set_matrix(own_, &matrix);
            for (int i = 0; i < clip->num_rectangles; ++i) {
                const cairo_rectangle_t& box = clip->rectangles[i];
                cairo_rectangle(own_, box.x, box.y, box.width, box.height);
            }
            cairo_clip(own_);
            cairo_set_source(own_, cairo_get_source(drawing));
            cairo_set_operator(own_, cairo_get_operator(drawing));
            cairo_set_antialias(own_, cairo_get_antialias(drawing));
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_get_font_options(drawing, options);
            cairo_set_font_options(own_, options);
            cairo_font_options_destroy(options);
            cairo_set_font_face(own_, cairo_get_font_face(drawing));
            cairo_get_font_matrix(drawing, &matrix);
            cairo_set_font_matrix(own_, &matrix);
        }
        cairo_rectangle_list_destroy(clip);
    }
    ~TextContext()
    {
        if (own_ != nullptr)
            cairo_destroy(own_);
    }
    TextContext(const TextContext&) = delete;
    TextContext& operator=(const TextContext&) = delete;

    cairo_t* context() const { return own_ != nullptr ? own_ : drawing_; }

private:
    cairo_t* drawing_;
    cairo_t* own_ = nullptr;
};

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
    TextContext text(cr);
    cairo_t* on = text.context();
    cairo_save(on);
    cairo_new_path(on);
    cairo_translate(on, at.x, at.y);
    if (placed->angle != 0)
        cairo_rotate(on, -placed->angle);  // cairo turns clockwise on the device
    cairo_move_to(on, 0, 0);
    cairo_show_text(on, textToUtf8(placed->text).c_str());
    cairo_new_path(on);
    cairo_restore(on);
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

// Fills the target (or the band of it) with the background, then draws the
// objects that `walk` hands to its callback, clipped to the viewport.
template <typename Walk>
void drawPicture(cairo_t* cr, const VectorHandle& vector, const Rect& viewport, const Band* band, Walk&& walk)
{
    cairo_save(cr);
    if (band != nullptr) {
        cairo_rectangle(cr, 0, band->top, cairo_image_surface_get_width(cairo_get_target(cr)),
                        static_cast<double>(band->bottom) - band->top);
        cairo_clip(cr);
    }
    setColour(cr, colourOf(vector.background));
    cairo_paint(cr);
    if (const auto picture = mapExtent(vector, viewport)) {
        Settings settings(cr);
        Mapping mapping{*picture, drawsOnPixels(cr), 0, 0, 0, 0, &settings, viewport, band};
        clipToViewport(cr, viewport);
        cairo_clip_extents(cr, &mapping.clipLeft, &mapping.clipTop, &mapping.clipRight, &mapping.clipBottom);
        walk([&](const auto& object) { drawObject(cr, vector, object, mapping); });
    }
    cairo_restore(cr);
}

// ---- drawing in bands --------------------------------------------------------

// A drawable of the walk (its first object), the device rows it may paint and
// a rough measure of the work it takes, in about pixels.
struct Planned {
    int32_t index;
    float top, bottom;
    float cost;
};

struct Reach {
    Box box;
    double cost;
};

// How much of the work of filling a shape goes with its rows, its edges
// stepping down them, rather than with its pixels.
constexpr double ROW_COST = 4.0;
constexpr double PIXEL_COST = 1.0 / 16;

double fillCost(const Box& box)
{
    const double height = box.bottom - box.top, width = box.right - box.left;
    return ROW_COST * height + PIXEL_COST * height * width;
}

// The planned boxes add one unit to what the drawing culls by, for the half
// pixel that snapping to the pixel grid may move an outline.
constexpr double PLAN_MARGIN = 1.0;

std::optional<Reach> reachOf(const VectorHandle& vector, const LineRun& run, const Mapping& mapping)
{
    const PenRule stroke = penAt(vector, run.pen, mapping);
    if (!stroke.visible)
        return std::nullopt;
    thread_local std::vector<Point> points;
    points.clear();
    double length = 0;
    for (const VectorPoint& point : run.points) {
        points.push_back(mapping.apply(point));
        if (points.size() > 1) {
            const Point& a = points[points.size() - 2];
            length += std::fabs(points.back().x - a.x) + std::fabs(points.back().y - a.y);
        }
    }
    const double reach = strokeReach(stroke.width, CAIRO_LINE_JOIN_ROUND) + PLAN_MARGIN;
    return Reach{grown(boundsOf(points), reach),
                 (length + ROW_COST * points.size()) * (1 + stroke.width / 4)};
}

std::optional<Reach> reachOf(const VectorHandle& vector, const PolygonItem& polygon, const Mapping& mapping)
{
    const auto corners = cornersOf(vector, polygon);
    if (!corners)
        return std::nullopt;
    std::vector<Point> points;
    for (const VectorPoint& corner : *corners)
        points.push_back(mapping.apply(corner));
    const PenRule stroke = penAt(vector, polygon.pen, mapping);
    const double reach = stroke.visible ? strokeReach(stroke.width, CAIRO_LINE_JOIN_MITER) : 1.0;
    const Box box = grown(boundsOf(points), reach + PLAN_MARGIN);
    return Reach{box, fillCost(box)};
}

std::optional<Reach> reachOf(const VectorHandle& vector, const PieceRun& run, const Mapping& mapping)
{
    const BrushRule fill = brushAt(vector, run.brush, mapping);
    if (fill.style != BRUSH_SOLID && fill.style != BRUSH_HATCHED)
        return std::nullopt;
    std::optional<Box> all;
    double cost = 0;
    std::vector<Point> corners;
    for (const auto& piece : run.pieces) {
        corners.clear();
        for (const VectorPoint& corner : piece)
            corners.push_back(mapping.apply(corner));
        const Box box = grown(boundsOf(corners), 1.0 + PLAN_MARGIN);
        cost += fillCost(box);
        if (!all)
            all = box;
        all = Box{std::fmin(all->left, box.left), std::fmin(all->top, box.top),
                  std::fmax(all->right, box.right), std::fmax(all->bottom, box.bottom)};
    }
    if (!all)
        return std::nullopt;
    return Reach{*all, cost};
}

std::optional<Reach> reachOf(const VectorHandle& vector, const EllipseItem& ellipse, const Mapping& mapping)
{
    const auto shape = ellipseShape(vector, ellipse);
    if (!shape)
        return std::nullopt;
    const PenRule stroke = penAt(vector, ellipse.pen, mapping);
    const Point centre = mapping.apply(shape->centre);
    const double reachX = std::fabs(shape->radiusX * mapping.scaleX),
                 reachY = std::fabs(shape->radiusY * mapping.scaleY);
    const Box box = grown(Box{centre.x - reachX, centre.y - reachY, centre.x + reachX, centre.y + reachY},
                          strokeReach(stroke.width, CAIRO_LINE_JOIN_ROUND) + PLAN_MARGIN);
    return Reach{box, fillCost(box)};
}

// A text's glyphs lie within a box laid along its baseline: from two ems
// before its start to two ems past each character, and two ems above and
// below the baseline, an em being at most its capitals' height over the
// smallest share of a cap height that capShare accepts. That is wider than
// any Latin face draws; rotated with the baseline.
std::optional<Reach> reachOf(const VectorHandle& vector, const TextItem& item, const Mapping& mapping)
{
    const auto placed = placeText(vector, item, mapping);
    if (!placed)
        return std::nullopt;
    constexpr double LEAST_CAP_SHARE = 0.3, EMS = 2.0;
    const double em = placed->pixels / LEAST_CAP_SHARE;
    const double characters = static_cast<double>(placed->text.size());
    const double start = -EMS * em * placed->stretch, end = EMS * em * placed->stretch * (characters + 1);
    const Point at = mapping.apply(placed->position);
    const double c = std::cos(placed->angle), s = std::sin(placed->angle);
    std::vector<Point> corners;
    for (const double along : {start, end}) {
        for (const double up : {-EMS * em, EMS * em})
            corners.push_back({at.x + along * c - up * s, at.y - along * s - up * c});
    }
    return Reach{grown(boundsOf(corners), 1.0 + PLAN_MARGIN), characters * em * em * PIXEL_COST * 4};
}

// The drawables from `from` up to `to` whose boxes meet the picture, in index order.
void planObjects(const VectorHandle& vector, const Mapping& mapping, int32_t from, int32_t to,
                 std::vector<Planned>& plan)
{
    walkObjectsBetween(vector, from, to, [&](int32_t index, const auto& object) {
        const auto reach = reachOf(vector, object, mapping);
        if (reach && mapping.mayShow(reach->box))
            plan.push_back({index, static_cast<float>(reach->box.top), static_cast<float>(reach->box.bottom),
                            static_cast<float>(reach->cost)});
    });
}

// The drawables of the whole vector, planned in parts on `parts` threads, each
// part starting where a drawable starts.
std::vector<Planned> planDrawing(const VectorHandle& vector, const Mapping& mapping, int32_t parts)
{
    const int32_t count = vector.objects.count;
    std::vector<int32_t> starts;
    for (int32_t part = 0; part < parts; ++part) {
        int32_t start = static_cast<int32_t>(count * int64_t{part} / parts);
        while (start < count && !startsDrawable(vector, start))
            ++start;
        starts.push_back(std::max(start, starts.empty() ? 0 : starts.back()));
    }
    starts.push_back(count);
    std::vector<std::vector<Planned>> planned(static_cast<size_t>(parts));
    onThreads(parts, [&](int32_t part) {
        planObjects(vector, mapping, starts[part], starts[part + 1], planned[static_cast<size_t>(part)]);
    });
    std::vector<Planned> plan;
    for (const auto& part : planned)
        plan.insert(plan.end(), part.begin(), part.end());
    return plan;
}

// Cuts rows 0 .. rows into `bands` bands of about equal cost: each drawable's
// cost spread evenly over its rows, beside a cost of every row's pixels.
std::vector<Band> bandsOfEqualCost(const std::vector<Planned>& plan, int32_t rows, int32_t width,
                                   int32_t bands, int32_t fewestRows)
{
    std::vector<double> change(static_cast<size_t>(rows) + 1, 0.0);  // of the cost per row, from a row on
    double perRow = PIXEL_COST * width;
    for (const Planned& object : plan) {
        const double top = std::clamp<double>(std::floor(object.top), 0, rows),
                     bottom = std::clamp<double>(std::ceil(object.bottom) + 1, 0, rows);
        if (bottom <= top)
            continue;
        const double density = object.cost / (bottom - top);
        change[static_cast<size_t>(top)] += density;
        change[static_cast<size_t>(bottom)] -= density;
    }
    std::vector<double> before(static_cast<size_t>(rows) + 1, 0.0);  // the cost of the rows above each
    double density = 0;
    for (int32_t row = 0; row < rows; ++row) {
        density += change[static_cast<size_t>(row)];
        before[static_cast<size_t>(row) + 1] = before[static_cast<size_t>(row)] + density + perRow;
    }
    std::vector<Band> cut;
    int32_t top = 0;
    for (int32_t band = 1; band <= bands; ++band) {
        int32_t bottom = rows;
        if (band < bands) {
            const double share = before.back() * band / bands;
            bottom =
                static_cast<int32_t>(std::lower_bound(before.begin(), before.end(), share) - before.begin());
            bottom = std::clamp(bottom, top + fewestRows, rows - (bands - band) * fewestRows);
        }
        cut.push_back({top, bottom});
        top = bottom;
    }
    return cut;
}

}  // namespace

void drawVector(cairo_t* cr, const VectorHandle& vector, const Rect& viewport)
{
    drawPicture(cr, vector, viewport, nullptr, [&](auto&& draw) { walkObjects(vector, draw); });
}

bool drawVectorInBands(cairo_surface_t* surface, const VectorHandle& vector, const Rect& viewport,
                       int32_t bands, int32_t fewestRows)
{
    const int32_t rows = cairo_image_surface_get_height(surface),
                  width = cairo_image_surface_get_width(surface);
    bands = std::clamp(bands, 1, std::max(1, rows / std::max(1, fewestRows)));
    std::vector<Planned> plan;
    if (const auto picture = mapExtent(vector, viewport)) {
        Mapping whole{*picture, true, 0, 0, 0, 0, nullptr, viewport, nullptr};
        whole.clipLeft = std::max(0, viewport.left), whole.clipTop = std::max(0, viewport.top);
        whole.clipRight = std::min(width, viewport.right), whole.clipBottom = std::min(rows, viewport.bottom);
        plan = planDrawing(vector, whole, bands);
    }
    const std::vector<Band> cut = bandsOfEqualCost(plan, rows, width, bands, std::max(1, fewestRows));

    cairo_surface_flush(surface);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    std::atomic<bool> drawn{true};
    onThreads(static_cast<int32_t>(cut.size()), [&](int32_t index) {
        const Band& band = cut[static_cast<size_t>(index)];
        // A surface of its own over the whole picture's pixels, so that the
        // band draws in the coordinates of the whole and its clip keeps it to its rows.
        cairo_surface_t* view =
            cairo_image_surface_create_for_data(pixels, CAIRO_FORMAT_RGB24, width, rows, stride);
        cairo_t* cr = cairo_create(view);
        drawPicture(cr, vector, viewport, &band, [&](auto&& draw) {
            for (const Planned& object : plan) {
                if (object.bottom >= band.top && object.top <= band.bottom)
                    walkObjectsBetween(vector, object.index, object.index + 1,
                                       [&](int32_t, const auto& item) { draw(item); });
            }
        });
        if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
            drawn = false;
        cairo_destroy(cr);
        cairo_surface_flush(view);
        cairo_surface_destroy(view);
    });
    cairo_surface_mark_dirty(surface);
    return drawn;
}

}  // namespace kernel
