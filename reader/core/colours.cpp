// Colours: direct colours mapped through COLOUR VALUE EXTENT, colour indices
// through the reader's colour table, and COLOUR TABLE, which fills it.
//
// The table starts as the default palette: index 0 white (the background),
// 1 black, 2 red, 3 green, 4 blue, 5 yellow, 6 cyan, 7 magenta, and every
// higher index repeats 1 to 7 in turn (8 black, 9 red, ...). Indices from 256
// on, which the table does not hold, take the same palette colour. COLOUR
// TABLE entries beyond MAXIMUM COLOUR INDEX or past the table are dropped.
//
// Each colour attribute keeps its last direct colour and its last index, and
// draws with the one the current COLOUR SELECTION MODE selects; a COLOUR TABLE
// changes the colour of what is drawn after it. Once a file has given a COLOUR
// TABLE, an indexed colour attribute it never set draws with its default
// index, 1, through the table (as ISO 8632-1 defaults it); before that it keeps
// the reader's default pen, brush and text colours. BACKGROUND COLOUR sets index
// 0, and a COLOUR TABLE that sets index 0 before BEGIN PICTURE BODY sets the
// background.
#include <cmath>

#include "reader/core/drawing.h"
#include "reader/core/handlers.h"

namespace {

constexpr PackedRgb PALETTE[] = {
    packRgb(0, 0, 0),     packRgb(255, 0, 0),   packRgb(0, 255, 0),   packRgb(0, 0, 255),
    packRgb(255, 255, 0), packRgb(0, 255, 255), packRgb(255, 0, 255),
};
constexpr uint32_t PALETTE_COLOURS = sizeof PALETTE / sizeof PALETTE[0];
constexpr PackedRgb WHITE = 0xFFFFFF;

uint8_t scaledComponent(uint32_t value, uint32_t low, uint32_t high)
{
    const double scaled =
        std::round(255.0 * (static_cast<double>(value) - low) / (static_cast<double>(high) - low));
    return static_cast<uint8_t>(scaled <= 0.0 ? 0.0 : scaled >= 255.0 ? 255.0 : scaled);
}

}  // namespace

PackedRgb defaultPaletteColour(uint32_t index)
{
    return index == 0 ? WHITE : PALETTE[(index - 1) % PALETTE_COLOURS];
}

void resetColours(CgmReader* reader)
{
    for (uint32_t index = 0; index < CGM_COLOUR_TABLE_SIZE; ++index)
        reader->colours.table[index] = defaultPaletteColour(index);
    CgmColourSetting* const settings[] = {&reader->colours.line, &reader->colours.fill, &reader->colours.text,
                                          &reader->colours.edge, &reader->colours.marker};
    for (CgmColourSetting* setting : settings)
        *setting = CgmColourSetting{0, 1, false, false};
    reader->colours.fillRgb = 0xFFFFFF;
    reader->colours.textColour = 0;
    reader->colours.edgeColour = 0;
    reader->colours.markerColour = 0;
    reader->colours.inPictureBody = false;
    reader->colours.tableGiven = false;
}

PackedRgb directColourRgb(const CgmReader* reader, const CgmColour& colour)
{
    const CgmPrecisions& precisions = reader->declared.precisions;
    return packRgb(scaledComponent(colour.components[0], precisions.colourMin[0], precisions.colourMax[0]),
                   scaledComponent(colour.components[1], precisions.colourMin[1], precisions.colourMax[1]),
                   scaledComponent(colour.components[2], precisions.colourMin[2], precisions.colourMax[2]));
}

PackedRgb resolveColour(const CgmReader* reader, const CgmColour& colour)
{
    if (!colour.indexed)
        return directColourRgb(reader, colour);
    return colour.index < CGM_COLOUR_TABLE_SIZE ? reader->colours.table[colour.index]
                                                : defaultPaletteColour(colour.index);
}

bool readColourParameter(const CgmReader* reader, CgmCursor* cursor, PackedRgb* colour)
{
    const bool direct = reader->declared.directColour != 0;
    if (!cgmCursorFits(*cursor, cgmColourBytes(reader->declared.precisions, direct)))
        return false;
    *colour = resolveColour(reader, cgmReadColour(cursor, direct));
    return true;
}

namespace {

// The colour `setting` draws with now, or `current` where the selected mode has none given.
PackedRgb settingColour(const CgmReader* reader, const CgmColourSetting& setting, PackedRgb current)
{
    if (reader->declared.directColour != 0)
        return setting.directGiven ? setting.direct : current;
    if (!setting.indexGiven && !reader->colours.tableGiven)
        return current;
    return setting.index < CGM_COLOUR_TABLE_SIZE ? reader->colours.table[setting.index]
                                                 : defaultPaletteColour(setting.index);
}

// Reads the element's colour into `setting`, in the current selection mode.
int32_t readColourSetting(CgmReader* reader, CgmColourSetting* setting)
{
    CgmCursor cursor = parameters(reader);
    const bool direct = reader->declared.directColour != 0;
    if (!cgmCursorFits(cursor, cgmColourBytes(reader->declared.precisions, direct)))
        return failWith(reader, CgmFault::NotWholeColour);
    const CgmColour colour = cgmReadColour(&cursor, direct);
    if (direct) {
        setting->direct = directColourRgb(reader, colour);
        setting->directGiven = true;
    } else {
        setting->index = colour.index;
        setting->indexGiven = true;
    }
    applyColours(reader);
    return FLT_SUCCESS;
}

}  // namespace

void applyColours(CgmReader* reader)
{
    change(reader->look.pen.pen.colour,
           settingColour(reader, reader->colours.line, reader->look.pen.pen.colour), reader->look.penChanges);
    reader->colours.fillRgb = settingColour(reader, reader->colours.fill, reader->colours.fillRgb);
    reader->look.hollowColour = settingColour(reader, reader->colours.fill, reader->look.hollowColour);
    change(reader->look.brush.brush.colour, brushColourOf(reader, reader->colours.fillRgb),
           reader->look.brushChanges);
    reader->colours.textColour = settingColour(reader, reader->colours.text, reader->colours.textColour);
    reader->colours.edgeColour = settingColour(reader, reader->colours.edge, reader->colours.edgeColour);
    reader->colours.markerColour =
        settingColour(reader, reader->colours.marker, reader->colours.markerColour);
}

int32_t readLineColour(CgmReader* reader)
{
    return readColourSetting(reader, &reader->colours.line);
}

int32_t readFillColour(CgmReader* reader)
{
    return readColourSetting(reader, &reader->colours.fill);
}

int32_t readTextColour(CgmReader* reader)
{
    return readColourSetting(reader, &reader->colours.text);
}

int32_t readEdgeColour(CgmReader* reader)
{
    reader->fill.edgesGiven = true;
    return readColourSetting(reader, &reader->colours.edge);
}

int32_t readMarkerColour(CgmReader* reader)
{
    return readColourSetting(reader, &reader->colours.marker);
}

int32_t readBeginPicture(CgmReader* reader)
{
    reader->colours.inPictureBody = false;  // the pictures of a metafile are all drawn into one
    return FLT_SUCCESS;
}

int32_t readBeginPictureBody(CgmReader* reader)
{
    reader->colours.inPictureBody = true;
    return FLT_SUCCESS;
}

int32_t readColourTable(CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    const uint32_t first = cgmReadColourIndex(&cursor);
    const int32_t colourBytes = cgmDirectColourBytes(reader->declared.precisions);
    if (cursor.overrun || !cgmCursorFits(cursor, colourBytes))
        return failWith(reader, CgmFault::NoColourAfterIndex);
    const uint32_t last = reader->declared.precisions.maximumColourIndex;
    for (uint32_t index = first; cgmCursorFits(cursor, colourBytes); ++index) {
        const PackedRgb colour = directColourRgb(reader, cgmReadDirectColour(&cursor));
        if (index <= last && index < CGM_COLOUR_TABLE_SIZE)
            reader->colours.table[index] = colour;
    }
    if (first == 0 && !reader->colours.inPictureBody) {
        reader->picture.background = reader->colours.table[0];
        showBackground(reader);
    }
    reader->colours.tableGiven = true;
    applyColours(reader);
    return FLT_SUCCESS;
}

int32_t readAuxiliaryColour(CgmReader* reader)
{
    return readColourSetting(reader, &reader->fill.auxiliary);
}

// 0 off (the auxiliary colour shows behind hatches), 1 on (the default).
int32_t readTransparency(CgmReader* reader)
{
    int32_t value = 1;
    const int32_t result = readOneChoice(reader, false, 0, 1, CgmFault::UnknownTransparency, &value);
    if (reader->fault == CgmFault::None)
        reader->fill.opaque = value == 0;
    return result;
}

CgmBacking backingOf(const CgmReader* reader)
{
    const CgmColourSetting& auxiliary = reader->fill.auxiliary;
    PackedRgb colour = 0;
    if (reader->declared.directColour != 0 && auxiliary.directGiven)
        colour = auxiliary.direct;
    else
        colour = auxiliary.index < CGM_COLOUR_TABLE_SIZE ? reader->colours.table[auxiliary.index]
                                                         : defaultPaletteColour(auxiliary.index);
    return CgmBacking{reader->fill.opaque, colour};
}
