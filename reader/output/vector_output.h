// The host's vector as the reader's output: what the reader draws becomes the
// vector kernel's pens, brushes, fonts and its four item kinds.
//
// The host's items carry no clip, so while clipping is on: a line is cut to
// the rectangle; a filled piece is intersected with it (the cut handed on as
// pieces); an ellipse or arc wholly inside stays one ellipse item, one wholly
// outside is left out, and one that crosses the rectangle is flattened into
// lines (and, when filled, pieces) that are clipped in turn. Text cannot be
// cut: a text is drawn whole where its position lies inside, else left out.
// A marker whose point lies outside is left out.
//
// Filled areas become four-corner pieces of the brush (the even-odd sweep of
// reader/geometry/trapezoids.h) drawn with an invisible pen; their boundary
// is drawn as interior style and edges say (reader/primitives/areas.h).
// Between BEGIN FIGURE and END FIGURE every primitive adds to the figure's
// boundary instead, and END FIGURE draws it as one closed area.
#pragma once

#include <cstdint>

#include "host/vector_records.h"
#include "reader/output/output.h"
#include "reader/output/picture.h"
#include "reader/text/text_fonts.h"

constexpr int32_t MAX_ADDED_FONTS = 16;  // fonts remembered with their index in the vector

// What markers are drawn with: a thin pen, a solid and a hollow brush, all
// added for `colour`; -1 until added.
struct CgmMarkerItems {
    PackedRgb colour;
    int32_t pen;
    int32_t disc;
    int32_t ring;
};

// A font the vector holds: the choice, the angle and the width it was made for.
struct AddedFont {
    FontChoice font;
    int32_t escapement;
    int32_t width;  // thousandths of the face's own
    int32_t index;
};

// The kernel objects added so far, each with its index in the vector (-1
// until added): the line pen and brush as of a count of the look's changes,
// the edge pen last added, the invisible pen of filled pieces, the marker
// items and the fonts.
struct CgmKernelObjects {
    int32_t penIndex;
    int32_t brushIndex;
    uint32_t penChanges;  // the look's count the pen was added for
    uint32_t brushChanges;
    bool penAdded;
    bool brushAdded;
    PenDescriptor edgePen;
    int32_t edgeIndex;
    int32_t nullPenIndex;
    CgmMarkerItems markerItems;
    FontDescriptor font;  // the font last added
    int32_t fontIndex;
    AddedFont added[MAX_ADDED_FONTS];
    int32_t addedCount;
    int32_t nextReplaced;  // which remembered font gives way to the next one
};

struct CgmVectorOutput {
    VectorHandle* vector;
    CgmKernelObjects objects;
    CgmPictureLook picture;  // as last set: the flattening tolerance follows it
    CgmClip clip;
    bool figureOpen;
    PointBuffer figure;   // the regions of the open figure's boundary
    PointBuffer outline;  // scratch: a flattened curve, a clipped shape's outline
};

// Initialises the vector (vkInit, then the reader's word and a white
// background) and forgets every object; releases nothing.
void cgmVectorOutputReset(CgmVectorOutput* output, VectorHandle* vector);
// Frees the point buffers (not the vector).
void cgmVectorOutputRelease(CgmVectorOutput* output);
CgmOutput cgmVectorOutput(CgmVectorOutput* output);
