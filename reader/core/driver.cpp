/*
 * Walks a CGM metafile one element at a time: a step reads a header and its parameters into the
 * reader's stream, finds the handler by class and id in a table built at compile time, runs it and
 * reports the outcome. Handlers share state through the reader, above all its current element and
 * its fault, which is cleared before a handler runs so that a fault found afterwards is that
 * element's own. The order of use is open, step until END METAFILE has been read, then release;
 * cgmReaderParse does the opening and stepping in one call and finishes the vector output. A
 * METAFILE DEFAULTS REPLACEMENT sends the elements nested in its parameters through the same
 * table. Failures to read become faults with a message where one fits, and otherwise the raw
 * result is handed on.
 */
#include <array>

#include "cgm/element_header.h"
#include "cgm/elements.h"
#include "cgm/param_cursor.h"
#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/core/handlers.h"
#include "reader/core/reader.h"

namespace {

constexpr PackedRgb WHITE = 0xFFFFFF;

using Handler = int32_t (*)(CgmReader*);

// One row: the element (as cgm/elements.h names it, or its class and id) and its handler.
struct DispatchRow {
    // Splits a code into class and id, so that a row can be written with a name from
    // cgm/elements.h.
    constexpr DispatchRow(CgmElementCode element, Handler handler)
        : elementClass(element.elementClass), elementId(element.elementId), handler(handler)
    {
    }
    constexpr DispatchRow(int32_t elementClass, int32_t elementId, Handler handler)
        : elementClass(elementClass), elementId(elementId), handler(handler)
    {
    }
    int32_t elementClass;
    int32_t elementId;
    Handler handler;
};

// A Handler takes the reader and nothing else, so a reading routine that serves several elements
// needs a small function like this one per element to fix its extra argument.
int32_t readPolylineElement(CgmReader* r)
{
    return readPolyline(r, false);
}
int32_t readDisjointPolyline(CgmReader* r)
{
    return readPolyline(r, true);
}
int32_t readTextElement(CgmReader* r)
{
    return readText(r, CGM_TEXT);
}
int32_t readRestrictedText(CgmReader* r)
{
    return readText(r, CGM_RESTRICTED_TEXT);
}
int32_t readAppendText(CgmReader* r)
{
    return readText(r, CGM_APPEND_TEXT);
}

int32_t readNonRationalSpline(CgmReader* r)
{
    return readSpline(r, false);
}
int32_t readRationalSpline(CgmReader* r)
{
    return readSpline(r, true);
}

// Does nothing, yet its row matters: cgmReaderStep reports an element without a handler as
// CGM_SKIPPED, and with this one BEGIN METAFILE counts as CGM_APPLIED.
int32_t readDelimiter(CgmReader*)
{
    return FLT_SUCCESS;
}

// The order of rows has no effect unless an element is listed twice, when the later row wins. One
// handler may serve several elements: readArcCentre stands for both the open and the close form
// and is given only the reader, so the current element in the stream is what tells them apart.
constexpr DispatchRow DISPATCH[] = {
    {CGM_BEGIN_METAFILE, readDelimiter},
    {CGM_END_METAFILE, readTextEnd},
    {CGM_BEGIN_PICTURE, readBeginPicture},
    {CGM_BEGIN_PICTURE_BODY, readBeginPictureBody},
    {CGM_END_PICTURE, readTextEnd},
    {CGM_BEGIN_FIGURE, readBeginFigure},
    {CGM_END_FIGURE, readEndFigure},
    {CGM_VDC_TYPE, readVdcType},
    {CGM_INTEGER_PRECISION, readIntegerPrecision},
    {CGM_REAL_PRECISION, readRealPrecision},
    {CGM_INDEX_PRECISION, readIndexPrecision},
    {CGM_COLOUR_PRECISION, readColourPrecision},
    {CGM_COLOUR_INDEX_PRECISION, readColourIndexPrecision},
    {CGM_MAXIMUM_COLOUR_INDEX, readMaximumColourIndex},
    {CGM_COLOUR_VALUE_EXTENT, readColourValueExtent},
    {CGM_METAFILE_DEFAULTS_REPLACEMENT, readDefaultsReplacement},
    {CGM_FONT_LIST, readFontList},
    {CGM_SCALING_MODE, readScalingMode},
    {CGM_COLOUR_SELECTION_MODE, readColourSelectionMode},
    {CGM_LINE_WIDTH_SPECIFICATION_MODE, readLineWidthMode},
    {CGM_MARKER_SIZE_SPECIFICATION_MODE, readMarkerSizeMode},
    {CGM_EDGE_WIDTH_SPECIFICATION_MODE, readEdgeWidthMode},
    {CGM_VDC_EXTENT, readVdcExtent},
    {CGM_BACKGROUND_COLOUR, readBackgroundColour},
    {CGM_VDC_INTEGER_PRECISION, readVdcIntegerPrecision},
    {CGM_VDC_REAL_PRECISION, readVdcRealPrecision},
    {CGM_CLIP_RECTANGLE, readClipRectangle},
    {CGM_CLIP_INDICATOR, readClipIndicator},
    {CGM_NEW_REGION, readNewRegion},
    {CGM_POLYLINE, readPolylineElement},
    {CGM_DISJOINT_POLYLINE, readDisjointPolyline},
    {CGM_POLYMARKER, readPolymarker},
    {CGM_TEXT, readTextElement},
    {CGM_RESTRICTED_TEXT, readRestrictedText},
    {CGM_APPEND_TEXT, readAppendText},
    {CGM_POLYGON, readPolygon},
    {CGM_CELL_ARRAY, readCellArray},
    {CGM_BEGIN_TILE_ARRAY, readBeginTileArray},
    {CGM_END_TILE_ARRAY, readEndTileArray},
    {CGM_BITONAL_TILE, readBitonalTile},
    {CGM_TILE, readTile},
    {CGM_TRANSPARENT_CELL_COLOUR, readTransparentCellColour},
    {CGM_POLYGON_SET, readPolygonSet},
    {CGM_RECTANGLE, readRectangle},
    {CGM_CIRCLE, readCircle},
    {CGM_CIRCULAR_ARC_3_POINT, readArc3Point},
    {CGM_CIRCULAR_ARC_3_POINT_CLOSE, readArc3PointClose},
    {CGM_CIRCULAR_ARC_CENTRE, readArcCentre},
    {CGM_CIRCULAR_ARC_CENTRE_CLOSE, readArcCentre},
    {CGM_ELLIPSE, readEllipse},
    {CGM_ELLIPTICAL_ARC, readEllipticalArc},
    {CGM_ELLIPTICAL_ARC_CLOSE, readEllipticalArcClose},
    {CGM_CIRCULAR_ARC_CENTRE_REVERSED, readArcCentreReversed},
    {CGM_POLYBEZIER, readPolybezier},
    {CGM_NON_UNIFORM_B_SPLINE, readNonRationalSpline},
    {CGM_NON_UNIFORM_RATIONAL_B_SPLINE, readRationalSpline},
    {CGM_LINE_TYPE, readLineType},
    {CGM_LINE_WIDTH, readLineWidth},
    {CGM_LINE_COLOUR, readLineColour},
    {CGM_MARKER_TYPE, readMarkerType},
    {CGM_MARKER_SIZE, readMarkerSize},
    {CGM_MARKER_COLOUR, readMarkerColour},
    {CGM_TEXT_FONT_INDEX, readTextFontIndex},
    {CGM_CHARACTER_EXPANSION_FACTOR, readCharacterExpansion},
    {CGM_CHARACTER_SPACING, readCharacterSpacing},
    {CGM_TEXT_COLOUR, readTextColour},
    {CGM_CHARACTER_HEIGHT, readCharacterHeight},
    {CGM_CHARACTER_ORIENTATION, readCharacterOrientation},
    {CGM_TEXT_PATH, readTextPath},
    {CGM_TEXT_ALIGNMENT, readTextAlignment},
    {CGM_INTERIOR_STYLE, readInteriorStyle},
    {CGM_FILL_COLOUR, readFillColour},
    {CGM_HATCH_INDEX, readHatchIndex},
    {CGM_PATTERN_INDEX, readPatternIndex},
    {CGM_EDGE_TYPE, readEdgeType},
    {CGM_EDGE_WIDTH, readEdgeWidth},
    {CGM_EDGE_COLOUR, readEdgeColour},
    {CGM_EDGE_VISIBILITY, readEdgeVisibility},
    {CGM_PATTERN_TABLE, readPatternTable},
    {CGM_COLOUR_TABLE, readColourTable},
    // Application structures.
    {CGM_BEGIN_APPLICATION_STRUCTURE, readBeginStructure},
    {CGM_BEGIN_APPLICATION_STRUCTURE_BODY, readBeginStructureBody},
    {CGM_END_APPLICATION_STRUCTURE, readEndStructure},
    {CGM_APPLICATION_STRUCTURE_ATTRIBUTE, readStructureAttribute},
    // How strings are coded.
    {CGM_CHARACTER_SET_LIST, readCharacterSetList},
    {CGM_CHARACTER_CODING_ANNOUNCER, readCharacterCodingAnnouncer},
    {CGM_CHARACTER_SET_INDEX, readCharacterSetIndex},
    {CGM_ALTERNATE_CHARACTER_SET_INDEX, readAlternateCharacterSetIndex},
    {CGM_FILL_REFERENCE_POINT, readFillReferencePoint},
    {CGM_INTERPOLATED_INTERIOR, readInterpolatedInterior},
    // Protection regions.
    {CGM_BEGIN_PROTECTION_REGION, readBeginProtectionRegion},
    {CGM_END_PROTECTION_REGION, readEndProtectionRegion},
    {CGM_PROTECTION_REGION_INDICATOR, readProtectionRegionIndicator},
    // Private line types, caps, joins and mitre limit.
    {CGM_LINE_AND_EDGE_TYPE_DEFINITION, readLineAndEdgeTypeDefinition},
    {CGM_MITRE_LIMIT, readMitreLimit},
    {CGM_LINE_CAP, readLineCap},
    {CGM_LINE_JOIN, readLineJoin},
    {CGM_LINE_TYPE_CONTINUATION, readLineTypeContinuation},
    {CGM_LINE_TYPE_INITIAL_OFFSET, readLineTypeInitialOffset},
    {CGM_EDGE_CAP, readEdgeCap},
    {CGM_EDGE_JOIN, readEdgeJoin},
    {CGM_EDGE_TYPE_CONTINUATION, readEdgeTypeContinuation},
    {CGM_EDGE_TYPE_INITIAL_OFFSET, readEdgeTypeInitialOffset},
    // Text on a compound text path, restricted text types.
    {CGM_GENERALIZED_TEXT_PATH_MODE, readGeneralizedTextPathMode},
    {CGM_BEGIN_COMPOUND_TEXT_PATH, readBeginCompoundTextPath},
    {CGM_END_COMPOUND_TEXT_PATH, readEndCompoundTextPath},
    {CGM_RESTRICTED_TEXT_TYPE, readRestrictedTextType},
    // Connecting edges of closed figures.
    {CGM_CONNECTING_EDGE, readConnectingEdge},
    // Font properties, interior style specification mode, transparency.
    {CGM_FONT_PROPERTIES, readFontProperties},
    {CGM_INTERIOR_STYLE_SPECIFICATION_MODE, readInteriorStyleSpecificationMode},
    {CGM_PATTERN_SIZE, readPatternSize},
    {CGM_AUXILIARY_COLOUR, readAuxiliaryColour},
    {CGM_TRANSPARENCY, readTransparency},
};

// Both sizes are powers of two because handlerOf masks with size minus one. They match the binary
// encoding's header, which has 4 bits for the class and 7 for the id.
constexpr int32_t CLASSES = 16;
constexpr int32_t IDS = 128;

using DispatchTable = std::array<std::array<Handler, IDS>, CLASSES>;

// The rows above as a lookup by class, then by id.
constexpr DispatchTable buildDispatchTable()
{
    // The empty braces set all 2048 entries (16 classes of 128 ids) to null, and null is how the
    // callers recognise an element that has no handler.
    DispatchTable table{};
    for (const DispatchRow& row : DISPATCH)
        table[row.elementClass][row.elementId] = row.handler;
    // The result initialises a constexpr table, so a row with a class above 15 or an id above 127
    // would index outside the arrays and stop the build instead of failing at run time.
    return table;
}

constexpr DispatchTable DISPATCH_TABLE = buildDispatchTable();

bool isBeginMetafile(const CgmStream& stream)
{
    return isElement(stream, CGM_BEGIN_METAFILE);
}
bool isEndMetafile(const CgmStream& stream)
{
    return isElement(stream, CGM_END_METAFILE);
}
bool isVdcExtent(const CgmStream& stream)
{
    return isElement(stream, CGM_VDC_EXTENT);
}

// The masks keep both indices inside the table whatever the stream holds: class 4 stays 4 under &
// 15, and id 127 is the highest that passes & 127 unchanged. Null means that the table has no row
// for the element.
Handler handlerOf(const CgmStream& stream)
{
    return DISPATCH_TABLE[stream.elementClass & (CLASSES - 1)][stream.elementId & (IDS - 1)];
}

// Runs the handler of the current element, if the table has one.
int32_t dispatchElement(CgmReader* reader)
{
    // Cleared even when no handler follows, so that a fault left by the element before is not
    // taken for this one's.
    reader->fault = CgmFault::None;
    const Handler handler = handlerOf(reader->stream);
    return handler != nullptr ? handler(reader) : FLT_SUCCESS;
}

// The fault of a compressed input that gave no more.
CgmFault inputFailure(CgmInputFault fault)
{
    switch (fault) {
        case CgmInputFault::GzipCorrupt:
            return CgmFault::GzipCorrupt;
        case CgmInputFault::GzipTruncated:
            return CgmFault::GzipTruncated;
        case CgmInputFault::GzipTooLarge:
            return CgmFault::GzipTooLarge;
        case CgmInputFault::GzipNoMemory:
            return CgmFault::GzipNoMemory;
        case CgmInputFault::None:
            break;
    }
    return CgmFault::None;
}

}  // namespace

// Turns a failed read into the fault to report. None means that no fault describes the result;
// cgmReaderStep then passes the bare result on without a message.
CgmFault cgmReadFailure(const CgmStream& stream, int32_t result)
{
    // The input's own fault is asked for first because it is the more exact cause: a gzip member
    // that breaks off also looks like a file ending inside an element, and should be reported as
    // GzipTruncated rather than FileEndsInElement.
    const CgmFault input = inputFailure(cgmInputFault(stream.input));
    if (input != CgmFault::None)
        return input;
    switch (result) {
        case FLT_ERR_READ:
            return CgmFault::FileEndsInElement;
        case FLT_ERR_NOMEM:
            return CgmFault::NoMemoryForParameters;
        case FLT_ERR_FORMAT:
            return CgmFault::PartitionsTooLong;
        default:
            return CgmFault::None;
    }
}

namespace {

// Ends a step with `fault`, which ends the load.
int32_t stopWith(CgmStep* step, CgmFault fault)
{
    step->outcome = CGM_STOPPED;
    step->fault = fault;
    step->reason = cgmFaultInfo(fault).message;
    step->result = cgmFaultResult(fault);
    return step->result;
}

// Classes a defaults replacement may hold: descriptors, controls and attributes.
bool isDefaultable(const CgmStream& element)
{
    // A defaults replacement is itself of class 1 and would pass the class test. Refusing it here
    // keeps readDefaultsReplacement from calling itself through dispatchElement, so nesting in a
    // file cannot drive recursion.
    const bool nested = isElement(element, CGM_METAFILE_DEFAULTS_REPLACEMENT);
    return !nested && (element.elementClass == 1 || element.elementClass == 2 || element.elementClass == 3 ||
                       element.elementClass == 5);
}

}  // namespace

// Decodes the element that starts at `offset` in the parameters of `outer` and returns the offset
// of the next one, or -1 when there is none or it does not fit. Only class, id, length and params
// of `inner` are written, and only on success. Its params point into the outer element's buffer,
// so they are valid no longer than that buffer.
int32_t cgmDefaultsElement(const CgmStream& outer, int32_t offset, CgmStream* inner)
{
    if (offset < 0 || offset >= outer.length)
        return -1;
    CgmElementHeader header{};
    const int32_t headerBytes = cgmDecodeHeader(outer.params + offset, outer.length - offset, &header);
    // A nested element that is itself partitioned is not joined; it ends the walk just like a
    // header that does not decode.
    if (headerBytes == 0 || header.continued)
        return -1;
    // The cursor spans the whole outer parameter list and starts behind the nested header, so its
    // offset can be returned as it is and a nested length running past the outer end shows up as
    // an overrun.
    CgmCursor cursor = {outer.params, outer.length, offset + headerBytes, nullptr, false};
    const int32_t length = header.length;
    const uint8_t* params = cgmCursorTake(&cursor, length);
    if (cursor.overrun)
        return -1;
    inner->elementClass = header.code.elementClass;
    inner->elementId = header.code.elementId;
    inner->length = length;
    inner->params = const_cast<uint8_t*>(params);
    // Elements start on 16-bit boundaries, so an odd length is followed by a pad byte. A 2-byte
    // header at offset 0 with 3 bytes of parameters ends at 5, and the next element starts at 6.
    // If the final pad byte is absent the result is one past the outer length, which the callers'
    // range test takes as the end.
    return cursor.offset + (length & 1);
}

// Applies each nested element by making it the reader's current element for the time of its
// handler. Handlers therefore need not know whether they run from the file or from a defaults
// list.
int32_t readDefaultsReplacement(CgmReader* reader)
{
    // A copy, not a reference: the loop overwrites reader->stream while it still needs the outer
    // parameters and length.
    const CgmStream outer = reader->stream;
    int32_t result = FLT_SUCCESS;
    // Two things end the walk early. A handler's failure is returned, whereas an offset of -1
    // leaves the result at success and keeps the defaults applied so far.
    for (int32_t offset = 0; result == FLT_SUCCESS && offset >= 0 && offset < outer.length;) {
        offset = cgmDefaultsElement(outer, offset, &reader->stream);
        if (offset >= 0 && isDefaultable(reader->stream))
            result = dispatchElement(reader);
    }
    // The callers look at the stream again after the handler: cgmReaderStep asks whether it was
    // END METAFILE, cgmReaderParse whether it was VDC EXTENT. Without the restore they would see
    // the last nested element, and params would point into the middle of the buffer.
    reader->stream = outer;
    return result;
}

// Puts the reader into its starting state by overwriting, not by freeing: scratch, for one, is
// simply replaced by an empty buffer. A reader that has been used goes through cgmReaderRelease
// before it is opened again.
void cgmReaderReset(CgmReader* reader)
{
    cgmStreamReset(&reader->stream);
    // Receives the address of the budget, whose starting value is assigned further down; the
    // address stays the same, so the order of the two does not matter.
    cgmVectorOutputReset(&reader->vectorOutput, &reader->vector, &reader->budget);
    reader->output = cgmVectorOutput(&reader->vectorOutput);
    resetDeclarations(reader);
    reader->picture = CgmPictureLook{{}, {}, WHITE};
    resetColours(reader);
    resetSizes(reader);
    resetFill(reader);
    resetClip(reader);
    cgmTextReset(&reader->text);
    reader->tileArray = CgmTileArray{};
    reader->transparentCells = CgmTransparentCells{};
    resetStructures(reader);
    resetProtection(reader);
    resetTextPath(reader);
    resetStrokes(reader);
    resetLook(reader);
    reader->scratch = EMPTY_POINT_BUFFER;
    reader->budget = workBudgetCreate();
    reader->fault = CgmFault::None;
    reader->elementsRead = 0;
    reader->ended = false;
}

int32_t cgmReaderOpen(CgmReader* reader, int32_t file)
{
    // The reset must come before the open, since it also resets the stream that the open sets up.
    cgmReaderReset(reader);
    return cgmStreamOpenRead(&reader->stream, file);
}

// Reads one element and applies it. The return value equals step->result; success covers applied,
// skipped and ignored elements alike, and step->outcome tells these apart.
int32_t cgmReaderStep(CgmReader* reader, CgmStep* step)
{
    CgmStream& stream = reader->stream;
    *step = CgmStep{CGM_STOPPED, FLT_SUCCESS, CgmFault::None, nullptr, false};
    // Checked before anything is read, so a further call after the end leaves the stream where it
    // is.
    if (reader->ended)
        return stopWith(step, CgmFault::AfterEndMetafile);

    int32_t result = cgmReadHeader(&stream);
    if (result == FLT_SUCCESS) {
        const Handler handler = handlerOf(stream);
        // Counted as soon as the header is read, even if the parameters then fail. The test for
        // BEGIN METAFILE below relies on the first element having the number 1.
        ++reader->elementsRead;
        // A partitioned element that nothing reads is passed over, however long.
        result =
            handler == nullptr && stream.continued ? cgmSkipParameters(&stream) : cgmReadParameters(&stream);
    }
    const CgmFault failure = result != FLT_SUCCESS ? cgmReadFailure(stream, result) : CgmFault::None;
    // No fault describes this failure, so the step goes out as initialised, CGM_STOPPED without a
    // reason, and carries the raw result.
    if (result != FLT_SUCCESS && failure == CgmFault::None) {
        step->result = result;
        return result;
    }
    if (result != FLT_SUCCESS)
        return stopWith(step, failure);
    step->read = true;
    // The work budget grows with the bytes read, and it does so before the handler runs, so this
    // element's own length already counts for the work it causes.
    workBudgetEarn(&reader->budget, stream.length);
    if (reader->elementsRead == 1 && !isBeginMetafile(stream))
        return stopWith(step, CgmFault::NotBeginMetafile);

    reader->fault = CgmFault::None;
    const Handler handler = handlerOf(stream);
    result = handler != nullptr ? handler(reader) : FLT_SUCCESS;
    // Set whatever the handler returned. The stream is still the element read above, because
    // readDefaultsReplacement restores it.
    reader->ended = isEndMetafile(stream);
    // A compressed file is read to its end, so that its checks are made.
    const CgmFault rest =
        reader->ended && result == FLT_SUCCESS ? inputFailure(cgmInputFinish(&stream.input)) : CgmFault::None;
    if (rest != CgmFault::None)
        return stopWith(step, rest);
    // From here the handler decides. A result other than success gives CGM_STOPPED; success with a
    // fault set gives CGM_IGNORED, with the fault's message as reason; success without one gives
    // CGM_APPLIED. An element with no handler gives CGM_SKIPPED.
    step->result = result;
    step->fault = reader->fault;
    step->reason = reader->fault == CgmFault::None ? nullptr : cgmFaultInfo(reader->fault).message;
    if (result != FLT_SUCCESS)
        step->outcome = CGM_STOPPED;
    else if (handler == nullptr)
        step->outcome = CGM_SKIPPED;
    else
        step->outcome = reader->fault != CgmFault::None ? CGM_IGNORED : CGM_APPLIED;
    return result;
}

// Reads a whole file. It does not release the reader on failure, so the caller calls
// cgmReaderRelease whichever way it ends.
int32_t cgmReaderParse(CgmReader* reader, int32_t file)
{
    int32_t result = cgmReaderOpen(reader, file);
    if (result != FLT_SUCCESS)
        return result;
    CgmStep step;
    // The step's details are not looked at: ignored and skipped elements return success and the
    // loop goes on, and only a failing result ends it.
    while (!reader->ended) {
        result = cgmReaderStep(reader, &step);
        if (result != FLT_SUCCESS)
            return result;
        // With infoOnly set, reading stops at the first VDC EXTENT that stands in the file as an
        // element of its own. One nested in a defaults replacement does not count, as the outer
        // element is current again by now. Neither way out for infoOnly finalises the vector.
        if (reader->infoOnly && isVdcExtent(reader->stream))
            return FLT_SUCCESS;
    }
    if (reader->infoOnly)
        return FLT_SUCCESS;
    // Structures and a figure the file never ended end as their END elements would end them.
    dropOpenRegionDefinition(reader);
    // Unfinished definitions are dropped before structures and the figure are closed, and the
    // vector is finalised last, once nothing more can be added to it. The first failure in this
    // chain is what the caller gets.
    dropOpenTextPath(reader);
    result = endOpenStructures(reader);
    if (result == FLT_SUCCESS)
        result = readEndFigure(reader);
    return result != FLT_SUCCESS ? result : vkFinalize(&reader->vector);
}

// The reset comes last because it overwrites the handles and pointers that the calls before it
// need. After it the reader holds empty values and can be opened again.
void cgmReaderRelease(CgmReader* reader)
{
    cgmStreamClose(&reader->stream);
    vkFree(&reader->vector);
    pointBufferFree(&reader->scratch);
    cgmVectorOutputRelease(&reader->vectorOutput);
    cgmRegionCollectorRelease(&reader->protection.collector);
    cgmRegionCollectorRelease(&reader->textPath.collector);
    releaseStructures(reader);
    cgmReaderReset(reader);
}
