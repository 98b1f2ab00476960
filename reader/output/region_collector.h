// The output that stands in for the reader's own between BEGIN PROTECTION
// REGION and END PROTECTION REGION: what the primitives bound becomes the
// region's contours, as a closed figure's boundary is made (lines and open
// arcs continue the current contour, closed primitives are contours of their
// own, NEW REGION ends one); nothing is drawn. Texts, cell images and markers
// bound nothing. The extent, background, clip and the use of regions go on to
// the output it stands in for.
#pragma once

#include <cstdint>

#include "reader/geometry/curves.h"
#include "reader/geometry/point_buffer.h"
#include "reader/output/output.h"

struct CgmRegionCollector {
    CgmOutput drawing;   // the output it stands in for
    int32_t index;       // of the region being defined
    CurveDetail detail;  // for flattening ellipses and arcs
    PointBuffer contours;
    bool tooLarge;  // more than CGM_MAX_REGION_POINTS points: no region
};

// Starts collecting region `index`; the collector's output stands in for `drawing`.
void cgmRegionCollectorStart(CgmRegionCollector* collector, CgmOutput drawing, int32_t index,
                             const CurveDetail& detail);
// Ends the last contour. 1, or FLT_ERR_NOMEM.
int32_t cgmRegionCollectorFinish(CgmRegionCollector* collector);
// Frees the contours.
void cgmRegionCollectorRelease(CgmRegionCollector* collector);
CgmOutput cgmRegionCollectorOutput(CgmRegionCollector* collector);
