/*
 * Turns a metafile's elements into handler calls: cgmReaderParse resets the reader, opens the
 * file, insists on BEGIN METAFILE first, then reads and dispatches one element at a time until END
 * METAFILE. A table indexed by element class and id picks the handler, and elements without one
 * are passed over. The handlers share the CgmReader, whose stream member always describes the
 * element being handled; METAFILE DEFAULTS REPLACEMENT borrows that member to run the elements
 * packed inside its parameters through the same table. A reader that has been used goes through
 * cgmReaderRelease before it is parsed with again.
 */
#include <array>

#include "cgm/param_cursor.h"
#include "host/platform.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "reader/handlers.h"
#include "reader/reader.h"

namespace {

constexpr PackedRgb WHITE = 0xFFFFFF;

using Handler = int32_t (*)(CgmReader*);

struct DispatchRow {
    int32_t elementClass;
    int32_t elementId;
    Handler handler;
};

// The table needs one signature for every handler, so these wrappers bind the extra arguments of
// the shared readers. The number given to readText is the element's own id in class 4.
int32_t readPolylineElement(CgmReader* r) { return readPolyline(r, false, false); }
int32_t readDisjointPolyline(CgmReader* r) { return readPolyline(r, true, false); }
int32_t readTextElement(CgmReader* r) { return readText(r, 4); }
int32_t readRestrictedText(CgmReader* r) { return readText(r, 5); }
int32_t readAppendText(CgmReader* r) { return readText(r, 6); }

// Row order has no effect, since buildDispatchTable places each row by class and id. Several ids
// may share a handler, as class 0 ids 2 and 5 or class 4 ids 15 and 16 do. Supporting another
// element takes a row here and a handler of type Handler.
constexpr DispatchRow DISPATCH[] = {
    {0, 2, readTextEnd},
    {0, 3, readBeginPicture},
    {0, 4, readBeginPictureBody},
    {0, 5, readTextEnd},
    {0, 8, readBeginFigure},
    {0, 9, readEndFigure},
    {1, 3, readVdcType},
    {1, 4, readIntegerPrecision},
    {1, 5, readRealPrecision},
    {1, 6, readIndexPrecision},
    {1, 7, readColourPrecision},
    {1, 8, readColourIndexPrecision},
    {1, 9, readMaximumColourIndex},
    {1, 10, readColourValueExtent},
    {1, 12, readDefaultsReplacement},
    {1, 13, readFontList},
    {2, 1, readScalingMode},
    {2, 2, readColourSelectionMode},
    {2, 3, readLineWidthMode},
    {2, 4, readMarkerSizeMode},
    {2, 5, readEdgeWidthMode},
    {2, 6, readVdcExtent},
    {2, 7, readBackgroundColour},
    {3, 1, readVdcIntegerPrecision},
    {3, 2, readVdcRealPrecision},
    {3, 5, readClipRectangle},
    {3, 6, readClipIndicator},
    {3, 10, readNewRegion},
    {4, 1, readPolylineElement},
    {4, 2, readDisjointPolyline},
    {4, 3, readPolymarker},
    {4, 4, readTextElement},
    {4, 5, readRestrictedText},
    {4, 6, readAppendText},
    {4, 7, readPolygon},
    {4, 9, readCellArray},
    {4, 8, readPolygonSet},
    {4, 11, readRectangle},
    {4, 12, readCircle},
    {4, 13, readArc3Point},
    {4, 14, readArc3PointClose},
    {4, 15, readArcCentre},
    {4, 16, readArcCentre},
    {4, 17, readEllipse},
    {4, 18, readEllipticalArc},
    {4, 19, readEllipticalArcClose},
    {4, 20, readArcCentreReversed},
    {4, 26, readPolybezier},
    {5, 2, readLineType},
    {5, 3, readLineWidth},
    {5, 4, readLineColour},
    {5, 6, readMarkerType},
    {5, 7, readMarkerSize},
    {5, 8, readMarkerColour},
    {5, 10, readTextFontIndex},
    {5, 12, readCharacterExpansion},
    {5, 13, readCharacterSpacing},
    {5, 14, readTextColour},
    {5, 15, readCharacterHeight},
    {5, 16, readCharacterOrientation},
    {5, 17, readTextPath},
    {5, 18, readTextAlignment},
    {5, 22, readInteriorStyle},
    {5, 23, readFillColour},
    {5, 24, readHatchIndex},
    {5, 25, readPatternIndex},
    {5, 27, readEdgeType},
    {5, 28, readEdgeWidth},
    {5, 29, readEdgeColour},
    {5, 30, readEdgeVisibility},
    {5, 32, readPatternTable},
    {5, 34, readColourTable},
};

// The sizes are those of the header's fields, 4 bits of class and 7 bits of id. Both must stay
// powers of two, because dispatchElement uses size - 1 as a mask.
constexpr int32_t CLASSES = 16;
constexpr int32_t IDS = 128;

using DispatchTable = std::array<std::array<Handler, IDS>, CLASSES>;

// The rows above as a lookup by class, then by id.
constexpr DispatchTable buildDispatchTable()
{
    // Value initialisation leaves a null handler wherever no row lands, which dispatchElement
    // takes as "ignore". If two rows named the same element, the later would win. The table is
    // built at compile time, so a row outside CLASSES or IDS does not compile.
    DispatchTable table{};
    for (const DispatchRow& row : DISPATCH)
        table[row.elementClass][row.elementId] = row.handler;
    return table;
}

constexpr DispatchTable DISPATCH_TABLE = buildDispatchTable();

bool isElement(const CgmStream& stream, int32_t elementClass, int32_t elementId)
{
    return stream.elementClass == elementClass && stream.elementId == elementId;
}

// BEGIN METAFILE has no row in the table: it is only tested as the first element, and one met
// later is ignored.
bool isBeginMetafile(const CgmStream& stream) { return isElement(stream, 0, 1); }
bool isEndMetafile(const CgmStream& stream) { return isElement(stream, 0, 2); }
bool isVdcExtent(const CgmStream& stream) { return isElement(stream, 2, 6); }

void resetPen(PenDescriptor* pen)
{
    *pen = PenDescriptor{sizeof(PenDescriptor), 1, {PEN_SOLID, 1, 1, 0}};
}

void resetBrush(BrushDescriptor* brush)
{
    *brush = BrushDescriptor{sizeof(BrushDescriptor), 1, {BRUSH_HOLLOW, WHITE, HATCH_HORIZONTAL}};
}

void resetFont(FontDescriptor* font)
{
    *font = FontDescriptor{};
    // These fields are filled after the whole descriptor has been zeroed; set earlier, they would
    // be wiped.
    font->size = sizeof(FontDescriptor);
    font->one = 1;
    lstrcpyA(font->font.faceName, "Arial");
}

// Runs the handler of the current element, if the table has one.
int32_t dispatchElement(CgmReader* reader)
{
    const CgmStream& stream = reader->stream;
    // Cleared before the lookup, so a note left by an earlier element does not pass for one of
    // this element, even when this one has no handler.
    reader->note = nullptr;
    // The masks keep both indices inside the table whatever the stream holds.
    const Handler handler = DISPATCH_TABLE[stream.elementClass & (CLASSES - 1)][stream.elementId & (IDS - 1)];
    if (handler == nullptr)
        return FLT_SUCCESS;  // read and ignored
    return handler(reader);
}

// The element whose header starts at `offset` of METAFILE DEFAULTS
// REPLACEMENT's parameters, as the current element of `inner` (its
// parameters pointing into the outer ones); the offset of the next one, or -1
// when no whole element starts there.
int32_t innerElement(const CgmStream& outer, int32_t offset, CgmStream* inner)
{
    constexpr int32_t LONG_FORM = 31, PARTITION_FLAG = 0x8000;
    CgmCursor cursor = {outer.params, outer.length, offset, nullptr, false};
    // A 16-bit header holds class, id and length from the top bit down. For 0x30A8 the class is 3,
    // the id is 5 and the length is 8, so with offset 0 the parameters start at 2 and the next
    // element at 10.
    const uint32_t header = cgmReadUnsigned(&cursor, CGM_INT16);
    int32_t length = static_cast<int32_t>(header & 0x1F);
    if (length == LONG_FORM) {
        const uint32_t word = cgmReadUnsigned(&cursor, CGM_INT16);
        // In the long form the next word holds the length, up to 32767. The top bit marks data
        // split into partitions, which is not followed here: the caller's loop ends there.
        if (word & PARTITION_FLAG)
            return -1;
        length = static_cast<int32_t>(word);
    }
    const uint8_t* params = cgmCursorTake(&cursor, length);
    // `inner` is written only after this test, so it still describes the previous element when -1
    // is returned.
    if (cursor.overrun)
        return -1;
    inner->elementClass = static_cast<int32_t>(header >> 12);
    inner->elementId = static_cast<int32_t>(header >> 5 & 0x7F);
    inner->length = length;
    inner->params = const_cast<uint8_t*>(params);
    // Parameters are padded to an even length: 3 bytes after a header at 0 end at 5, and the next
    // header is at 6. The padding may carry the result past the outer length, which ends the
    // caller's loop.
    return cursor.offset + (length & 1);
}

// Classes a defaults replacement may hold: descriptors, controls and attributes.
bool isDefaultable(const CgmStream& element)
{
    // Refusing a replacement inside a replacement limits the recursion through dispatchElement to
    // one level.
    const bool nested = element.elementClass == 1 && element.elementId == 12;
    return !nested && (element.elementClass == 1 || element.elementClass == 2 || element.elementClass == 3 ||
                       element.elementClass == 5);
}

}  // namespace

int32_t readDefaultsReplacement(CgmReader* reader)
{
    // A copy is needed because the loop overwrites reader->stream, while the offsets stay relative
    // to the outer parameters.
    const CgmStream outer = reader->stream;
    int32_t result = FLT_SUCCESS;
    for (int32_t offset = 0; result == FLT_SUCCESS && offset >= 0 && offset < outer.length;) {
        offset = innerElement(outer, offset, &reader->stream);
        // Other elements are skipped without an error; the offset has already moved past them. A
        // negative offset ends the loop with the result so far.
        if (offset >= 0 && isDefaultable(reader->stream))
            result = dispatchElement(reader);
    }
    // Restored after a failure too. cgmReaderParse tests this stream for END METAFILE and VDC
    // EXTENT once the handler returns, so it must see the outer element; a VDC EXTENT among the
    // defaults therefore does not end an infoOnly read.
    reader->stream = outer;
    return result;
}

// Overwrites the point buffers without freeing them, so whatever they hold must be freed first, as
// cgmReaderRelease does. infoOnly is left alone: it is the caller's setting and has to outlive the
// reset that opens cgmReaderParse.
void cgmReaderReset(CgmReader* reader)
{
    cgmStreamReset(&reader->stream);
    vkInit(&reader->vector);
    // Set after vkInit, so these values stand whatever it puts in the vector.
    reader->vector.readerWord = 1;
    reader->vector.background = WHITE;
    reader->precisions = cgmDefaultPrecisions();
    reader->directColour = 0;
    resetPen(&reader->pen);
    resetBrush(&reader->brush);
    resetFont(&reader->font);
    reader->penIndex = -1;
    reader->brushIndex = -1;
    reader->fontIndex = -1;
    reader->penDirty = 1;
    reader->brushDirty = 1;
    reader->fontDirty = 1;
    reader->charHeight = 0.0f;
    reader->textColour = 0;
    reader->note = nullptr;
    resetColours(reader);
    resetSizes(reader);
    resetMarkerItems(reader);
    cgmTextReset(&reader->text);
    reader->interiorStyle = 0;
    reader->fillRgb = WHITE;
    reader->patternIndex = 1;
    for (uint8_t& defined : reader->patternDefined)
        defined = 0;
    reader->edgePen = PenDescriptor{};  // matches no edge: the first one is added
    reader->edgeIndex = -1;
    reader->nullPenIndex = -1;
    reader->clipIndicator = 1;
    reader->clipRectangleSet = 0;
    reader->clipBox = ClipBox{};
    reader->outline = EMPTY_POINT_BUFFER;
    reader->figureOpen = 0;
    reader->figure = EMPTY_POINT_BUFFER;
}

int32_t cgmReaderParse(CgmReader* reader, int32_t file)
{
    cgmReaderReset(reader);
    CgmStream& stream = reader->stream;

    int32_t result = cgmStreamOpenRead(&stream, file);
    if (result != FLT_SUCCESS)
        return result;
    result = cgmReadElement(&stream);
    if (result != FLT_SUCCESS)
        return result;
    if (!isBeginMetafile(stream))
        return FLT_ERR_FORMAT;

    // END METAFILE is itself dispatched before this condition sees it, so its handler runs before
    // the vector is finalized.
    while (!isEndMetafile(stream)) {
        result = cgmReadElement(&stream);
        if (result != FLT_SUCCESS)
            return result;
        result = dispatchElement(reader);
        if (result != FLT_SUCCESS)
            return result;
        // Tested after the dispatch, so the extent has already been handled when an infoOnly read
        // of 1 stops early.
        if (reader->infoOnly == 1 && isVdcExtent(stream))
            return FLT_SUCCESS;
    }
    // Only infoOnly 0 finalizes the vector. Error returns above leave the stream and buffers to
    // cgmReaderRelease.
    return reader->infoOnly == 0 ? vkFinalize(&reader->vector) : FLT_SUCCESS;
}

// The reset comes last: it empties the very members the calls before it need in order to free what
// they hold.
void cgmReaderRelease(CgmReader* reader)
{
    cgmStreamClose(&reader->stream);
    vkFree(&reader->vector);
    pointBufferFree(&reader->outline);
    pointBufferFree(&reader->figure);
    cgmReaderReset(reader);
}
