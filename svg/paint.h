// How lines are stroked and areas filled, as the raster drawing does it
// (kernel/drawing_context.h, kernel/object_drawing.cpp): pens at least one
// pixel wide, the five pen styles' dashes in multiples of the width, round
// caps for solid lines; hatches one pixel wide, 8 pixels apart, anchored at
// the picture's top left; and what the file adds (caps, joins, mitre limits,
// private dashes, gradients).
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "reader/output/output.h"
#include "svg/document.h"

namespace cgmsvg {

// The joins a kernel item draws with where the file gives none: round for
// lines and arcs, mitre for polygons.
enum class DefaultJoin { Round, Mitre };

// What strokes a line or boundary: a pen (its width the file's, in VDC, not
// rounded) and its caps, joins and dashes; null `stroke`: nothing strokes it.
struct Boundary {
    LogPen pen;
    double width;
    const CgmStroke* stroke;
};

// The line pen, as lines and arcs are drawn.
Boundary lineOf(const CgmLook& look);
// The boundary pen of a closed area or shape, as the vector chooses it
// (reader/output/vector_objects.h): the line pen, the line pen in a hollow
// interior's colour, the edge pen, or none.
Boundary boundaryOf(const CgmLook& look);

// A private line type's dashes as the reader draws them: a dash of no length
// draws nothing, so the gaps either side of it are one; the pattern starts
// with a dash that has a length (the offset moves with it). No lengths where
// no dash has one.
struct PrivateDashes {
    std::vector<double> lengths;
    double offset = 0;
};
PrivateDashes drawnDashes(const CgmStroke& stroke);

class Paint {
public:
    explicit Paint(Document& document) : document_(document) {}

    // ' stroke="..." stroke-width="..." ...' for a pen; ' stroke="none"' for the invisible pen.
    void putStroke(const Boundary& line, DefaultJoin join);
    void putNoStroke() { document_.text().append(" stroke=\"none\""); }
    // ' fill="..."' for the brush (a hatch pattern, written first where new).
    // Call before the element's own markup starts.
    // A hatch `backing` is filled in that colour under its lines (TRANSPARENCY off).
    std::string fillOf(const LogBrush& brush, const PackedRgb* backing = nullptr);
    // A gradient's fill, its definition written first.
    std::string gradientFill(const Gradient& gradient);

private:
    std::string hatchPattern(int32_t hatch, PackedRgb colour, const PackedRgb* backing);
    Document& document_;
    std::unordered_map<uint64_t, std::string> hatches_;
};

}  // namespace cgmsvg
