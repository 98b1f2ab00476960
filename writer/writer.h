// The writer: one vector object saved as a binary metafile of one picture.
#pragma once

#include <cstdint>

#include "cgm/stream.h"
#include "host/vector_records.h"

struct CgmWriter {
    const VectorHandle* vector;
    CgmStream stream;
    float scale;  // VDC units per vector unit
    int16_t vdcWidth;
    int16_t vdcHeight;
    int32_t lastPenStyle;
    int32_t lastPenWidth;
    PackedRgb lastLineColour;
    int32_t forceLine;
    int32_t lastBrushStyle;
    PackedRgb lastFillColour;
    int32_t lastHatchStyle;
    int32_t forceFill;
    int32_t lastEdgeVisibility;  // 1 on, 0 off
    int32_t forceEdgeVisibility;
    int32_t lastEdgeStyle;
    int32_t lastEdgeWidth;
    PackedRgb lastEdgeColour;
    int32_t forceEdge;     // the next visible edge writes EDGE TYPE, WIDTH and COLOUR
    float lastCharHeight;  // vector units
    PackedRgb lastTextColour;
    int32_t forceText;
    int16_t lastOrientation[4];  // the last CHARACTER ORIENTATION: up x, y, base x, y
};

// Creates `fileName` and writes `vector` into it. 1, -14, -1 or a failure handed on.
int32_t writeMetafile(const VectorHandle* vector, const char* fileName);
// (value - origin) * scale, rounded to nearest (halves up) and held to 16 bits.
int16_t toVdc(const CgmWriter* writer, float value, float origin);

// Attribute emitters.
int32_t writeLineAttributes(CgmWriter* writer, int32_t penIndex);
int32_t writeFillAttributes(CgmWriter* writer, int32_t brushIndex);
// EDGE VISIBILITY, and for a visible pen EDGE TYPE, WIDTH and COLOUR: the
// outline a filled area is drawn with.
int32_t writeEdgeAttributes(CgmWriter* writer, int32_t penIndex);

// Primitive emitters.
int32_t writeLineSegment(CgmWriter* writer, const VectorPoint* a, const VectorPoint* b);
int32_t writePolygonItem(CgmWriter* writer, const PolygonItem* item);
// Whether any polygon item of the vector is written as a filled area, whose
// edge attributes need EDGE WIDTH SPECIFICATION MODE in the picture descriptor.
bool writesEdgeWidths(const CgmWriter* writer);
int32_t writeEllipseItem(CgmWriter* writer, const EllipseItem* item);
int32_t writeTextItem(CgmWriter* writer, const TextItem* item);
