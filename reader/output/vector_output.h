// The host's vector as the reader's output: what the reader draws becomes the
// vector kernel's pens, brushes, fonts and its four item kinds.
//
// The host's items carry no clip, so while clipping is on: a line is cut to
// the rectangle; a filled piece is intersected with it (the cut handed on as
// pieces); an ellipse or arc wholly inside stays one ellipse item, one wholly
// outside is left out, and one that crosses the rectangle is flattened into
// lines (and, when filled, pieces) that are clipped in turn. Text cannot be
// cut: a text is drawn whole where its position lies inside, else left out.
// A marker whose point lies outside is left out. Protection regions in use
// (reader/output/vector_regions.h) clip in the same way, together with the
// rectangle: lines are cut at the regions' contours, pieces intersected with
// them, and a box's place is its place against all of them.
//
// Filled areas become four-corner pieces of the brush (the even-odd sweep of
// reader/geometry/trapezoids.h) drawn with an invisible pen; their boundary
// is drawn as interior style and edges say (reader/primitives/areas.h).
// Between BEGIN FIGURE and END FIGURE every primitive adds to the figure's
// boundary instead, and END FIGURE draws it as one closed area: the
// primitives' own lines and the connecting edges as its edges, not the gaps
// between primitives nor the edges closing its regions.
#pragma once

#include <cstdint>

#include "host/vector_records.h"
#include "reader/geometry/dashes.h"
#include "reader/output/output.h"
#include "reader/output/picture.h"
#include "reader/output/vector_objects.h"
#include "reader/output/vector_regions.h"

// Where the last walk of a dash pattern ended, for a pattern that runs on
// from one element to the next (reader/output/vector_strokes.cpp).
struct CgmDashWalk {
    double lengths[CGM_DASH_LENGTHS];  // the pattern walked
    int32_t count;                     // 0 before the first walk
    int32_t element;
    DashPhase phase;
};

// The solid brush of the line colour that filled stroke outlines are drawn with; -1 until added.
struct CgmStrokeBrush {
    PackedRgb colour;
    int32_t index;
};

struct CgmVectorOutput {
    CgmKernelObjects objects;  // and the vector they are added to
    CgmPictureLook picture;    // as last set: the flattening tolerance follows it
    CgmWorkBudget* budget;     // the load's, paying for flattened points and filled pieces
    CgmClip clip;
    bool figureOpen;
    PointBuffer figure;      // the regions of the open figure's boundary
    IndexList figureHidden;  // its points whose leaving edge is a gap or a region's closing: not drawn
    bool connectPending;     // a CONNECTING EDGE came since the last primitive of the figure
    PointBuffer outline;     // scratch: a flattened curve, a clipped shape's outline
    PointBuffer strokeRun;   // scratch: a run's lines to be cut into dashes or outlined
    PointBuffer strokeDash;  // scratch: the dash being gathered
    CgmDashWalk dashWalk;
    CgmStrokeBrush strokeBrush;
    CgmVectorRegions regions;
};

// Initialises the vector (vkInit, then the reader's word and a white
// background) and forgets every object; what it flattens and fills is paid
// from `budget`. Releases nothing.
void cgmVectorOutputReset(CgmVectorOutput* output, VectorHandle* vector, CgmWorkBudget* budget);
// Frees the point buffers and the regions (not the vector).
void cgmVectorOutputRelease(CgmVectorOutput* output);
CgmOutput cgmVectorOutput(CgmVectorOutput* output);
