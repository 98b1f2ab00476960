// The boundary of an open figure (BEGIN FIGURE .. END FIGURE) as the vector
// gathers it (reader/output/vector_output.cpp): open pieces continue the
// region's contour, closed pieces are contours of their own, and an edge
// between pieces, or closing a region, is drawn only where CONNECTING EDGE
// asked for it; the others bound the area without being drawn.
#pragma once

#include <cstdint>
#include <vector>

#include "reader/output/output.h"

namespace cgmsvg {

class FigureBoundary {
public:
    void clear();
    // Points of an open piece: a line run, an arc.
    void addOpen(const std::vector<GeoPoint>& points);
    // Closed contours: an area, a polygon, a rectangle, a whole ellipse.
    void addClosed(const PointBuffer& contours);
    void addClosed(const std::vector<GeoPoint>& contour);
    void connectNext() { connect_ = regionOpen_; }
    void endRegion();

    bool empty() const { return ends_.empty(); }
    // The contours (valid while the boundary is not changed), and whether any
    // edge of them is left undrawn.
    PointBuffer contours();
    bool hasHiddenEdges() const { return !hidden_.empty(); }
    // Flags for the edges drawn: every one but the hidden ones.
    CgmEdgeFlags drawnEdges() const { return {edgeDrawn, this}; }

private:
    static bool edgeDrawn(const void* context, int32_t point);
    std::vector<GeoPoint> points_;
    std::vector<int32_t> ends_;
    std::vector<int32_t> hidden_;  // points whose leaving edge is not drawn, ascending
    bool regionOpen_ = false;
    bool connect_ = false;
};

}  // namespace cgmsvg
