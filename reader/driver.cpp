#include <array>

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
    bool exchange;  // cgmSwapWords before the handler: its parameters are 16-bit integers
    Handler handler;
};

int32_t readPolylineElement(CgmReader* r) { return readPolyline(r, false, false); }
int32_t readDisjointPolyline(CgmReader* r) { return readPolyline(r, true, false); }
int32_t readPolygon(CgmReader* r) { return readPolyline(r, false, true); }
int32_t readTextElement(CgmReader* r) { return readText(r, 4); }
int32_t readRestrictedText(CgmReader* r) { return readText(r, 5); }
int32_t readAppendText(CgmReader* r) { return readText(r, 6); }

constexpr DispatchRow DISPATCH[] = {
    {1, 13, false, readFontList},
    {2, 2, true, readColourSelectionMode},
    {2, 6, true, readVdcExtent},
    {2, 7, false, readBackgroundColour},
    {4, 1, true, readPolylineElement},
    {4, 2, true, readDisjointPolyline},
    {4, 4, false, readTextElement},
    {4, 5, false, readRestrictedText},
    {4, 6, false, readAppendText},
    {4, 7, true, readPolygon},
    {4, 11, true, readRectangle},
    {4, 12, true, readCircle},
    {4, 13, true, readArc3Point},
    {4, 14, true, readArc3Point},
    {4, 15, true, readArcCentre},
    {4, 16, true, readArcCentre},
    {4, 17, true, readEllipse},
    {4, 26, true, readPolybezier},
    {5, 2, true, readLineType},
    {5, 3, true, readLineWidth},
    {5, 4, false, readLineColour},
    {5, 14, false, readTextColour},
    {5, 15, true, readCharacterHeight},
    {5, 22, true, readInteriorStyle},
    {5, 23, false, readFillColour},
    {5, 24, true, readHatchIndex},
};

constexpr int32_t CLASSES = 16;
constexpr int32_t IDS = 128;

struct DispatchEntry {
    bool exchange = false;
    Handler handler = nullptr;
};
using DispatchTable = std::array<std::array<DispatchEntry, IDS>, CLASSES>;

// The rows above as a lookup by class, then by id.
constexpr DispatchTable buildDispatchTable()
{
    DispatchTable table{};
    for (const DispatchRow& row : DISPATCH)
        table[row.elementClass][row.elementId] = {row.exchange, row.handler};
    return table;
}

constexpr DispatchTable DISPATCH_TABLE = buildDispatchTable();

bool isElement(const CgmStream& stream, int32_t elementClass, int32_t elementId)
{
    return stream.elementClass == elementClass && stream.elementId == elementId;
}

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
    font->size = sizeof(FontDescriptor);
    font->one = 1;
    lstrcpyA(font->font.faceName, "Arial");
}

// Runs the handler of the current element, if the table has one.
int32_t dispatchElement(CgmReader* reader)
{
    CgmStream& stream = reader->stream;
    const DispatchEntry& entry = DISPATCH_TABLE[stream.elementClass & (CLASSES - 1)][stream.elementId & (IDS - 1)];
    if (entry.handler == nullptr)
        return FLT_SUCCESS;  // read and ignored
    if (entry.exchange)
        cgmSwapWords(&stream);
    return entry.handler(reader);
}

}  // namespace

void cgmReaderReset(CgmReader* reader)
{
    cgmStreamReset(&reader->stream);
    vkInit(&reader->vector);
    reader->vector.readerWord = 1;
    reader->vector.background = WHITE;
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

    while (!isEndMetafile(stream)) {
        result = cgmReadElement(&stream);
        if (result != FLT_SUCCESS)
            return result;
        result = dispatchElement(reader);
        if (result != FLT_SUCCESS)
            return result;
        if (reader->infoOnly == 1 && isVdcExtent(stream))
            return FLT_SUCCESS;
    }
    return reader->infoOnly == 0 ? vkFinalize(&reader->vector) : FLT_SUCCESS;
}

void cgmReaderRelease(CgmReader* reader)
{
    cgmStreamClose(&reader->stream);
    vkFree(&reader->vector);
    cgmReaderReset(reader);
}
