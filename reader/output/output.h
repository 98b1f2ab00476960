// The reader's one way out: every primitive it draws leaves through a
// CgmOutput. Handlers read parameters, compute geometry in VDC and hand over a
// line run, a closed area, a rectangle, an ellipse or arc, a text run, a cell
// image or a marker, with the look (the attributes that apply). What a
// consumer needs beyond that (its own objects, open figures, the clip) it
// keeps itself: the host's vector (reader/output/vector_output.h) is one
// consumer.
//
// Every operation returns 1 or the result that ends the load.
#pragma once

#include <cstdint>

#include "cgm/precisions.h"
#include "host/vector_records.h"
#include "reader/geometry/curves.h"
#include "reader/geometry/geometry.h"
#include "reader/geometry/gradients.h"
#include "reader/geometry/marker_shapes.h"
#include "reader/geometry/point_buffer.h"
#include "reader/images/cell_grid.h"
#include "reader/output/picture.h"
#include "reader/text/text_fonts.h"

// How INTERIOR STYLE has a closed area drawn (reader/primitives/areas.cpp).
// Graded: filled with the look's gradient (INTERPOLATED INTERIOR), its
// boundary drawn as for Filled.
enum class AreaFill { Hollow, Filled, Empty, Graded };

// How a line or edge is stroked beyond its pen: LINE CAP, LINE JOIN and
// MITRE LIMIT (EDGE CAP, EDGE JOIN), and a private line type's dashes with
// LINE TYPE INITIAL OFFSET and CONTINUATION. All zero (unspecified, no
// dashes) until the file gives one of these elements: the pen alone says how.
enum class CgmCap : int32_t { Unspecified, Butt, Round, Square, Triangle };
enum class CgmDashCap : int32_t { Unspecified, Butt, Match };  // a dash's own ends: butt, or the line's cap
enum class CgmJoin : int32_t { Unspecified, Mitre, Round, Bevel };
enum class CgmContinuation : int32_t { Unspecified, Continue, Restart, Adaptive };

constexpr int32_t CGM_DASH_LENGTHS =
    18;  // a definition's 16 dash elements, an odd count closed by a zero gap

struct CgmStroke {
    double dashes[CGM_DASH_LENGTHS];  // VDC: dash, gap, dash, gap ...; none for the pen's own styles
    int32_t dashCount;                // even
    double dashOffset;                // VDC into the pattern where an element's line starts
    CgmContinuation continuation;     // Continue and Adaptive run the pattern on from the element before
    CgmCap cap;
    CgmDashCap dashCap;
    CgmJoin join;
    double mitreLimit;  // MITRE LIMIT: a mitre longer than this many widths is bevelled
    int32_t element;    // the reader's count of elements: which element a line belongs to
};

// The edge attributes as a pen would carry them.
struct CgmEdgeLook {
    uint32_t style;     // pen style of EDGE TYPE
    int32_t width;      // EDGE WIDTH in whole VDC units
    double exactWidth;  // EDGE WIDTH in VDC, not rounded
    PackedRgb colour;   // EDGE COLOUR
    bool visible;       // EDGE VISIBILITY
    bool given;         // the file gave an edge attribute: closed areas use the edge pen
    CgmStroke stroke;   // EDGE CAP, EDGE JOIN and a private EDGE TYPE's dashes
};

// TRANSPARENCY off (`opaque`): a hatched interior is drawn over its area
// filled in the auxiliary colour, where it would otherwise show through.
struct CgmBacking {
    bool opaque;
    PackedRgb colour;  // AUXILIARY COLOUR
};

// What primitives are drawn with, resolved from the attribute elements. The
// line and fill attributes are held as the host's pen and brush records;
// `penChanges` and `brushChanges` count their changes, so that a consumer
// that keeps objects for them knows when they are out of date.
struct CgmLook {
    PenDescriptor pen;  // its width the LINE WIDTH in whole VDC units
    double lineWidth;   // LINE WIDTH in VDC, not rounded
    BrushDescriptor brush;
    uint32_t penChanges;
    uint32_t brushChanges;
    AreaFill fill;
    CgmEdgeLook edge;
    PackedRgb markerColour;
    PackedRgb hollowColour;  // a hollow interior's boundary: FILL COLOUR, until given the line pen's first
    Gradient gradient;   // while `fill` is Graded: in VDC, as INTERPOLATED INTERIOR and FILL REFERENCE POINT
                         // give it
    CgmStroke stroke;    // the line's caps, join and private dashes
    CgmBacking backing;  // TRANSPARENCY and AUXILIARY COLOUR
};

// What a primitive is about to draw with; a consumer that keeps objects
// for the look makes them ready here, before the primitive's geometry.
enum class CgmPrimitive {
    Lines,    // a polyline, a Bézier or a straight arc: the line attributes
    Polygon,  // a POLYGON: the line attributes when it is hollow and no figure is open
    Shape,    // RECTANGLE, CIRCLE, ELLIPSE: line and fill attributes, and the boundary's
    Arc,      // an arc: line and fill attributes
    Markers,  // POLYMARKER: the marker colour
};

// Points of a line run: either decoded, or the element's own point list.
struct CgmPointRun {
    const GeoPoint* points;  // decoded, or null
    const uint8_t* bytes;    // the encoded points when `points` is null
    CgmNumberFormat format;  // of the encoded points' coordinates
    int32_t count;
};

inline CgmPointRun decodedRun(const GeoPoint* points, int32_t count)
{
    return {points, nullptr, CGM_INT16, count};
}

// Point `index` of a run, decoded.
GeoPoint decodedPoint(const CgmPointRun& run, int32_t index);

// How the points of a run are joined: each to the next, and back to the
// first when closed; or in pairs, each pair a line.
enum class CgmRunJoin { Open, Closed, Pairs };

// Which edges of a POLYGON SET's contours are visible: the edge leaving point `point`.
struct CgmEdgeFlags {
    bool (*visible)(const void* context, int32_t point);
    const void* context;
};

// An ellipse or elliptical arc. `item` is the upright form the host's
// ellipse item holds (centre, radii and, for an arc, its start and end points
// turned counter-clockwise); `frame` the same curve for flattening. A whole
// ellipse is a shape (its boundary pen, filled); an arc draws with the line pen.
struct CgmConic {
    ConicFrame frame;
    GeoPoint centre;
    float radiusX, radiusY;
    GeoPoint start, end;  // of an arc
    bool whole;
    bool flattened;  // no upright item holds it: drawn as flattened lines (and pieces)
};

// One text run: `count` characters (Unicode code points, in the order they
// are drawn from left to right along the baseline) in `font`, each
// character's baseline starting at its place in `places`; the run starts at
// `position` (the first place, or the text's position when it has no
// characters). Along the baseline angle `escapement` (tenths of a degree),
// `stretch` thousandths as wide as its face.
struct CgmTextRun {
    const uint32_t* characters;
    const GeoPoint* places;
    int32_t count;
    GeoPoint position;
    float height;  // signed as the file gave it; 0 for the consumer's default
    PackedRgb colour;
    FontChoice font;
    int32_t escapement;
    int32_t stretch;
    bool reversed;  // TEXT PATH left: the text's own order is the drawn order reversed
};

// Cells of a cell array or tile: the colour list, its layout and place, and
// how a cell's value becomes a colour.
struct CgmCellImage {
    const uint8_t* bytes;
    int32_t length;
    int32_t listOffset;
    CellListFormat format;
    CellFrame frame;
    PackedRgb (*colour)(void* context, const CellColour& cell);
    void* context;
    const PackedRgb* transparent;  // TRANSPARENT CELL COLOUR: cells of this colour are not drawn; or null
};

// The clip: what is drawn is clipped to `box` while `on`.
struct CgmClip {
    ClipBox box;
    bool on;
};

// An application structure (BEGIN APPLICATION STRUCTURE .. END APPLICATION
// STRUCTURE) as its header gives it. Texts are NUL-terminated and valid
// during beginStructure; the attributes the reader does not interpret
// ('linkuri', 'screentip', 'region', ...) are kept as a type and the record's
// values as text, separated by tabs. An identifier, type, name or layer
// longer than its room is cut; an attribute whose value is longer, or one
// past the attributes kept or the header's room, is dropped and counted.
constexpr int32_t CGM_STRUCTURE_TEXT =
    64 * 1024;  // bytes of one text (an identifier, a value), the NUL included
constexpr int32_t CGM_ATTRIBUTE_VALUE = CGM_STRUCTURE_TEXT;
constexpr int32_t CGM_STRUCTURE_ATTRIBUTES = 64;            // attributes kept as text, of one structure
constexpr int32_t CGM_STRUCTURE_HEADER_TEXT = 1024 * 1024;  // bytes of all the texts of one header

struct CgmStructureAttribute {
    const char* type;
    const char* value;
};

struct CgmStructure {
    const char* id;
    const char* type;   // "layer", "grobject", "para", "subpara"
    const char* name;   // its 'name' attribute
    const char* layer;  // its 'layername' attribute
    bool stateList;     // inheritance flag STATE LIST; false for APPLICATION STRUCTURE
    bool visible;       // false: what it holds is drawn through no operation until its end
    int32_t depth;      // 1 for a structure no other holds
    const CgmStructureAttribute* attributes;
    int32_t attributeCount;
    int32_t attributesDropped;  // attributes not kept (see above)
};
// Protection regions: what the primitives between BEGIN PROTECTION REGION and
// END PROTECTION REGION bound (closed contours in VDC, inside by the even-odd
// rule; the reader collects them, they are not drawn). PROTECTION REGION
// INDICATOR then has a region clip what is drawn to its inside, or shield it
// (keep only what lies outside), together with the clip rectangle and every
// other region in use. A metafile uses at most CGM_MAX_PROTECTION_REGIONS
// region indices, and a region has at most CGM_MAX_REGION_POINTS points.
constexpr int32_t CGM_MAX_PROTECTION_REGIONS = 16;
constexpr int32_t CGM_MAX_REGION_POINTS = 4096;

enum class CgmRegionUse { Off, Clip, Shield };

struct CgmOutputOps {
    // VDC EXTENT's corners as given, and the background colour.
    void (*extent)(void* target, VectorPoint first, VectorPoint second);
    void (*background)(void* target, PackedRgb colour);
    void (*clip)(void* target, const CgmClip& clip);
    int32_t (*prepare)(void* target, const CgmLook& look, CgmPrimitive primitive);
    int32_t (*lines)(void* target, const CgmLook& look, const CgmPointRun& run, CgmRunJoin join);
    // Contours (each closed) filled by the even-odd rule as `look.fill` says,
    // their boundary drawn; with `flags`, only the flagged edges.
    int32_t (*area)(void* target, const CgmLook& look, const PointBuffer& contours,
                    const CgmEdgeFlags* flags);
    // One closed contour: a POLYGON.
    int32_t (*polygon)(void* target, const CgmLook& look, const CgmPointRun& run);
    int32_t (*rectangle)(void* target, const CgmLook& look, GeoPoint first, GeoPoint second);
    int32_t (*conic)(void* target, const CgmLook& look, const CgmConic& conic);
    int32_t (*text)(void* target, const CgmTextRun& text);
    int32_t (*cells)(void* target, const CgmCellImage& cells);
    int32_t (*marker)(void* target, const CgmLook& look, const MarkerShape& shape, GeoPoint centre);
    // BEGIN FIGURE, NEW REGION, END FIGURE: what is drawn between them is
    // the boundary of one closed area, filled at its end with `look`.
    int32_t (*beginFigure)(void* target);
    int32_t (*newRegion)(void* target);
    int32_t (*endFigure)(void* target, const CgmLook& look);
    // An application structure's body begins and its END APPLICATION
    // STRUCTURE; each begun structure is ended, the innermost first.
    int32_t (*beginStructure)(void* target, const CgmStructure& structure);
    int32_t (*endStructure)(void* target);
    // The boundary of protection region `index` (replacing one defined
    // before); no contours for a region that encloses nothing.
    int32_t (*defineRegion)(void* target, int32_t index, const PointBuffer& contours);
    // How region `index` clips what is drawn from now on (Off until told).
    void (*useRegion)(void* target, int32_t index, CgmRegionUse use);
    // The file gives widths finer than whole VDC units hold: told once,
    // before the first primitive, or never. An output that holds widths as
    // whole numbers takes finer units.
    void (*refineUnits)(void* target);
    // CONNECTING EDGE: in an open figure, the edge from where the last
    // primitive ended to where the next one starts (or back to the region's
    // start when none follows) is an edge of the boundary, drawn; without it
    // such a gap, and the edge closing a region, bound the area undrawn.
    int32_t (*connectEdge)(void* target);
};

struct CgmOutput {
    const CgmOutputOps* ops;
    void* target;
    // A consumer that keeps hidden structures (each is announced with
    // `visible` false): what they hold is drawn through it too.
    bool keepsHidden = false;
};
