// The reader: state and driver of one parse of a metafile. What it draws
// leaves through `output` (reader/output/output.h): the host's vector unless
// the caller gives another.
#pragma once

#include <cstdint>

#include "cgm/precisions.h"
#include "cgm/stream.h"
#include "host/vector_records.h"
#include "reader/core/faults.h"
#include "reader/core/structures.h"
#include "reader/geometry/geometry.h"
#include "reader/geometry/point_buffer.h"
#include "reader/geometry/work_budget.h"
#include "reader/output/output.h"
#include "reader/output/region_collector.h"
#include "reader/output/vector_output.h"
#include "reader/text/text_state.h"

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

// The number formats and the colour selection mode declared so far (reader/core/declarations.cpp).
struct CgmDeclarations {
    CgmPrecisions precisions;
    bool directColour;  // COLOUR SELECTION MODE chose direct colour
};

// Colours (reader/core/colours.cpp). The resolved colours follow their
// settings whenever the selection mode, the colour table or the setting changes.
struct CgmColourState {
    PackedRgb table[CGM_COLOUR_TABLE_SIZE];  // COLOUR TABLE over the default palette
    CgmColourSetting line, fill, text, edge, marker;
    PackedRgb fillRgb;       // FILL COLOUR, resolved; the brush's unless a pattern fills
    PackedRgb textColour;    // TEXT COLOUR, resolved
    PackedRgb edgeColour;    // EDGE COLOUR, resolved
    PackedRgb markerColour;  // MARKER COLOUR, resolved
    bool inPictureBody;      // from BEGIN PICTURE BODY to the next BEGIN PICTURE
    bool tableGiven;         // after a COLOUR TABLE: unset colours take their default index
};

// Sizes by their specification modes (reader/core/sizes.cpp); resolveSize turns one into VDC.
struct CgmSizeState {
    CgmSize lineWidth;      // LINE WIDTH; the pen carries it rounded to whole VDC
    CgmSize edgeWidth;      // EDGE WIDTH
    CgmSize markerSize;     // MARKER SIZE
    int32_t lineWidthMode;  // the width and size modes declared, for the next size read
    int32_t edgeWidthMode;
    int32_t markerSizeMode;
    double metricScale;         // SCALING MODE metric: millimetres per VDC unit; 0 for abstract
    bool unitsSettled;          // the first primitive has come: the output's units are as they stay
    bool finerUnits;            // the output was told the widths are finer than whole VDC units
    int32_t interiorStyleMode;  // INTERIOR STYLE SPECIFICATION MODE: of pattern sizes and hatch spacings
};

// Filled areas, their patterns and their edges (reader/core/attributes.cpp, patterns.cpp).
struct CgmFillState {
    int32_t interiorStyle;                   // the last INTERIOR STYLE as the file gave it (0 hollow)
    int32_t patternIndex;                    // PATTERN INDEX
    PackedRgb patternColours[CGM_PATTERNS];  // each PATTERN TABLE entry's mean colour
    bool patternDefined[CGM_PATTERNS];
    int32_t edgeType;         // EDGE TYPE, as LINE TYPE numbers it (1 solid ...)
    bool edgeVisible;         // EDGE VISIBILITY (off by default)
    bool edgesGiven;          // the file gave an edge attribute: filled areas use the edge pen
    int32_t markerType;       // MARKER TYPE: 1 dot, 2 plus, 3 asterisk (the default), 4 circle, 5 cross
    GeoPoint referencePoint;  // FILL REFERENCE POINT (the VDC origin until given)
    Gradient gradient;        // INTERPOLATED INTERIOR, its points as offsets from the reference point
    bool gradientGiven;
    CgmColourSetting auxiliary;  // AUXILIARY COLOUR (colour index 0, the background, until given)
    bool opaque;                 // TRANSPARENCY off: the auxiliary colour shows behind hatches
    double patternSize[4];  // PATTERN SIZE: height vector, width vector, in the interior style mode given
    int32_t patternSizeMode;
    bool patternSizeGiven;
};

// CLIP RECTANGLE and CLIP INDICATOR (reader/core/control.cpp): what is drawn
// is clipped to `box` once a rectangle has been read, while the indicator is on.
struct CgmClipState {
    bool indicator;
    bool rectangleSet;
    ClipBox box;
};

// Private line types and the strokes' caps and joins (reader/core/strokes.cpp).
constexpr int32_t CGM_LINE_TYPE_DEFINITIONS = 32;  // LINE AND EDGE TYPE DEFINITIONs kept; more are refused
constexpr int32_t CGM_DASH_ELEMENTS = 16;          // dash elements a definition may have
static_assert(CGM_DASH_ELEMENTS + 2 <= CGM_DASH_LENGTHS, "a definition's pattern fits the look");

// One LINE AND EDGE TYPE DEFINITION: the dash elements' lengths are shares of
// the repeat length, in proportion to the integers given.
struct CgmLineTypeDefinition {
    int32_t lineType;  // negative
    CgmSize repeat;    // the dash cycle repeat length, in the line width mode it was given in
    int32_t count;
    int32_t elements[CGM_DASH_ELEMENTS];
};

// The cap, join and pattern settings of lines or of edges.
struct CgmStrokeSettings {
    CgmCap cap;
    CgmDashCap dashCap;
    CgmJoin join;
    CgmContinuation continuation;
    double offset;  // LINE (EDGE) TYPE INITIAL OFFSET: a share of the dash cycle
};

struct CgmStrokeState {
    CgmLineTypeDefinition definitions[CGM_LINE_TYPE_DEFINITIONS];
    int32_t defined;
    int32_t lineType;  // LINE TYPE as given
    CgmStrokeSettings line, edge;
    double mitreLimit;  // MITRE LIMIT, for lines and edges
    bool given;         // the file gave one of these elements: the look carries them
};

// Between BEGIN TILE ARRAY and END TILE ARRAY: where the next tile goes.
struct CgmTileArray {
    bool open;                 // after BEGIN TILE ARRAY, until END TILE ARRAY
    GeoPoint origin;           // the first cell's corner
    GeoPoint cellStep;         // from one cell to the next along the path
    GeoPoint lineStep;         // from one line of cells to the next
    int32_t tilesPerLine;      // tiles in the path direction
    int32_t tileLines;         // tiles in the line direction
    int32_t tileCells;         // cells of a tile in the path direction
    int32_t tileLinesOfCells;  // cells of a tile in the line direction
    int32_t nextTile;          // tiles read so far
};

// TRANSPARENT CELL COLOUR (reader/images/cell_array.cpp): while `on`, cells
// of `colour` are left undrawn.
struct CgmTransparentCells {
    bool on;
    PackedRgb colour;
};

// Protection regions (reader/core/protection.cpp): the region indices the
// file has used (at most CGM_MAX_PROTECTION_REGIONS), and while a region is
// being defined the collector that stands in for the output.
struct CgmProtectionState {
    int32_t indices[CGM_MAX_PROTECTION_REGIONS];
    int32_t indexCount;
    bool defining;  // after BEGIN PROTECTION REGION, until END PROTECTION REGION
    CgmRegionCollector collector;
};

// Compound text paths (reader/text/compound_text_path.cpp): GENERALIZED TEXT
// PATH MODE, and the path the primitives between BEGIN and END COMPOUND TEXT
// PATH make (a collector stands in for the output while they are read), kept
// until another is defined.
struct CgmTextPathState {
    int32_t mode;   // 0 off, 1 non-axis, 2 axis
    bool defining;  // after BEGIN COMPOUND TEXT PATH, until END COMPOUND TEXT PATH
    bool defined;   // the collector's contours are a whole path
    CgmRegionCollector collector;
};

struct CgmReader {
    bool infoOnly;  // set by the caller: stops after VDC EXTENT
    CgmStream stream;
    CgmDeclarations declared;
    CgmPictureLook picture;  // VDC EXTENT and BACKGROUND COLOUR
    CgmColourState colours;
    CgmSizeState sizes;
    CgmFillState fill;
    CgmClipState clip;
    CgmTextState text;  // text attributes and the text under assembly
    CgmTileArray tileArray;
    CgmTransparentCells transparentCells;
    CgmStrokeState strokes;        // private line types, caps, joins
    CgmStructureState structures;  // the application structures open
    CgmProtectionState protection;
    CgmTextPathState textPath;
    CgmLook look;          // what primitives are drawn with, as the attributes resolve
    PointBuffer scratch;   // the outline of a filled area, a flattened curve
    CgmWorkBudget budget;  // pays for flattened points and filled pieces, earned by the bytes read
    CgmFault fault;        // why the current element was ignored or refused; None when applied
    int32_t elementsRead;  // elements the reader has read so far
    bool ended;            // END METAFILE has been read

    // Where what is drawn goes: the vector, unless a caller sets `output`
    // to another consumer after cgmReaderOpen.
    VectorHandle vector;
    CgmVectorOutput vectorOutput;
    CgmOutput output;
};

// What the reader made of one element.
enum CgmOutcome : int32_t {
    CGM_APPLIED,  // its handler drew it or applied it
    CGM_IGNORED,  // its handler left it without effect; `fault` says why
    CGM_SKIPPED,  // the reader has no handler for it: read (a partitioned one passed over) and left
    CGM_STOPPED,  // the parse ends here with `result`; `fault` says why where the reader knows
};

struct CgmStep {
    CgmOutcome outcome;
    int32_t result;      // 1, or for CGM_STOPPED the result the parse ends with
    CgmFault fault;      // the reader's reason, or None (applied, skipped, or a kernel's failure)
    const char* reason;  // the fault's message, or null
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
// after END METAFILE (`ended`) nothing more is read; a compressed file is
// then read to its end, and a fault found there stops the step.
int32_t cgmReaderStep(CgmReader* reader, CgmStep* step);
// Why the stream could not read an element with `result`: the fault of its
// compressed input if it has one, else the result's own (FileEndsInElement
// for -7, ...), None for a result of the host's file reading.
CgmFault cgmReadFailure(const CgmStream& stream, int32_t result);
// The element whose header starts at `offset` of METAFILE DEFAULTS
// REPLACEMENT's parameters, as the current element of `inner` (its parameters
// pointing into the outer ones); the offset of the next one, or -1 when no
// whole element starts there.
int32_t cgmDefaultsElement(const CgmStream& outer, int32_t offset, CgmStream* inner);
// Closes the stream (and its file unless `stream.file` is -1), frees the vector
// and the point buffers, resets.
void cgmReaderRelease(CgmReader* reader);
