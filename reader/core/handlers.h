// Element handlers of the reader. Each reads the current element of
// `reader->stream` through a cursor (parameters()) and returns 1 to go on or
// the result that ends the parse; one that leaves its element without effect
// or refuses it names the fault through failWith.
#pragma once

#include <cstdint>

#include "cgm/elements.h"
#include "cgm/param_cursor.h"
#include "host/results.h"
#include "reader/core/faults.h"
#include "reader/core/reader.h"
#include "reader/images/image_decoding.h"

// A cursor over the current element's parameters, in the precisions declared so far.
inline CgmCursor parameters(const CgmReader* reader)
{
    return cgmCursor(reader->stream, reader->declared.precisions);
}

// Whether the stream's current element is `element`.
inline bool isElement(const CgmStream& stream, CgmElementCode element)
{
    return stream.elementClass == element.elementClass && stream.elementId == element.elementId;
}

// Whether the current element's parameters are exactly `length` bytes.
inline bool hasLength(const CgmReader* reader, int32_t length)
{
    return reader->stream.length == length;
}

// Stores `value` into `field` and counts a change of the look when it differs.
template <typename T>
void change(T& field, T value, uint32_t& changes)
{
    if (field == value)
        return;
    field = value;
    ++changes;
}

// Ends a handler with `fault`: 1 for a fault that skips the element (its
// handler leaves it without effect), else the result that ends the load.
inline int32_t failWith(CgmReader* reader, CgmFault fault)
{
    reader->fault = fault;
    return cgmFaultResult(fault);
}

// Colours (reader/core/colours.cpp).
// The default palette's colour of a colour index.
PackedRgb defaultPaletteColour(uint32_t index);
// Each part of the reader's state as after the reset.
void resetDeclarations(CgmReader* reader);  // the default number formats, indexed colour
void resetColours(CgmReader* reader);       // the default palette; black but a white fill
void resetSizes(CgmReader* reader);         // default sizes, scaled modes, abstract scaling
void resetFill(CgmReader* reader);          // hollow, pattern 1 of none defined, edges off and solid
void resetClip(CgmReader* reader);          // no rectangle, the indicator on
void resetLook(CgmReader* reader);
void resetProtection(CgmReader* reader);  // no region indices, none being defined          // the solid black
                                          // thin pen, a hollow white brush
// A direct colour read from the file, mapped to 0..255 per component through
// COLOUR VALUE EXTENT: round(255 * (c - min) / (max - min)), held to 0..255.
PackedRgb directColourRgb(const CgmReader* reader, const CgmColour& colour);
// A direct colour as above, or a colour index through the colour table.
PackedRgb resolveColour(const CgmReader* reader, const CgmColour& colour);
// Reads the colour parameter at the cursor in the current COLOUR SELECTION
// MODE (a direct colour or a colour index) into `colour`; false, reading
// nothing, when the parameters do not hold a whole one.
bool readColourParameter(const CgmReader* reader, CgmCursor* cursor, PackedRgb* colour);
int32_t readColourTable(CgmReader* reader);
// AUXILIARY COLOUR and TRANSPARENCY, and the backing they give hatched interiors.
int32_t readAuxiliaryColour(CgmReader* reader);
int32_t readTransparency(CgmReader* reader);
CgmBacking backingOf(const CgmReader* reader);
// Resolves the pen, brush, text, edge and marker colours from their settings.
void applyColours(CgmReader* reader);
int32_t readBeginPicture(CgmReader* reader);
int32_t readBeginPictureBody(CgmReader* reader);

// Sizes (reader/core/sizes.cpp).
// The size in VDC units by its specification mode: absolute as given,
// scaled as a factor of the nominal size, fractional as a share of the VDC
// extent's width, metric through SCALING MODE. The default size (none given)
// is the nominal one.
double resolveSize(const CgmReader* reader, const CgmSize& size, double nominal);
// The nominal line and edge width, and marker size, in VDC units.
double nominalLineWidth(const CgmReader* reader);
double nominalMarkerSize(const CgmReader* reader);
// The current element's one size in `mode`: VDC when absolute, a real
// otherwise; false when the parameters are not exactly one.
bool readSizeParameter(const CgmReader* reader, int32_t mode, CgmSize* size);
// LINE WIDTH's size in the line width mode, or, of two bytes where that mode
// wants another length, a 16-bit absolute width.
bool readLineWidthParameter(const CgmReader* reader, CgmSize* size);
// The edge pen's width from the current EDGE WIDTH, as a line's is made: in
// VDC, and in whole VDC units.
double edgeWidthVdc(const CgmReader* reader);
int32_t edgePenWidth(const CgmReader* reader);
// The look's line width from the current LINE WIDTH, extent and mode.
void applyLineWidth(CgmReader* reader);
// At the first primitive: tells the output to take finer units where a width
// given so far is finer than whole VDC units hold.
void settleUnits(CgmReader* reader);
// SCALING MODE's mode (0 abstract, 1 metric) and metric scale factor, a
// floating point real of 32 or 64 bits; false when the parameters are not one
// enumeration and one such real.
bool readScalingParameters(const CgmReader* reader, int32_t* mode, double* factor);
int32_t readScalingMode(CgmReader* reader);
int32_t readLineWidthMode(CgmReader* reader);
int32_t readMarkerSizeMode(CgmReader* reader);
int32_t readEdgeWidthMode(CgmReader* reader);
int32_t readInteriorStyleSpecificationMode(CgmReader* reader);
int32_t readEdgeWidth(CgmReader* reader);
int32_t readMarkerSize(CgmReader* reader);

// Private line types, caps, joins and mitre limit (reader/core/strokes.cpp).
void resetStrokes(CgmReader* reader);  // no definitions, every setting unspecified, a mitre limit of 32767
// The line's and the edges' strokes into the look, where the file gave any of these elements.
void applyStrokes(CgmReader* reader, CgmLook* look);
int32_t readLineAndEdgeTypeDefinition(CgmReader* reader);
int32_t readMitreLimit(CgmReader* reader);
int32_t readLineCap(CgmReader* reader);
int32_t readLineJoin(CgmReader* reader);
int32_t readLineTypeContinuation(CgmReader* reader);
int32_t readLineTypeInitialOffset(CgmReader* reader);
int32_t readEdgeCap(CgmReader* reader);
int32_t readEdgeJoin(CgmReader* reader);
int32_t readEdgeTypeContinuation(CgmReader* reader);
int32_t readEdgeTypeInitialOffset(CgmReader* reader);

// Declarations of the number formats: -9 for one that cannot be decoded.
int32_t readVdcType(CgmReader* reader);
int32_t readIntegerPrecision(CgmReader* reader);
int32_t readRealPrecision(CgmReader* reader);
int32_t readIndexPrecision(CgmReader* reader);
int32_t readColourPrecision(CgmReader* reader);
int32_t readColourIndexPrecision(CgmReader* reader);
int32_t readMaximumColourIndex(CgmReader* reader);
int32_t readColourValueExtent(CgmReader* reader);
int32_t readVdcIntegerPrecision(CgmReader* reader);
int32_t readVdcRealPrecision(CgmReader* reader);
// The elements inside METAFILE DEFAULTS REPLACEMENT, each applied as if it stood alone.
int32_t readDefaultsReplacement(CgmReader* reader);

// Descriptor and attribute elements.
// The pen style of a LINE TYPE or EDGE TYPE: solid for a type the pens do not have.
uint32_t penStyleOf(int32_t lineType);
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
int32_t readEdgeColour(CgmReader* reader);
int32_t readMarkerColour(CgmReader* reader);
int32_t readEdgeType(CgmReader* reader);
int32_t readEdgeVisibility(CgmReader* reader);
int32_t readMarkerType(CgmReader* reader);
int32_t readHatchIndex(CgmReader* reader);
// Interpolated interiors (reader/core/interpolated_interior.cpp).
int32_t readFillReferencePoint(CgmReader* reader);
int32_t readInterpolatedInterior(CgmReader* reader);
// Patterns (reader/core/patterns.cpp). The brush's colour for the fill colour
// `fill`: the current pattern's mean colour while the interior style is
// pattern and the pattern is defined, else `fill`.
PackedRgb brushColourOf(const CgmReader* reader, PackedRgb fill);
int32_t readPatternIndex(CgmReader* reader);
int32_t readPatternTable(CgmReader* reader);
// PATTERN SIZE: two vectors, VDC in absolute INTERIOR STYLE SPECIFICATION MODE, reals otherwise.
int32_t readPatternSize(CgmReader* reader);

// Protection regions (reader/core/protection.cpp).
int32_t readBeginProtectionRegion(CgmReader* reader);
int32_t readEndProtectionRegion(CgmReader* reader);
int32_t readProtectionRegionIndicator(CgmReader* reader);
// A region still being defined at the end of the file is dropped: the output is the reader's again.
void dropOpenRegionDefinition(CgmReader* reader);

// Compound text paths (reader/text/compound_text_path.cpp).
void resetTextPath(CgmReader* reader);  // mode off, no path
int32_t readGeneralizedTextPathMode(CgmReader* reader);
int32_t readBeginCompoundTextPath(CgmReader* reader);
int32_t readEndCompoundTextPath(CgmReader* reader);
// A path still being defined at the end of the file is dropped: the output is the reader's again.
void dropOpenTextPath(CgmReader* reader);
// The path texts follow now, or null (the mode is off, or no path is defined).
const PointBuffer* followedTextPath(const CgmReader* reader);
// Whether the characters along the path are turned to it (axis).
bool textPathTurnsCharacters(const CgmReader* reader);
// RESTRICTED TEXT TYPE (reader/text/text_attributes.cpp).
int32_t readRestrictedTextType(CgmReader* reader);
// The element's one enumeration (or with `index` its one index) into `value`
// where it lies from `lowest` to `highest`; otherwise the element's fault
// (`unknown` for a value out of range) and `value` is left.
int32_t readOneChoice(CgmReader* reader, bool index, int32_t lowest, int32_t highest, CgmFault unknown,
                      int32_t* value);

// Closed figures.
int32_t readBeginFigure(CgmReader* reader);
int32_t readEndFigure(CgmReader* reader);
int32_t readConnectingEdge(CgmReader* reader);
int32_t readNewRegion(CgmReader* reader);

// Control elements.
int32_t readClipRectangle(CgmReader* reader);
int32_t readClipIndicator(CgmReader* reader);

// Text attributes.
int32_t readTextFontIndex(CgmReader* reader);
// FONT PROPERTIES (reader/text/font_properties.cpp): a listed font's family, posture and weight.
int32_t readFontProperties(CgmReader* reader);
// How strings are coded (reader/text/character_sets.cpp).
int32_t readCharacterSetList(CgmReader* reader);
int32_t readCharacterCodingAnnouncer(CgmReader* reader);
int32_t readCharacterSetIndex(CgmReader* reader);
int32_t readAlternateCharacterSetIndex(CgmReader* reader);
int32_t readCharacterExpansion(CgmReader* reader);
int32_t readCharacterSpacing(CgmReader* reader);
int32_t readCharacterOrientation(CgmReader* reader);
int32_t readTextPath(CgmReader* reader);
int32_t readTextAlignment(CgmReader* reader);

// Line primitives (reader/primitives/lines.cpp).
int32_t readPolyline(CgmReader* reader, bool disjoint);
int32_t readPolybezier(CgmReader* reader);
// NON-UNIFORM B-SPLINE, and with weights NON-UNIFORM RATIONAL B-SPLINE (reader/primitives/splines.cpp).
int32_t readSpline(CgmReader* reader, bool rational);
// Bytes of a spline's parameters after its order and count: the control points,
// order + count knots, the start and end values, and for a rational one count weights.
int64_t splineParameterBytes(const CgmPrecisions& precisions, int32_t order, int32_t count, bool rational);

// Markers (reader/primitives/markers.cpp).
int32_t readPolymarker(CgmReader* reader);

// Cell arrays (reader/images/cell_array.cpp).
int32_t readCellArray(CgmReader* reader);
// The cells of a cell array or tile (reader/images/cell_array.cpp).
// The colour bits of a cell when the element leaves them to the metafile: its
// COLOUR PRECISION (direct) or COLOUR INDEX PRECISION.
int32_t defaultCellColourBits(const CgmReader* reader, bool direct);

// Draws the cells at `bytes[listOffset]` onward as a cell image. Colours are the file's (indices
// or direct as `format` says), or with `twoColours` a one-bit cell picks
// twoColours[0] (0) or twoColours[1] (1). 1, or the first failure.
int32_t drawCells(CgmReader* reader, const uint8_t* bytes, int32_t length, int32_t listOffset,
                  const CellListFormat& format, const CellFrame& frame, const PackedRgb* twoColours);
// Draws a decoded image's pixels as the cells of a direct tile, full-range
// RGB whatever the metafile's colour precision and value extent. 1, or the first failure.
int32_t drawImageCells(CgmReader* reader, const RgbImage& image, const CellFrame& frame);
// Tiles (reader/images/tiles.cpp).
int32_t readBeginTileArray(CgmReader* reader);
int32_t readEndTileArray(CgmReader* reader);
int32_t readBitonalTile(CgmReader* reader);
int32_t readTile(CgmReader* reader);
// TRANSPARENT CELL COLOUR (reader/images/cell_array.cpp).
int32_t readTransparentCellColour(CgmReader* reader);

// Filled areas: POLYGON (a hollow one through readPolyline) and POLYGON SET.
int32_t readPolygon(CgmReader* reader);
int32_t readPolygonSet(CgmReader* reader);

// Shape primitives (reader/primitives/shapes.cpp).
int32_t readRectangle(CgmReader* reader);
int32_t readCircle(CgmReader* reader);
int32_t readArcCentre(CgmReader* reader);
int32_t readEllipse(CgmReader* reader);

// Arcs.
int32_t readArc3Point(CgmReader* reader);
int32_t readArc3PointClose(CgmReader* reader);
int32_t readArcCentreReversed(CgmReader* reader);
int32_t readArcCentreClose(CgmReader* reader);  // the closed form with its close type
int32_t readEllipticalArc(CgmReader* reader);
int32_t readEllipticalArcClose(CgmReader* reader);

// Text primitives: `element` is TEXT, RESTRICTED TEXT or APPEND TEXT.
int32_t readText(CgmReader* reader, CgmElementCode element);
// The characters of a text element's string part at the cursor, as the reader
// takes them: the count byte is not trusted, the characters run to the end of
// the parameters or to a zero byte (a long-form string's length word skipped).
int32_t readTextCharacters(CgmCursor* cursor, const uint8_t** characters);
// Application structures (reader/core/structures.cpp).
void resetStructures(CgmReader* reader);  // none open, nothing hidden
int32_t readBeginStructure(CgmReader* reader);
int32_t readBeginStructureBody(CgmReader* reader);
int32_t readEndStructure(CgmReader* reader);
int32_t readStructureAttribute(CgmReader* reader);
// Ends every structure still open, as END APPLICATION STRUCTURE would. 1, or the output's failure.
int32_t endOpenStructures(CgmReader* reader);
// Frees the texts of the structure headers read, and resets.
void releaseStructures(CgmReader* reader);
// BEGIN APPLICATION STRUCTURE's identifier and type, kept as texts of
// `header`, and its inheritance flag; `laidOut` false (what was read kept)
// when the parameters are not those. 1, or FLT_ERR_NOMEM.
int32_t readStructureHeader(const CgmReader* reader, CgmStructureHeader* header, bool* laidOut);
// The attribute type (cut to 63 characters) and the data record of
// APPLICATION STRUCTURE ATTRIBUTE, the record copied into `record` (up to
// CGM_RECORD_ROOM bytes); `fault` None, or why not. 1, or FLT_ERR_NOMEM.
constexpr int32_t CGM_RECORD_ROOM = 16 * 1024;
int32_t readAttributeRecord(const CgmReader* reader, char* type, CgmByteBlock* record, CgmFault* fault);
// A 'visibility' record's value: its first member, an enumeration 0 (off) or 1
// (on), or the string "off" or "on". False for any other.
bool recordVisibility(const uint8_t* record, int32_t length, const CgmPrecisions& precisions, bool* visible);
// The bytes of a text element's string part at the cursor, to the end of the
// parameters (a zero byte may be part of a character, as in UTF-16).
int32_t readTextBytes(CgmCursor* cursor, const uint8_t** bytes);
// END PICTURE and END METAFILE: a text still waiting for its final part is added as it is.
int32_t readTextEnd(CgmReader* reader);
