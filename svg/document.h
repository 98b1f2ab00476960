// The document the writer streams: its header once the picture's extent is
// known, the mapping of VDC onto the viewBox, ids, path data, and the groups
// that clip what is drawn.
//
// The viewBox is the VDC extent itself, mirrored where the extent runs the
// other way so that its first corner shows at the lower left, as in the
// raster drawing: u = sx x, v = -sy y with sx, sy the signs of the extent.
// Integer VDC stays integer; one pixel is 1 / unitPixels of a unit. The root
// sets what most elements share (round caps and joins, no fill, the even-odd
// rule), so that elements say only where they differ.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "reader/output/output.h"
#include "svg/svg_stream.h"

namespace cgmsvg {

// How the picture is sized: in pixels, as the raster drawing at the same size.
struct SvgSize {
    int32_t width = 800;
    int32_t height = 800;
    bool stretched = false;  // the picture fills the size whatever its aspect
};

struct Frame {
    double signX = 1, signY = 1;
    double minU = 0, minV = 0, spanU = 32767, spanV = 32767;
    double unitPixels = 1;            // pixels per VDC unit (the mean of the two axes')
    double pixelsU = 1, pixelsV = 1;  // pixels per unit along each axis
    double offsetU = 0, offsetV = 0;  // pixels from the image's edge to the viewBox's (centred in it)
    double longerSide = 32767;
    NumberFormat format;

    double u(double x) const { return signX * x; }
    double v(double y) const { return -signY * y; }
    // One pixel in VDC units.
    double pixel() const { return 1 / unitPixels; }
    bool mirrored() const { return signX * signY < 0; }
    // The centre of the pixel column or row that holds a coordinate of the viewBox.
    double columnCentre(double u) const
    {
        return minU + (std::floor((u - minU) * pixelsU + offsetU) + 0.5 - offsetU) / pixelsU;
    }
    double rowCentre(double v) const
    {
        return minV + (std::floor((v - minV) * pixelsV + offsetV) + 0.5 - offsetV) / pixelsV;
    }
    // Whether a line `width` VDC units wide is drawn an odd number of pixels
    // wide, so that the raster drawing centres its straight segments on pixels.
    bool snaps(double width) const { return std::lround(std::fmax(1.0, width * unitPixels)) % 2 == 1; }
};

// Path data in few characters: absolute moves, relative lines. Runs and
// contours drawn with `snapped` have their horizontal and vertical segments
// moved onto pixel centres, as the raster drawing moves those of a line an
// odd number of pixels wide.
class PathData {
public:
    PathData(std::string& out, const Frame& frame, bool snapped = false)
        : out_(out), frame_(frame), snapped_(snapped)
    {
    }
    void moveTo(GeoPoint point);
    void lineTo(GeoPoint point);
    void close() { out_.push_back('z'), command_ = 'z'; }
    // The points of a run, joined as `join` says.
    void run(const CgmPointRun& run, CgmRunJoin join);
    // Each contour of `contours` as a closed subpath.
    void contours(const PointBuffer& contours);

private:
    void pair(int64_t x, int64_t y);
    void moveToView(double u, double v);
    void lineToView(double u, double v);
    // The points gathered in `view_` (viewBox coordinates) as one subpath.
    void putGathered(bool closed);
    std::string& out_;
    const Frame& frame_;
    bool snapped_;
    std::vector<GeoPoint> view_;
    int64_t x_ = 0, y_ = 0;
    char command_ = 0;
};

class Document {
public:
    Document(std::FILE* file, const SvgSize& size);

    SvgStream out;
    const Frame& frame() const { return frame_; }
    std::string& text() { return out.text(); }

    void setExtent(VectorPoint first, VectorPoint second);
    void setBackground(PackedRgb colour) { background_ = colour; }
    // Writes the header, once, before the first thing drawn.
    void begin();
    bool begun() const { return begun_; }
    // Closes every group and the document, and flushes; false if a write failed.
    bool finish();

    // A new id: the prefix and a number, one no other element has.
    std::string newId(const char* prefix);
    // `wanted` made unique among the ids of the document (those newId made too).
    std::string uniqueId(const std::string& wanted);

    // A coordinate pair "u v" (or "u,v" with `comma`) and a length in VDC units.
    void point(GeoPoint point, char separator = ' ');
    void length(double value) { frame_.format.put(text(), value); }
    // ' name="length"'.
    void attribute(const char* name, double value)
    {
        std::string& t = text();
        t.push_back(' ');
        t.append(name);
        t.append("=\"");
        length(value);
        t.push_back('"');
    }

    // The clip: the rectangle and the protection regions in use. Groups that
    // clip are opened lazily before what is drawn, and closed whenever a
    // structure's group begins or ends.
    void setClip(const CgmClip& clip);
    void defineRegion(int32_t index, const PointBuffer& contours);
    void useRegion(int32_t index, CgmRegionUse use);
    void closeClipGroups();
    void openClipGroups();
    // Whether the clip rectangle, when on, holds the point.
    bool clipHolds(GeoPoint point) const;

    // Before anything is drawn: the header, the clip's groups, and a flush when due.
    void beforeDrawing()
    {
        out.drain();
        if (!begun_)
            begin();
        if (!clipCurrent_)
            openClipGroups();
    }

    // Before a definition (a pattern, a gradient, a symbol): the header.
    void beforeDefinition()
    {
        if (!begun_)
            begin();
    }

    // A group of its own (a structure's) that holds clip groups in turn.
    void openGroup() { ++groups_; }
    void closeGroup()
    {
        if (groups_ > 0)
            --groups_, out.put("</g>");
    }
    int32_t openGroups() const { return groups_; }

private:
    struct Region {
        int32_t index = -1;           // the file's region index; -1: a free slot
        std::string inside, outside;  // its clipPaths' ids; empty: not defined
        bool empty = true;
        CgmRegionUse use = CgmRegionUse::Off;
    };
    void putClipPath(const std::string& id, const PointBuffer* contours, bool outside);
    Region* regionSlot(int32_t index);

    Frame frame_;
    SvgSize size_;
    PackedRgb background_ = 0xFFFFFF;
    bool begun_ = false;
    int64_t nextId_ = 0;
    std::unordered_set<std::string> ids_;
    CgmClip clip_{};
    std::string clipId_;       // of the rectangle's clipPath; empty: not written yet
    bool clipCurrent_ = true;  // the open clip groups are those of the clip now
    int32_t clipGroups_ = 0;
    Region regions_[CGM_MAX_PROTECTION_REGIONS];
    int32_t groups_ = 0;  // structure groups open
};

}  // namespace cgmsvg
