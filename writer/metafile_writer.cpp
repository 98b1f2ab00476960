// The writer driver: creates the file, maps the vector's extent onto VDC,
// writes the descriptor elements, walks the objects in index order and closes
// the picture and the metafile.
#include <cmath>
#include <cstring>

#include "host/raster_kernel.h"
#include "host/results.h"
#include "host/vector_kernel.h"
#include "writer/emit.h"
#include "writer/writer.h"

namespace {

constexpr float VDC_SIDE = 32000.0f;  // the larger side of the VDC extent
constexpr int16_t VERSION_1 = 1, RGB_MODEL = 1, DIRECT = 1, ABSOLUTE = 0;
constexpr char PICTURE_NAME[] = "PICTURE";

// A value rounded to 32-bit float even where the FPU computes wider (x87).
float storedFloat(double value)
{
    volatile float stored = static_cast<float>(value);
    return stored;
}

double storedDouble(double value)
{
    volatile double stored = value;
    return stored;
}

// Not-a-number counts as not positive: it would turn every value into 0 all the same.
bool isPositive(float dimension)
{
    return dimension > 0.0f;
}

// VDC units per vector unit: the larger side of the extent maps to 32000. An
// extent whose second corner lies left of or below its first (a picture whose
// y runs downward) keeps that direction: its VDC extent runs from (0, 0) to
// negative values, so the picture is neither collapsed nor turned over.
void setUpScale(CgmWriter* writer)
{
    const VectorHandle& vector = *writer->vector;
    const float width = storedFloat(static_cast<double>(vector.extentMax.x) - vector.extentMin.x);
    const float height = storedFloat(static_cast<double>(vector.extentMax.y) - vector.extentMin.y);
    const float spanX = std::fabs(width), spanY = std::fabs(height);
    writer->scale = 0.0f;
    if (isPositive(spanX) && isPositive(spanY))
        writer->scale = storedFloat(VDC_SIDE / (spanY >= spanX ? spanY : spanX));
    writer->vdcWidth = toVdc(writer, width, 0.0f);
    writer->vdcHeight = toVdc(writer, height, 0.0f);
}

void resetAttributeState(CgmWriter* writer)
{
    writer->lastPenStyle = 0;
    writer->lastPenWidth = 0;
    writer->lastLineColour = 0;
    writer->forceLine = 1;
    writer->lastBrushStyle = 0;
    writer->lastFillColour = 0;
    writer->lastHatchStyle = 0;
    writer->forceFill = 1;
    writer->lastEdgeVisibility = 0;
    writer->forceEdgeVisibility = 1;
    writer->lastEdgeStyle = 0;
    writer->lastEdgeWidth = 0;
    writer->lastEdgeColour = 0;
    writer->forceEdge = 1;
    writer->lastCharHeight = 0.0f;
    writer->lastTextColour = 0;
    writer->forceText = 1;
    // The file's own orientation: upright text along the x axis, of the face's width.
    writer->lastOrientation[0] = 0;
    writer->lastOrientation[1] = ORIENTATION_LENGTH;
    writer->lastOrientation[2] = ORIENTATION_LENGTH;
    writer->lastOrientation[3] = 0;
    writer->lastFontIndex = 1;
}

int32_t writeEmptyElement(CgmWriter* writer, CgmElementCode code)
{
    return writeWordsElement(writer, code, {});
}

int32_t writeDescriptor(CgmWriter* writer)
{
    int32_t result = writeEmptyElement(writer, CGM_BEGIN_METAFILE);
    if (result != FLT_SUCCESS)
        return result;
    result = writeWordsElement(writer, CGM_METAFILE_VERSION, {VERSION_1});
    if (result != FLT_SUCCESS)
        return result;
    result = writeWordsElement(writer, CGM_COLOUR_MODEL, {RGB_MODEL});
    if (result != FLT_SUCCESS)
        return result;
    if (writer->fontNameCount > 0) {
        result = writeStringListElement(writer, CGM_FONT_LIST, writer->fontNames, writer->fontNameCount);
        if (result != FLT_SUCCESS)
            return result;
    }
    result = writeCharacterCoding(writer);
    if (result != FLT_SUCCESS)
        return result;
    result = writeStringElement(writer, CGM_BEGIN_PICTURE, {}, PICTURE_NAME, sizeof PICTURE_NAME - 1);
    if (result != FLT_SUCCESS)
        return result;
    result = writeColourElement(writer, CGM_BACKGROUND_COLOUR, writer->vector->background);
    if (result != FLT_SUCCESS)
        return result;
    result = writeWordsElement(writer, CGM_COLOUR_SELECTION_MODE, {DIRECT});
    if (result != FLT_SUCCESS)
        return result;
    // LINE WIDTH carries a 16-bit value; by default it is a 32-bit real, and
    // readers that go by the default cannot read the file. Absolute widths are
    // VDC values, which are 16-bit integers.
    result = writeWordsElement(writer, CGM_LINE_WIDTH_SPECIFICATION_MODE, {ABSOLUTE});
    if (result != FLT_SUCCESS)
        return result;
    // EDGE WIDTH likewise, declared only in a picture that writes one, so that
    // a picture without filled polygons keeps its descriptor.
    if (writesEdgeWidths(writer)) {
        result = writeWordsElement(writer, CGM_EDGE_WIDTH_SPECIFICATION_MODE, {ABSOLUTE});
        if (result != FLT_SUCCESS)
            return result;
    }
    result = writeWordsElement(writer, CGM_VDC_EXTENT, {0, 0, writer->vdcWidth, writer->vdcHeight});
    if (result != FLT_SUCCESS)
        return result;
    return writeEmptyElement(writer, CGM_BEGIN_PICTURE_BODY);
}

// A line item: nothing at all when one of its points is missing.
int32_t writeLineItem(CgmWriter* writer, const LineItem* item)
{
    const VectorPoint* a = pointAt(writer, item->a);
    const VectorPoint* b = pointAt(writer, item->b);
    if (a == nullptr || b == nullptr)
        return FLT_SUCCESS;
    const int32_t result = writeLineAttributes(writer, item->pen);
    if (result != FLT_SUCCESS)
        return result;
    return writeLineSegment(writer, a, b);
}

int32_t writeObject(CgmWriter* writer, const void* item)
{
    switch (static_cast<const ObjectHeader*>(item)->type) {
        case OBJECT_LINE:
            return writeLineItem(writer, static_cast<const LineItem*>(item));
        case OBJECT_TEXT:
            return writeTextItem(writer, static_cast<const TextItem*>(item));
        case OBJECT_POLYGON:
            return writePolygonItem(writer, static_cast<const PolygonItem*>(item));
        case OBJECT_ELLIPSE:
            return writeEllipseItem(writer, static_cast<const EllipseItem*>(item));
        default:
            return FLT_SUCCESS;  // not an object the writer represents
    }
}

// Every object in index order; the count is read again before each item.
int32_t writeObjects(CgmWriter* writer)
{
    for (int32_t index = 0; index < writer->vector->objects.count; ++index) {
        const void* item = vkGetItem(&writer->vector->objects, index);
        if (item == nullptr)
            continue;
        const int32_t result = writeObject(writer, item);
        if (result != FLT_SUCCESS)
            return result;
    }
    return FLT_SUCCESS;
}

int32_t writePicture(CgmWriter* writer)
{
    int32_t result = writeDescriptor(writer);
    if (result != FLT_SUCCESS)
        return result;
    result = writeObjects(writer);
    if (result != FLT_SUCCESS)
        return result;
    result = writeEmptyElement(writer, CGM_END_PICTURE);
    if (result != FLT_SUCCESS)
        return result;
    return writeEmptyElement(writer, CGM_END_METAFILE);
}

}  // namespace

int32_t writeMetafile(const VectorHandle* vector, const char* fileName)
{
    const int32_t file = rkOpen(fileName, RK_OPEN_WRITE, RK_PERMIT_WRITE);
    if (file < 0)
        return FLT_ERR_OPEN;

    CgmWriter writer{};
    writer.vector = vector;
    writer.precisions = cgmDefaultPrecisions();
    int32_t result = cgmStreamOpenWrite(&writer.stream, file);
    if (result == FLT_SUCCESS) {
        setUpScale(&writer);
        resetAttributeState(&writer);
        collectFontNames(&writer);
        findCharacterCoding(&writer);
        result = writePicture(&writer);
    }
    // Closing flushes what the kernel buffered: a failure there loses the file's end.
    if (rkClose(writer.stream.file) < 0 && result == FLT_SUCCESS)
        result = FLT_ERR_OPEN;
    if (writer.stream.params != nullptr)
        rkFree(writer.stream.params);
    return result;
}

int16_t saturateVdc(int64_t value)
{
    if (value < INT16_MIN)
        return INT16_MIN;
    if (value > INT16_MAX)
        return INT16_MAX;
    return static_cast<int16_t>(value);
}

// (value - origin) * scale in double precision, rounded to the nearest
// integer, halves upward. Rounding by truncation toward zero after adding 0.5
// would move every negative value one unit toward zero (-5 to -4). A result
// beyond 16 bits is held at the end of the range rather than wrapped to the far
// side of the picture; not-a-number gives 0.
int16_t toVdc(const CgmWriter* writer, float value, float origin)
{
    const double scaled =
        storedDouble(storedDouble((static_cast<double>(value) - origin) * writer->scale) + 0.5);
    if (std::isnan(scaled))
        return 0;
    // floor(scaled) held to 16 bits. Inside the range the floor is taken by
    // hand: std::floor is a library call on the baseline instruction set, and
    // this runs for every coordinate of a save.
    if (scaled < INT16_MIN + 1)
        return INT16_MIN;
    if (scaled >= INT16_MAX)
        return INT16_MAX;
    const auto towardZero = static_cast<int32_t>(scaled);
    return static_cast<int16_t>(towardZero > scaled ? towardZero - 1 : towardZero);
}

VdcPoint toVdcPoint(const CgmWriter* writer, const VectorPoint* point)
{
    const VectorHandle& vector = *writer->vector;
    return {toVdc(writer, point->x, vector.extentMin.x), toVdc(writer, point->y, vector.extentMin.y)};
}

const VectorPoint* pointAt(const CgmWriter* writer, uint32_t index)
{
    return static_cast<const VectorPoint*>(vkGetItem(&writer->vector->points, static_cast<int32_t>(index)));
}
