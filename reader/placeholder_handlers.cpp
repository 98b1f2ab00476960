// Handlers not yet written accept their element.
#include "host/results.h"
#include "reader/handlers.h"

// None of these stubs reads its parameters or changes the reader. The success result matters,
// since cgmReaderParse ends at the first failure.
int32_t readFontList(CgmReader*) { return FLT_SUCCESS; }
int32_t readColourSelectionMode(CgmReader*) { return FLT_SUCCESS; }
// Leaves the vector's extent as it was; while both its sides are zero, vdcExtent falls back to a
// default side.
int32_t readVdcExtent(CgmReader*) { return FLT_SUCCESS; }
int32_t readBackgroundColour(CgmReader*) { return FLT_SUCCESS; }
int32_t readLineType(CgmReader*) { return FLT_SUCCESS; }
int32_t readLineWidth(CgmReader*) { return FLT_SUCCESS; }
int32_t readLineColour(CgmReader*) { return FLT_SUCCESS; }
int32_t readTextColour(CgmReader*) { return FLT_SUCCESS; }
int32_t readCharacterHeight(CgmReader*) { return FLT_SUCCESS; }
int32_t readInteriorStyle(CgmReader*) { return FLT_SUCCESS; }
int32_t readFillColour(CgmReader*) { return FLT_SUCCESS; }
int32_t readHatchIndex(CgmReader*) { return FLT_SUCCESS; }
// The two flags are ignored, so every variant of the element ends the same way.
int32_t readPolyline(CgmReader*, bool, bool) { return FLT_SUCCESS; }
int32_t readPolybezier(CgmReader*) { return FLT_SUCCESS; }
int32_t readRectangle(CgmReader*) { return FLT_SUCCESS; }
int32_t readCircle(CgmReader*) { return FLT_SUCCESS; }
int32_t readArc3Point(CgmReader*) { return FLT_SUCCESS; }
int32_t readArcCentre(CgmReader*) { return FLT_SUCCESS; }
int32_t readEllipse(CgmReader*) { return FLT_SUCCESS; }
// The number is ignored too, and no text state changes.
int32_t readText(CgmReader*, int32_t) { return FLT_SUCCESS; }
