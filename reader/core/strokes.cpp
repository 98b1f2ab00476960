// LINE AND EDGE TYPE DEFINITION, LINE and EDGE CAP, JOIN, TYPE CONTINUATION
// and TYPE INITIAL OFFSET, and MITRE LIMIT: kept in the reader's state and,
// once the file gives any of them, resolved into the look's strokes for each
// primitive.
//
// A definition's repeat length is a size in LINE WIDTH SPECIFICATION MODE:
// VDC when absolute, a multiple of the line's (or edge's) width when scaled,
// and otherwise as a line width of that mode. Its dash elements share the
// repeat length in proportion to their integers, starting with a dash. A
// LINE TYPE or EDGE TYPE of a negative index no definition holds draws
// solid, as an unavailable line type does. The initial offset is a share of
// the repeat length.
#include <cmath>

#include "host/results.h"
#include "reader/core/application_settings.h"
#include "reader/core/drawing.h"
#include "reader/core/handlers.h"

namespace {

constexpr double DEFAULT_MITRE_LIMIT = 32767;
constexpr int32_t CAPS = 5, DASH_CAPS = 3, JOINS = 4, CONTINUATIONS = 4;  // the indices ISO 8632-1 defines

int32_t indexBytes(const CgmReader* reader)
{
    return cgmNumberBytes(reader->declared.precisions.index);
}

int32_t realBytes(const CgmReader* reader)
{
    return cgmNumberBytes(reader->declared.precisions.real);
}

// The slot of the definition of `lineType`, or -1.
int32_t definitionSlot(const CgmStrokeState& strokes, int32_t lineType)
{
    for (int32_t i = 0; i < strokes.defined; ++i) {
        if (strokes.definitions[i].lineType == lineType)
            return i;
    }
    return -1;
}

// The width a scaled repeat length multiplies, in VDC, as the pens resolve it.
double widthOf(const CgmReader* reader, const CgmSize& width)
{
    if (width.given)
        return resolveSize(reader, width, nominalLineWidth(reader));
    return reader->declared.precisions.vdcType == CGM_VDC_REAL ? nominalLineWidth(reader) : 1.0;
}

double repeatLength(const CgmReader* reader, const CgmSize& repeat, const CgmSize& width)
{
    if (repeat.mode == CGM_WIDTH_SCALED)
        return repeat.value * widthOf(reader, width);
    return resolveSize(reader, repeat, nominalLineWidth(reader));
}

// The dashes of line type `lineType` into `stroke`: none for a type without a definition.
void applyDashes(const CgmReader* reader, int32_t lineType, const CgmSize& width, double offsetShare,
                 CgmStroke* stroke)
{
    stroke->dashCount = 0;
    stroke->dashOffset = 0;
    const int32_t slot = lineType < 0 ? definitionSlot(reader->strokes, lineType) : -1;
    if (slot < 0)
        return;
    const CgmLineTypeDefinition* definition = &reader->strokes.definitions[slot];
    const double repeat = repeatLength(reader, definition->repeat, width);
    double sum = 0;
    for (int32_t i = 0; i < definition->count; ++i)
        sum += definition->elements[i];
    if (!(repeat > 0) || !std::isfinite(repeat) || !(sum > 0))
        return;
    for (int32_t i = 0; i < definition->count; ++i)
        stroke->dashes[i] = definition->elements[i] / sum * repeat;
    stroke->dashCount = definition->count;
    if (stroke->dashCount % 2 != 0)
        stroke->dashes[stroke->dashCount++] = 0;  // each cycle starts with a dash: the last runs into it
    stroke->dashOffset = offsetShare * repeat;
}

void applySettings(const CgmStrokeSettings& settings, double mitreLimit, int32_t element, CgmStroke* stroke)
{
    stroke->continuation = settings.continuation;
    stroke->cap = settings.cap;
    stroke->dashCap = settings.dashCap;
    stroke->join = settings.join;
    stroke->mitreLimit = mitreLimit;
    stroke->element = element;
}

// One index of 1 to `known` at the cursor, counted from 1; false for one out of range.
bool readIndicator(CgmCursor* cursor, int32_t known, int32_t* value)
{
    const int32_t index = cgmReadIndex(cursor);
    if (index < 1 || index > known)
        return false;
    *value = index - 1;
    return true;
}

int32_t readCap(CgmReader* reader, CgmStrokeSettings* settings)
{
    if (!hasLength(reader, 2 * indexBytes(reader)))
        return failWith(reader, CgmFault::NotTwoIndices);
    CgmCursor cursor = parameters(reader);
    int32_t cap = 0, dashCap = 0;
    if (!readIndicator(&cursor, CAPS, &cap) || !readIndicator(&cursor, DASH_CAPS, &dashCap))
        return failWith(reader, CgmFault::UnknownStrokeIndicator);
    settings->cap = static_cast<CgmCap>(cap);
    settings->dashCap = static_cast<CgmDashCap>(dashCap);
    reader->strokes.given = true;
    return FLT_SUCCESS;
}

int32_t readJoin(CgmReader* reader, CgmStrokeSettings* settings)
{
    if (!hasLength(reader, indexBytes(reader)))
        return failWith(reader, CgmFault::NotOneIndex);
    CgmCursor cursor = parameters(reader);
    int32_t join = 0;
    if (!readIndicator(&cursor, JOINS, &join))
        return failWith(reader, CgmFault::UnknownStrokeIndicator);
    settings->join = static_cast<CgmJoin>(join);
    reader->strokes.given = true;
    return FLT_SUCCESS;
}

int32_t readContinuation(CgmReader* reader, CgmStrokeSettings* settings)
{
    if (!hasLength(reader, indexBytes(reader)))
        return failWith(reader, CgmFault::NotOneIndex);
    CgmCursor cursor = parameters(reader);
    int32_t continuation = 0;
    if (!readIndicator(&cursor, CONTINUATIONS, &continuation))
        return failWith(reader, CgmFault::UnknownStrokeIndicator);
    settings->continuation = static_cast<CgmContinuation>(continuation);
    reader->strokes.given = true;
    return FLT_SUCCESS;
}

int32_t readOffset(CgmReader* reader, CgmStrokeSettings* settings)
{
    if (!hasLength(reader, realBytes(reader)))
        return failWith(reader, CgmFault::NotOneReal);
    CgmCursor cursor = parameters(reader);
    const double offset = cgmReadReal(&cursor);
    settings->offset = std::isfinite(offset) ? offset : 0;
    reader->strokes.given = true;
    return FLT_SUCCESS;
}

// The settings' defaults for lines or edges; an indicator the settings leave
// at unspecified keeps the state's own. The look carries the strokes once one
// is specified, as when a file gives it.
void applyDefaults(const CgmStrokeDefaults& defaults, CgmStrokeState* strokes, CgmStrokeSettings* settings)
{
    if (defaults.cap > 1 && defaults.cap <= CAPS)
        settings->cap = static_cast<CgmCap>(defaults.cap - 1);
    if (defaults.dashCap > 1 && defaults.dashCap <= DASH_CAPS)
        settings->dashCap = static_cast<CgmDashCap>(defaults.dashCap - 1);
    if (defaults.join > 1 && defaults.join <= JOINS)
        settings->join = static_cast<CgmJoin>(defaults.join - 1);
    strokes->given = strokes->given || settings->cap != CgmCap::Unspecified ||
                     settings->dashCap != CgmDashCap::Unspecified || settings->join != CgmJoin::Unspecified;
}

}  // namespace

void resetStrokes(CgmReader* reader)
{
    reader->strokes = CgmStrokeState{};
    reader->strokes.lineType = 1;
    reader->strokes.mitreLimit = DEFAULT_MITRE_LIMIT;
    if (const CgmApplicationSettings* settings = cgmApplicationSettings()) {
        applyDefaults(settings->line, &reader->strokes, &reader->strokes.line);
        applyDefaults(settings->edge, &reader->strokes, &reader->strokes.edge);
    }
}

void applyStrokes(CgmReader* reader, CgmLook* look)
{
    const CgmStrokeState& strokes = reader->strokes;
    applyDashes(reader, strokes.lineType, reader->sizes.lineWidth, strokes.line.offset, &look->stroke);
    applySettings(strokes.line, strokes.mitreLimit, reader->elementsRead, &look->stroke);
    applyDashes(reader, reader->fill.edgeType, reader->sizes.edgeWidth, strokes.edge.offset,
                &look->edge.stroke);
    applySettings(strokes.edge, strokes.mitreLimit, reader->elementsRead, &look->edge.stroke);
}

int32_t readLineAndEdgeTypeDefinition(CgmReader* reader)
{
    const CgmPrecisions& precisions = reader->declared.precisions;
    const int32_t mode = reader->sizes.lineWidthMode;
    const int32_t sizeBytes = mode == CGM_WIDTH_ABSOLUTE ? cgmVdcBytes(precisions) : realBytes(reader);
    const int32_t integerBytes = cgmNumberBytes(precisions.integer);
    const int32_t elementBytes = reader->stream.length - indexBytes(reader) - sizeBytes;
    if (elementBytes < integerBytes || elementBytes % integerBytes != 0)
        return failWith(reader, CgmFault::DashRepeatNotPositive);
    CgmCursor cursor = parameters(reader);
    CgmLineTypeDefinition definition = {};
    definition.lineType = cgmReadIndex(&cursor);
    const double repeat = mode == CGM_WIDTH_ABSOLUTE ? cgmReadVdc(&cursor) : cgmReadReal(&cursor);
    definition.repeat = {mode, repeat, true};
    definition.count = elementBytes / integerBytes;
    if (definition.lineType >= 0)
        return failWith(reader, CgmFault::LineTypeNotNegative);
    if (!(repeat > 0) || !std::isfinite(repeat))
        return failWith(reader, CgmFault::DashRepeatNotPositive);
    if (definition.count > CGM_DASH_ELEMENTS)
        return failWith(reader, CgmFault::TooManyDashElements);
    bool positive = false;
    for (int32_t i = 0; i < definition.count; ++i) {
        definition.elements[i] = cgmReadInteger(&cursor);
        if (definition.elements[i] < 0)
            return failWith(reader, CgmFault::DashElementsInvalid);
        positive = positive || definition.elements[i] > 0;
    }
    if (!positive)
        return failWith(reader, CgmFault::DashElementsInvalid);
    CgmStrokeState& strokes = reader->strokes;
    int32_t slot = definitionSlot(strokes, definition.lineType);
    if (slot < 0 && strokes.defined == CGM_LINE_TYPE_DEFINITIONS)
        return failWith(reader, CgmFault::LineTypeTableFull);
    if (slot < 0)
        slot = strokes.defined++;
    strokes.definitions[slot] = definition;
    strokes.given = true;
    return FLT_SUCCESS;
}

int32_t readMitreLimit(CgmReader* reader)
{
    if (!hasLength(reader, realBytes(reader)))
        return failWith(reader, CgmFault::NotOneReal);
    CgmCursor cursor = parameters(reader);
    // A mitre is never shorter than the width: a limit below 1 bevels every join, as 1 does.
    const double limit = cgmReadReal(&cursor);
    reader->strokes.mitreLimit = limit >= 1 ? limit : 1;
    reader->strokes.given = true;
    return FLT_SUCCESS;
}

int32_t readLineCap(CgmReader* reader)
{
    return readCap(reader, &reader->strokes.line);
}

int32_t readLineJoin(CgmReader* reader)
{
    return readJoin(reader, &reader->strokes.line);
}

int32_t readLineTypeContinuation(CgmReader* reader)
{
    return readContinuation(reader, &reader->strokes.line);
}

int32_t readLineTypeInitialOffset(CgmReader* reader)
{
    return readOffset(reader, &reader->strokes.line);
}

int32_t readEdgeCap(CgmReader* reader)
{
    return readCap(reader, &reader->strokes.edge);
}

int32_t readEdgeJoin(CgmReader* reader)
{
    return readJoin(reader, &reader->strokes.edge);
}

int32_t readEdgeTypeContinuation(CgmReader* reader)
{
    return readContinuation(reader, &reader->strokes.edge);
}

int32_t readEdgeTypeInitialOffset(CgmReader* reader)
{
    return readOffset(reader, &reader->strokes.edge);
}
