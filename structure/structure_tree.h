// The structure a metafile keeps: its pictures (BEGIN PICTURE's names), and
// in each the application structures (layers, objects, paragraphs) as they
// nest, with what their attributes say and the box around what they draw.
//
// StructureRecorder is a consumer of the reader's output: it records the
// structures' beginnings and ends and grows the innermost open structure's
// box by each primitive drawn (an ended structure's box grows its parent's).
// The boxes are of the geometry in VDC, before clipping and without the
// width of lines. A text's box is estimated: each character from its place
// along the baseline to the next place (the last one 0.7 of the height
// wide), from 0.3 of the height below the baseline to the height above it.
// It keeps hidden structures: what they hold is drawn through it too and
// counts for their boxes (and their parents'), but not for the picture's.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "reader/core/faults.h"
#include "reader/output/output.h"
#include "structure/webcgm_attributes.h"

namespace structure {

struct Box {
    double left = std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
    double right = -std::numeric_limits<double>::infinity();
    double top = -std::numeric_limits<double>::infinity();

    bool empty() const { return left > right; }
    void add(double x, double y);
    void add(const Box& other);
};

struct StructureNode {
    webcgm::StructureAttributes attributes;
    std::string layer;  // its own layer name, else the nearest enclosing structure's
    int32_t depth = 1;
    int64_t primitives = 0;  // drawn inside it, its children's included
    Box bounds;              // VDC
    int32_t parent = -1;     // index in the picture's nodes; -1 for one no other holds
    std::vector<int32_t> children;
};

struct Picture {
    std::string name;
    VectorPoint extentMin{}, extentMax{};  // VDC EXTENT as given; all zero when the picture gives none
    Box bounds;                            // of what it shows
    std::vector<StructureNode> nodes;      // in the order they begin
    std::vector<int32_t> roots;
};

struct StructureTree {
    std::vector<Picture> pictures;
    // The extent the image is drawn with: the last VDC EXTENT given, as the
    // host's vector keeps it (all pictures are drawn into one image).
    VectorPoint imageExtentMin{}, imageExtentMax{};
};

class StructureRecorder {
public:
    // The reader's output that feeds this recorder (it keeps hidden structures).
    CgmOutput output();
    // BEGIN PICTURE: what follows belongs to a new picture.
    void beginPicture(std::string name);
    // Ends what is still open and hands the tree over.
    StructureTree finish();

private:
    static const CgmOutputOps OPS;
    static StructureRecorder& of(void* target) { return *static_cast<StructureRecorder*>(target); }

    Picture& picture();
    void grow(const Box& box);
    int32_t begin(const CgmStructure& structure);
    int32_t end();

    static void extent(void* target, VectorPoint first, VectorPoint second);
    static void background(void*, PackedRgb) {}
    static void clip(void*, const CgmClip&) {}
    static int32_t prepare(void*, const CgmLook&, CgmPrimitive) { return 1; }
    static int32_t lines(void* target, const CgmLook&, const CgmPointRun& run, CgmRunJoin);
    static int32_t area(void* target, const CgmLook&, const PointBuffer& contours, const CgmEdgeFlags*);
    static int32_t polygon(void* target, const CgmLook&, const CgmPointRun& run);
    static int32_t rectangle(void* target, const CgmLook&, GeoPoint first, GeoPoint second);
    static int32_t conic(void* target, const CgmLook&, const CgmConic& conic);
    static int32_t text(void* target, const CgmTextRun& text);
    static int32_t cells(void* target, const CgmCellImage& cells);
    static int32_t marker(void* target, const CgmLook&, const MarkerShape& shape, GeoPoint centre);
    static int32_t figure(void*) { return 1; }
    static int32_t endFigure(void*, const CgmLook&) { return 1; }
    static int32_t beginStructure(void* target, const CgmStructure& structure);
    static int32_t endStructure(void* target);
    static int32_t defineRegion(void*, int32_t, const PointBuffer&) { return 1; }
    static void useRegion(void*, int32_t, CgmRegionUse) {}
    // Boxes are kept in VDC, whatever units a consumer holds widths in.
    static void refineUnits(void*) {}
    // A connecting edge joins points already drawn: it adds nothing to a box.
    static int32_t connectEdge(void*) { return 1; }

    std::vector<Picture> pictures_;
    VectorPoint imageExtentMin_{}, imageExtentMax_{};
    std::vector<int32_t> open_;  // indices of the open structures, innermost last
    int32_t hiddenDepth_ = 0;    // open structures that are hidden
};

// What reading a metafile's structure came to: the tree, or why it stopped.
struct TreeReading {
    StructureTree tree;
    bool ok = false;
    int32_t result = 1;  // the reader's result where it stopped
    CgmFault fault = CgmFault::None;
};

TreeReading readStructureTree(const std::string& path);

// ---- pixels --------------------------------------------------------------------

// A box on the picture's image: x to the right, y downward from its top left.
struct PixelBox {
    double left, top, right, bottom;
};

// `box` on a width x height image, mapped from VDC as the PNG render maps
// the image's extent (kernel/picture_mapping.h); nothing for an empty box or
// an extent without area.
std::optional<PixelBox> pixelBox(const StructureTree& tree, int32_t width, int32_t height, const Box& box);

}  // namespace structure
