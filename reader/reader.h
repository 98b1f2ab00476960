// The reader: state and driver of one parse of a metafile into a vector.
#pragma once

#include <cstdint>

#include "cgm/precisions.h"
#include "cgm/stream.h"
#include "host/vector_records.h"
#include "reader/geometry.h"
#include "reader/point_buffer.h"
#include "reader/text_state.h"
#include "reader/work_budget.h"

constexpr int32_t CGM_COLOUR_TABLE_SIZE = 256;  // colour indices 0 to 255 have entries of their own
constexpr int32_t CGM_PATTERNS = 256;           // pattern indices 0 to 255 are kept

// The width modes of LINE, EDGE WIDTH and MARKER SIZE SPECIFICATION MODE.
constexpr int32_t CGM_WIDTH_ABSOLUTE = 0, CGM_WIDTH_SCALED = 1, CGM_WIDTH_FRACTIONAL = 2,
                  CGM_WIDTH_METRIC = 3;

// A colour attribute as the file gave it: its last direct colour and its last
// colour index, each kept while the other mode is selected. Until one is given,
// the attribute keeps the colour of the reset, or once a COLOUR TABLE came, the
// table's colour of its default index.
struct CgmColourSetting {
    PackedRgb direct;
    uint32_t index;
    bool directGiven;
    bool indexGiven;
};

// A line, edge or marker size as the file gave it, with the mode (absolute,
// scaled, fractional or metric) it was given in.
struct CgmSize {
    int32_t mode;  // CGM_WIDTH_ABSOLUTE .. CGM_WIDTH_METRIC
    double value;  // VDC, a factor of the nominal size, a fraction, or millimetres
    bool given;    // false until the file gives one: the default size
};

// What markers are drawn with (reader/markers.cpp): a thin pen, a solid and a
// hollow brush, all added for `colour`; -1 until added.
struct CgmMarkerItems {
    PackedRgb colour;
    int32_t pen;
    int32_t disc;
    int32_t ring;
};

// Between BEGIN TILE ARRAY and END TILE ARRAY: where the next tile goes.
struct CgmTileArray {
    int32_t open;              // 1 after BEGIN TILE ARRAY, until END TILE ARRAY
    GeoPoint origin;           // the first cell's corner
    GeoPoint cellStep;         // from one cell to the next along the path
    GeoPoint lineStep;         // from one line of cells to the next
    int32_t tilesPerLine;      // tiles in the path direction
    int32_t tileLines;         // tiles in the line direction
    int32_t tileCells;         // cells of a tile in the path direction
    int32_t tileLinesOfCells;  // cells of a tile in the line direction
    int32_t nextTile;          // tiles read so far
};

struct CgmReader {
    int32_t infoOnly;  // set by the caller: 1 stops after VDC EXTENT
    CgmStream stream;
    CgmPrecisions precisions;  // the number formats declared so far
    VectorHandle vector;
    int32_t directColour;  // 1 after COLOUR SELECTION MODE chose direct colour
    PenDescriptor pen;
    BrushDescriptor brush;
    FontDescriptor font;
    int32_t penIndex;  // last vkAddPen result, or -1
    int32_t brushIndex;
    int32_t fontIndex;
    int32_t penDirty;  // 1: add `pen` before the next primitive using it
    int32_t brushDirty;
    int32_t fontDirty;
    float charHeight;  // last CHARACTER HEIGHT, VDC units
    PackedRgb textColour;
    const char* note;      // why the current element was ignored or refused; null when applied
    int32_t elementsRead;  // elements the reader has read so far
    int32_t ended;         // 1 once END METAFILE has been read

    // Colours. The pen, brush and text colour, edgeColour and markerColour are
    // resolved from their settings whenever the selection mode, the colour
    // table or the setting changes.
    PackedRgb colourTable[CGM_COLOUR_TABLE_SIZE];  // COLOUR TABLE over the default palette
    CgmColourSetting lineColour, fillColour, textColourSetting, edgeColourSetting, markerColourSetting;
    PackedRgb edgeColour;      // EDGE COLOUR, resolved
    PackedRgb markerColour;    // MARKER COLOUR, resolved
    int32_t inPictureBody;     // 1 from BEGIN PICTURE BODY to the next BEGIN PICTURE
    int32_t colourTableGiven;  // 1 after a COLOUR TABLE: unset colours take their default index

    // Sizes by their specification modes; resolveSize turns one into VDC.
    CgmSize lineWidth;      // LINE WIDTH; the pen carries it rounded to whole VDC
    CgmSize edgeWidth;      // EDGE WIDTH
    CgmSize markerSize;     // MARKER SIZE
    int32_t lineWidthMode;  // the width and size modes declared, for the next size read
    int32_t edgeWidthMode;
    int32_t markerSizeMode;
    double metricScale;   // SCALING MODE metric: millimetres per VDC unit; 0 for abstract
    int32_t edgeType;     // EDGE TYPE, as LINE TYPE numbers it (1 solid ...)
    int32_t edgeVisible;  // EDGE VISIBILITY: 1 on, 0 off (the default)
    int32_t edgesGiven;   // 1 once the file gave an edge attribute: filled areas use the edge pen
    int32_t markerType;   // MARKER TYPE: 1 dot, 2 plus, 3 asterisk (the default), 4 circle, 5 cross
    CgmMarkerItems markerItems;
    CgmTextState text;  // text attributes and the text under assembly

    // Filled areas (reader/areas.h) and what the handlers add (reader/output.h).
    int32_t interiorStyle;                   // the last INTERIOR STYLE as the file gave it (0 hollow)
    PackedRgb fillRgb;                       // FILL COLOUR as a colour; the brush's unless a pattern fills
    int32_t patternIndex;                    // PATTERN INDEX
    PackedRgb patternColours[CGM_PATTERNS];  // each PATTERN TABLE entry's mean colour
    uint8_t patternDefined[CGM_PATTERNS];
    PenDescriptor edgePen;  // the edge attributes as the pen last added for them
    int32_t edgeIndex;      // that pen's index, or -1
    int32_t nullPenIndex;   // the invisible pen filled pieces are added with, or -1
    // What is added is clipped to `clipBox` once a CLIP RECTANGLE has been read,
    // while CLIP INDICATOR is on (its default).
    int32_t clipIndicator;
    int32_t clipRectangleSet;
    ClipBox clipBox;
    PointBuffer outline;     // scratch: the outline of a filled area, a flattened curve
    int32_t figureOpen;      // 1 between BEGIN FIGURE and END FIGURE
    PointBuffer figure;      // the regions of the open figure's boundary
    CgmTileArray tileArray;  // the open BEGIN TILE ARRAY, placing the tiles that follow
    CgmWorkBudget budget;    // pays for flattened points and filled pieces, earned by the bytes read
};

// What the reader made of one element.
enum CgmOutcome : int32_t {
    CGM_APPLIED,  // its handler drew it or applied it
    CGM_IGNORED,  // its handler left it without effect; `reason` says why
    CGM_SKIPPED,  // the reader has no handler for it: read (a partitioned one passed over) and left
    CGM_STOPPED,  // the parse ends here with `result`; `reason` says why where the reader knows
};

struct CgmStep {
    CgmOutcome outcome;
    int32_t result;      // 1, or for CGM_STOPPED the result the parse ends with
    const char* reason;  // a sentence without a full stop, or null
    bool read;           // the element was read whole (false: the stop is in reading it)
};

// Puts every field but `infoOnly` into its initial state; releases nothing.
void cgmReaderReset(CgmReader* reader);
// Parses the metafile open on `file`: cgmReaderOpen, then cgmReaderStep until
// END METAFILE (then vkFinalize) or the first failure, which it returns. An
// info-only parse ends with 1 right after VDC EXTENT. Releases nothing.
int32_t cgmReaderParse(CgmReader* reader, int32_t file);
// Resets the reader and opens its stream on `file`. 1, or -1 without memory.
int32_t cgmReaderOpen(CgmReader* reader, int32_t file);
// Reads the next element and runs its handler; `step` says what became of it,
// and the result is `step->result`. The first element must be BEGIN METAFILE;
// after END METAFILE (`ended`) nothing more is read.
int32_t cgmReaderStep(CgmReader* reader, CgmStep* step);
// The element whose header starts at `offset` of METAFILE DEFAULTS
// REPLACEMENT's parameters, as the current element of `inner` (its parameters
// pointing into the outer ones); the offset of the next one, or -1 when no
// whole element starts there.
int32_t cgmDefaultsElement(const CgmStream& outer, int32_t offset, CgmStream* inner);
// Closes the stream (and its file unless `stream.file` is -1), frees the vector
// and the point buffers, resets.
void cgmReaderRelease(CgmReader* reader);
