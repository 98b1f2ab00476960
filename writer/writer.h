// The writer: one vector object saved as a binary metafile of one picture.
#pragma once

#include <cstdint>

#include "cgm/precisions.h"
#include "cgm/stream.h"
#include "host/vector_records.h"

constexpr int32_t MAX_FONT_NAMES = 16;  // faces one FONT LIST names
constexpr int32_t FONT_NAME_SIZE = 48;  // a face of 31 characters, " Bold", " Italic" and a NUL
using FontName = char[FONT_NAME_SIZE];

struct CgmWriter {
    const VectorHandle* vector;
    CgmStream stream;
    CgmPrecisions precisions;  // of the parameters written: the defaults, which the file keeps
    float scale;               // VDC units per vector unit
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
    int16_t lastOrientation[4];          // the last CHARACTER ORIENTATION: up x, y, base x, y
    FontName fontNames[MAX_FONT_NAMES];  // the FONT LIST: TEXT FONT INDEX i + 1 names fontNames[i]
    int32_t fontNameCount;               // 0 where no FONT LIST is written
    int32_t lastFontIndex;               // of the last TEXT FONT INDEX
    bool otherPageFont;                  // a font's charset is of another code page than 1252
    bool characterCoding;                // a text is not of code page 1252: its strings are announced
};

// Creates `fileName` and writes `vector` into it. 1, -14, -1 or a failure handed on.
int32_t writeMetafile(const VectorHandle* vector, const char* fileName);
// (value - origin) * scale, rounded to nearest (halves up) and held to 16 bits.
int16_t toVdc(const CgmWriter* writer, float value, float origin);

// The faces of the vector's fonts, as the FONT LIST names them: none where
// every font is the default face (Arial, regular), else the default first;
// and whether a font is of another code page than 1252.
void collectFontNames(CgmWriter* writer);
// The FONT LIST index of a text's font: 1 (the default face) where none is listed.
int32_t fontIndexOf(const CgmWriter* writer, int32_t fontIndex);

// Texts of other code pages than 1252 (writer/text_coding.cpp).
// Sets `characterCoding` where a text item of the vector needs it; the
// objects are looked over only where a font is of another page (`otherPageFont`).
void findCharacterCoding(CgmWriter* writer);
// CHARACTER SET LIST and CHARACTER CODING ANNOUNCER where `characterCoding` is set.
int32_t writeCharacterCoding(CgmWriter* writer);

// Attribute emitters.
int32_t writeLineAttributes(CgmWriter* writer, int32_t penIndex);
// A hollow brush outlined by `outlinePen` (-1 for none) is written with the
// pen's colour as FILL COLOUR: a reader draws a hollow interior's boundary in
// the fill colour.
int32_t writeFillAttributes(CgmWriter* writer, int32_t brushIndex, int32_t outlinePen);
// EDGE VISIBILITY, and for a visible pen EDGE TYPE, WIDTH and COLOUR: the
// outline a filled area is drawn with.
int32_t writeEdgeAttributes(CgmWriter* writer, int32_t penIndex);
// EDGE VISIBILITY off where edges were last written on: a hollow shape is
// then outlined by the line attributes (in the fill colour), not by edges a
// filled area left on.
int32_t writeEdgesOff(CgmWriter* writer);

// Primitive emitters.
int32_t writeLineSegment(CgmWriter* writer, const VectorPoint* a, const VectorPoint* b);
int32_t writePolygonItem(CgmWriter* writer, const PolygonItem* item);
// Whether any polygon item of the vector is written as a filled area, whose
// edge attributes need EDGE WIDTH SPECIFICATION MODE in the picture descriptor.
bool writesEdgeWidths(const CgmWriter* writer);
int32_t writeEllipseItem(CgmWriter* writer, const EllipseItem* item);
int32_t writeTextItem(CgmWriter* writer, const TextItem* item);
