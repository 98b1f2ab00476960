// What the two drawings of a vector object share, cairo's (kernel/drawing.cpp)
// and GDI's (kernel/windows/gdi_render.cpp): the mapping of vector coordinates
// onto the device, the reading of items, the walk over the objects, and the
// rules that make pens, brushes, arcs and text come out the same in both.
//
// The vector is read only through its public layout: the extent, background and
// array counts of the VectorHandle, and the items that vkGetItem hands out.
#pragma once

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/platform.h"
#include "host/vector_records.h"
#include "kernel/reference_vector_kernel.h"

namespace kernel {

constexpr double PI = 3.14159265358979323846;
constexpr double FALLBACK_CAP_SHARE = 0.72;  // cap height of a sans face, in ems
constexpr const char* DEFAULT_FACE = "Arial";

struct Point {
    double x, y;
};

// Vector coordinates to device coordinates: origin + scale * value, per axis.
struct PictureMapping {
    double originX, originY, scaleX, scaleY;
    double longerSide;  // of the extent, in vector units

    Point apply(const VectorPoint& point) const
    {
        return {originX + scaleX * point.x, originY + scaleY * point.y};
    }
    double lengthScale() const { return std::sqrt(std::fabs(scaleX * scaleY)); }
    // Device y runs downward, so an upright picture has scales of opposite signs.
    bool mirrored() const { return scaleX * scaleY > 0; }
};

// The extent's first corner at the viewport's lower left, its second at the upper
// right; a vector without an extent has (0, 0)-(32767, 32767). Nothing for an
// extent or viewport without area.
std::optional<PictureMapping> mapExtent(const VectorHandle& vector, const Rect& viewport);

// ---- items -----------------------------------------------------------------

inline const void* itemAt(const VectorArray& array, int32_t index)
{
    return index >= 0 ? vkGetItem(&array, index) : nullptr;
}

inline const VectorPoint* pointAt(const VectorHandle& vector, uint32_t index)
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

inline bool samePlace(const VectorPoint& a, const VectorPoint& b)
{
    return a.x == b.x && a.y == b.y;
}

// ---- the walk over the objects -----------------------------------------------

// A line and the lines after it that continue it with the same pen, drawn as
// one path so that a polyline gets joins and one run of dashes.
struct LineRun {
    int32_t pen = -1;
    std::vector<VectorPoint> points;  // empty when the first line lacks an end point
    int32_t next = 0;                 // the first object after the run
};

// Fills `run` with the run that starts with the line at `index` (its buffer is
// reused from one run to the next).
void lineRunAt(const VectorHandle& vector, int32_t index, LineRun& run);

// Polygons that fill without an outline (the invisible pen) and follow each
// other with the same brush: the pieces of one filled area, drawn as one path
// so that no seam shows between them. The pieces all turn the same way (their
// corners are reordered where needed), so that filled with the nonzero winding
// rule, pieces that overlap fill their overlap too.
struct PieceRun {
    int32_t brush = -1;
    std::vector<std::array<VectorPoint, 4>> pieces;
    int32_t next = 0;  // the first object after the run
};

// Fills `run` with the fill-only polygon at `index` (it has the invisible
// pen) and the ones that continue it.
void pieceRunAt(const VectorHandle& vector, int32_t index, PieceRun& run);

bool hasInvisiblePen(const VectorHandle& vector, int32_t pen);

// Hands every object from `from` up to `to` to `draw(index, object)` in index
// order, with the index of its first object: a LineRun for lines, a PieceRun
// for two or more fill-only polygons in a row, the TextItem, PolygonItem or
// EllipseItem for the others. Missing objects and objects of other types are
// passed over. `from` must start a drawable (0, or an index where
// startsDrawable holds); a run that starts before `to` is handed whole.
template <typename Draw>
void walkObjectsBetween(const VectorHandle& vector, int32_t from, int32_t to, Draw&& draw)
{
    LineRun lines;
    PieceRun pieces;
    for (int32_t index = std::max(from, 0); index < std::min(to, vector.objects.count);) {
        const void* object = itemAt(vector.objects, index);
        if (object == nullptr) {
            ++index;
            continue;
        }
        switch (copyItem<ObjectHeader>(object).type) {
            case OBJECT_LINE:
                lineRunAt(vector, index, lines);
                if (!lines.points.empty())
                    draw(index, static_cast<const LineRun&>(lines));
                index = lines.next;
                continue;
            case OBJECT_TEXT:
                draw(index, copyItem<TextItem>(object));
                break;
            case OBJECT_POLYGON: {
                const PolygonItem polygon = copyItem<PolygonItem>(object);
                if (hasInvisiblePen(vector, polygon.pen)) {
                    pieceRunAt(vector, index, pieces);
                    if (pieces.pieces.size() > 1) {
                        draw(index, static_cast<const PieceRun&>(pieces));
                        index = pieces.next;
                        continue;
                    }
                }
                draw(index, polygon);
                break;
            }
            case OBJECT_ELLIPSE:
                draw(index, copyItem<EllipseItem>(object));
                break;
            default:
                break;
        }
        ++index;
    }
}

// Hands every object of the vector to `draw(object)`, as walkObjectsBetween does.
template <typename Draw>
void walkObjects(const VectorHandle& vector, Draw&& draw)
{
    walkObjectsBetween(vector, 0, vector.objects.count, [&](int32_t, const auto& object) { draw(object); });
}

// Whether no run of the walk reaches from the object before `index` into the
// one at `index`, so that a walk may start there: a walk from 0 starts a
// drawable at every such index.
bool startsDrawable(const VectorHandle& vector, int32_t index);

// The four corners of a polygon, or nothing where one is missing.
std::optional<std::array<VectorPoint, 4>> cornersOf(const VectorHandle& vector, const PolygonItem& polygon);

// ---- pens and brushes --------------------------------------------------------

struct PenRule {
    PackedRgb colour = 0;
    double width = 1.0;  // device units, at least 1
    uint32_t style = PEN_SOLID;
    bool visible = true;
};

// The pen at `index`: a missing pen draws black, one unit wide, solid; a style
// past dash-dot-dot draws solid; the invisible pen draws nothing.
PenRule penAt(const VectorHandle& vector, int32_t index, const PictureMapping& mapping);

struct BrushRule {
    PackedRgb colour = packRgb(255, 255, 255);
    uint32_t style = BRUSH_HOLLOW;
    // Of the hatch as laid on the device: a mirrored picture mirrors the diagonals.
    int32_t hatch = HATCH_HORIZONTAL;
};

// The brush at `index`: a missing brush or an unknown style fills nothing, an
// unknown hatch is horizontal.
BrushRule brushAt(const VectorHandle& vector, int32_t index, const PictureMapping& mapping);

// ---- ellipses and arcs -------------------------------------------------------

struct EllipseShape {
    VectorPoint centre;
    double radiusX, radiusY;  // positive
};

// Nothing for an ellipse without a centre or with a radius that is not a
// positive number.
std::optional<EllipseShape> ellipseShape(const VectorHandle& vector, const EllipseItem& ellipse);

// The parameter angles of an arc's start and end directions (as atan2 gives
// them, each in -pi..pi), or nothing where a direction point is missing.
std::optional<std::pair<double, double>> arcAngles(const VectorHandle& vector, const EllipseItem& ellipse,
                                                   const EllipseShape& shape);

// ---- text --------------------------------------------------------------------

// A text as both drawings lay it out: its characters, bytes of the code page
// its font's charset names (code page 1252 for ANSI_CHARSET, as Windows writes
// it, without the codes the page leaves unassigned), without the control
// characters; its position; and the height of its capitals in device
// units. A text without a height of its own is 1/100 of the extent's longer side high.
// Its baseline runs from the position at `angle` (radians, counter-clockwise on
// the device): the escapement of its font, tenths of a degree counter-clockwise
// in the vector's own coordinates, carried through the mapping, so that a
// mirrored or unevenly scaled picture keeps the baseline on its direction.
// A font with both a width and a height makes its characters `stretch` times
// as wide as its face's own: the ratio of the width to the height, so that a
// width of 500 against a height of -1000 draws them half as wide. Height and
// width are measured in the vector's units across and along the baseline, so a
// picture drawn wider than it is high draws its texts as much wider.
constexpr uint8_t LATIN_CHARSET = 0;  // ANSI_CHARSET: code page 1252

struct PlacedText {
    std::string text;
    VectorPoint position;
    double pixels;
    double angle = 0;
    double stretch = 1;
    uint8_t charset = LATIN_CHARSET;  // of its font
};

// Nothing for a text without characters or position, with nothing printable,
// or too small or too large to draw.
std::optional<PlacedText> placeText(const VectorHandle& vector, const TextItem& text,
                                    const PictureMapping& mapping);

// A face's measured cap height in ems, or the fallback where the measure is
// not plausible.
inline double plausibleCapShare(double measured)
{
    return measured > 0.3 && measured < 1.0 ? measured : FALLBACK_CAP_SHARE;
}

}  // namespace kernel
