// Compound text paths: GENERALIZED TEXT PATH MODE says whether texts follow the
// path (off 0, non-axis 1, axis 2), and BEGIN COMPOUND TEXT PATH and END
// COMPOUND TEXT PATH define the path by the primitives between them, as a
// figure's boundary is made (a region collector stands in for the output,
// reader/output/region_collector.h; nothing between them is drawn). The path
// is kept until another is defined, for every text that follows while the mode
// is not off (reader/text/text_on_path.h). A path is not defined inside a
// protection region's definition, which would take the output back in the
// wrong order.
#include "host/results.h"
#include "reader/core/handlers.h"
#include "reader/output/picture.h"

namespace {

constexpr int32_t MODE_OFF = 0, MODE_AXIS = 2;
// A path's curves are flattened this much finer than drawn ones, so that the
// characters turn to within a degree or so of the curve's own tangent.
constexpr double FINER_TANGENTS = 16;

// The output is the reader's again.
void endDefinition(CgmReader* reader)
{
    CgmTextPathState& textPath = reader->textPath;
    reader->output = textPath.collector.drawing;
    textPath.defining = false;
}

}  // namespace

void resetTextPath(CgmReader* reader)
{
    reader->textPath = CgmTextPathState{};  // off, no path, an empty collector
    static_assert(MODE_OFF == 0);
}

int32_t readGeneralizedTextPathMode(CgmReader* reader)
{
    return readOneChoice(reader, false, MODE_OFF, MODE_AXIS, CgmFault::UnknownTextPathMode,
                         &reader->textPath.mode);
}

int32_t readBeginCompoundTextPath(CgmReader* reader)
{
    CgmTextPathState& textPath = reader->textPath;
    if (textPath.defining)
        return failWith(reader, CgmFault::TextPathDefinitionOpen);
    if (reader->protection.defining)
        return failWith(reader, CgmFault::TextPathInRegion);
    textPath.defined = false;
    CurveDetail detail = curveDetailOf(reader->picture, &reader->budget);
    detail.tolerance /= FINER_TANGENTS;
    cgmRegionCollectorStart(&textPath.collector, reader->output, 0, detail);
    reader->output = cgmRegionCollectorOutput(&textPath.collector);
    textPath.defining = true;
    return FLT_SUCCESS;
}

int32_t readEndCompoundTextPath(CgmReader* reader)
{
    CgmTextPathState& textPath = reader->textPath;
    if (!textPath.defining)
        return failWith(reader, CgmFault::NoTextPathDefinition);
    if (reader->protection.defining)
        return failWith(reader, CgmFault::TextPathInRegion);
    endDefinition(reader);
    const int32_t result = cgmRegionCollectorFinish(&textPath.collector);
    if (result != FLT_SUCCESS)
        return result;
    if (textPath.collector.tooLarge)
        return failWith(reader, CgmFault::TextPathTooLarge);
    textPath.defined = true;
    return FLT_SUCCESS;
}

void dropOpenTextPath(CgmReader* reader)
{
    if (reader->textPath.defining)
        endDefinition(reader);
}

const PointBuffer* followedTextPath(const CgmReader* reader)
{
    const CgmTextPathState& textPath = reader->textPath;
    if (textPath.mode == MODE_OFF || !textPath.defined || textPath.defining)
        return nullptr;
    return &textPath.collector.contours;
}

bool textPathTurnsCharacters(const CgmReader* reader)
{
    return reader->textPath.mode == MODE_AXIS;
}
