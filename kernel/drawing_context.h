// What drawing any object of a vector with cairo works with: the mapping onto
// the device with the part of it that can show, the colour and stroke last
// given to cairo, and boxes in device units.
#pragma once

#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "host/platform.h"
#include "host/vector_records.h"
#include "kernel/picture_mapping.h"

namespace kernel {

struct Colour {
    double red, green, blue;
};

inline Colour colourOf(PackedRgb packed)
{
    return {redOf(packed) / 255.0, greenOf(packed) / 255.0, blueOf(packed) / 255.0};
}

inline void setColour(cairo_t* cr, const Colour& colour)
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

inline void clipToViewport(cairo_t* cr, const Rect& viewport)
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

inline Box boundsOf(const std::vector<Point>& points)
{
    Box box{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Point& point : points) {
        box.left = std::fmin(box.left, point.x), box.right = std::fmax(box.right, point.x);
        box.top = std::fmin(box.top, point.y), box.bottom = std::fmax(box.bottom, point.y);
    }
    return box;
}

inline Box grown(const Box& box, double margin)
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

// How far a stroke of `width` reaches past its path: half the width with round
// joins and caps, the miter limit's reach (10 half widths) with miter joins;
// one unit more for anti-aliasing.
inline double strokeReach(double width, cairo_line_join_t join)
{
    return (join == CAIRO_LINE_JOIN_MITER ? 5.0 : 0.5) * width + 1.0;
}

}  // namespace kernel
