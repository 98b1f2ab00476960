// PATTERN TABLE and PATTERN INDEX. The host's brushes have no patterns, so a
// pattern fills as its nearest solid: the mean colour of its cells. A pattern
// the file never defines fills in the fill colour.
#include "cgm/precisions.h"
#include "host/results.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t PATTERN_STYLE = 2;  // INTERIOR STYLE pattern

}  // namespace

// Assigning a fresh state first drops the pattern colours and their defined flags, the pattern
// size and the gradient together; the non-zero defaults have to be set after it or they would be
// wiped.
void resetFill(CgmReader* reader)
{
    CgmFillState& fill = reader->fill;
    fill = CgmFillState{};
    fill.interiorStyle = 0;
    fill.patternIndex = 1;
    fill.edgeType = 1;
    fill.markerType = 3;
}

PackedRgb brushColourOf(const CgmReader* reader, PackedRgb fill)
{
    const int32_t index = reader->fill.patternIndex;
    // The range test has to come before the array lookup, because readPatternIndex stores whatever
    // index the file gives.
    const bool pattern = reader->fill.interiorStyle == PATTERN_STYLE && index >= 0 && index < CGM_PATTERNS &&
                         reader->fill.patternDefined[index];
    return pattern ? reader->fill.patternColours[index] : fill;
}

// Kept as the file gives it: a pattern fills as the mean colour of its
// cells, which its size does not change.
int32_t readPatternSize(CgmReader* reader)
{
    const CgmPrecisions& precisions = reader->declared.precisions;
    const int32_t mode = reader->sizes.interiorStyleMode;
    const bool vdc = mode == CGM_WIDTH_ABSOLUTE;
    const int32_t valueBytes = vdc ? cgmVdcBytes(precisions) : cgmNumberBytes(precisions.real);
    // Four values in the format the mode selects: with 2-byte VDC the element must be exactly 8
    // bytes long.
    if (!hasLength(reader, 4 * valueBytes))
        return failWith(reader, CgmFault::NotPatternSize);
    CgmCursor cursor = parameters(reader);
    CgmFillState& fill = reader->fill;
    for (double& value : fill.patternSize)
        value = vdc ? cgmReadVdc(&cursor) : cgmReadReal(&cursor);
    // The numbers are VDC or reals depending on the mode they were read in, so that mode is stored
    // beside them.
    fill.patternSizeMode = mode;
    fill.patternSizeGiven = true;
    return FLT_SUCCESS;
}

int32_t readPatternIndex(CgmReader* reader)
{
    if (!hasLength(reader, cgmNumberBytes(reader->declared.precisions.index)))
        return failWith(reader, CgmFault::NotOneIndex);
    CgmCursor cursor = parameters(reader);
    // An index out of range or not yet defined is accepted here; brushColourOf then falls back to
    // the fill colour.
    reader->fill.patternIndex = cgmReadIndex(&cursor);
    applyColours(reader);
    return FLT_SUCCESS;
}

int32_t readPatternTable(CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    const int32_t index = cgmReadIndex(&cursor);
    // Held in 64 bits so that columns * rows below is not a 32-bit product.
    const int64_t columns = cgmReadInteger(&cursor), rows = cgmReadInteger(&cursor);
    const int32_t localBits = cgmReadInteger(&cursor);
    if (cursor.overrun || index < 0 || index >= CGM_PATTERNS || columns < 1 || rows < 1)
        return failWith(reader, CgmFault::PatternNotKept);
    const bool direct = reader->declared.directColour != 0;
    // A local precision applies to this table's cells alone, so it changes a copy; 0 keeps the
    // declared one.
    CgmPrecisions local = reader->declared.precisions;
    if (localBits != 0 && !cgmIntegerFormat(localBits, direct ? &local.colour : &local.colourIndex))
        return failWith(reader, CgmFault::PatternPrecision);
    // Switched only now, since the four parameters before the cells are in the declared
    // precisions.
    cursor.precisions = &local;

    uint64_t sums[3] = {0, 0, 0};
    int64_t cells = 0;
    // A list that ends early still defines the pattern: a 2 by 2 table holding three whole cells
    // is averaged over 3.
    for (; cells < columns * rows && cgmCursorFits(cursor, cgmColourBytes(local, direct)); ++cells) {
        const PackedRgb colour = resolveColour(reader, cgmReadColour(&cursor, direct));
        sums[0] += redOf(colour), sums[1] += greenOf(colour), sums[2] += blueOf(colour);
    }
    if (cells == 0)
        return failWith(reader, CgmFault::NoPatternCells);
    auto mean = [&](int32_t component) {
        // Adding half the count rounds to nearest: components 255 and 0 give (255 + 1) / 2 = 128.
        return static_cast<uint8_t>((sums[component] + cells / 2) / cells);
    };
    reader->fill.patternColours[index] = packRgb(mean(0), mean(1), mean(2));
    reader->fill.patternDefined[index] = true;
    // The table may define the pattern already selected, so the brush colour is resolved again.
    applyColours(reader);
    return FLT_SUCCESS;
}
