// Element handlers of the reader. Each reads the current element of
// `reader->stream` and returns 1 to go on or the result that ends the parse.
#pragma once

#include <cstdint>

#include "reader/reader.h"

// Descriptor and attribute elements.
int32_t readFontList(CgmReader* reader);
int32_t readColourSelectionMode(CgmReader* reader);
int32_t readVdcExtent(CgmReader* reader);
int32_t readBackgroundColour(CgmReader* reader);
int32_t readLineType(CgmReader* reader);
int32_t readLineWidth(CgmReader* reader);
int32_t readLineColour(CgmReader* reader);
int32_t readTextColour(CgmReader* reader);
int32_t readCharacterHeight(CgmReader* reader);
int32_t readInteriorStyle(CgmReader* reader);
int32_t readFillColour(CgmReader* reader);
int32_t readHatchIndex(CgmReader* reader);

// Line primitives.
int32_t ensurePen(CgmReader* reader);
int32_t readPolyline(CgmReader* reader, bool disjoint, bool closed);
int32_t readPolybezier(CgmReader* reader);

// Shape primitives.
int32_t ensurePenAndBrush(CgmReader* reader);
int32_t readRectangle(CgmReader* reader);
int32_t readCircle(CgmReader* reader);
int32_t readArc3Point(CgmReader* reader);
int32_t readArcCentre(CgmReader* reader);
int32_t readEllipse(CgmReader* reader);

// Text primitives; `elementId` is 4 (TEXT), 5 (RESTRICTED TEXT) or 6 (APPEND TEXT).
int32_t ensureFont(CgmReader* reader);
int32_t readText(CgmReader* reader, int32_t elementId);
