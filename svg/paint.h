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

// What strokes a boundary: the line pen, the edge pen, or nothing.
struct Boundary {
    LogPen pen;
    const CgmStroke* stroke;  // null: nothing strokes it
};

// The boundary pen of a closed area or shape, as the vector chooses it: the
// line pen for hollow interiors and where the file gives no edge attribute,
// else the edge pen while edges are visible.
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
    void putStroke(const LogPen& pen, const CgmStroke& stroke, DefaultJoin join);
    void putNoStroke() { document_.text().append(" stroke=\"none\""); }
    // ' fill="..."' for the brush (a hatch pattern, written first where new).
    // Call before the element's own markup starts.
    std::string fillOf(const LogBrush& brush);
    // A gradient's fill, its definition written first.
    std::string gradientFill(const Gradient& gradient);

private:
    std::string hatchPattern(int32_t hatch, PackedRgb colour);
    Document& document_;
    std::unordered_map<uint64_t, std::string> hatches_;
};

}  // namespace cgmsvg
