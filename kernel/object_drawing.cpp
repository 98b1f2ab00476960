// Drawing of the vector's shapes with cairo, anti-aliased. The rules for pens,
// brushes and arcs are those of the GDI drawing too (kernel/picture_mapping.h).
#include "kernel/object_drawing.h"

#include <cmath>
#include <tuple>
#include <vector>

#include "kernel/drawing.h"

namespace kernel {

namespace {

// The largest radius of an ellipse drawn, in device units; a larger one is not drawn.
constexpr double LARGEST_ELLIPSE_REACH = 1e7;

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

}  // namespace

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

}  // namespace kernel
