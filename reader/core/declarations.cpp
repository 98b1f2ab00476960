// The descriptor elements that declare how the metafile's numbers are
// encoded: VDC TYPE, the integer, real, index, colour and colour index
// precisions, MAXIMUM COLOUR INDEX, COLOUR VALUE EXTENT and the VDC precisions.
//
// A precision the standard does not allow, or a declaration whose parameters
// cannot be read, ends the parse with -9: nothing after it could be decoded.
// A COLOUR VALUE EXTENT that cannot be read or whose maximum does not exceed
// its minimum in every component is ignored, as is a MAXIMUM COLOUR INDEX that
// cannot be read: the file stays decodable and the values keep their defaults.
// Until a COLOUR VALUE EXTENT is read, direct colour components run from 0
// to 255 whatever their precision, as ISO 8632-3 sets the default.
#include "host/results.h"
#include "reader/core/handlers.h"

namespace {

constexpr int32_t ENUM_BYTES = 2;

// The width of an integer parameter that is the whole element: the precision
// in force when it was written, which the element's length tells.
bool integerWidth(int32_t bytes, CgmNumberFormat* format)
{
    return bytes >= 1 && bytes <= 4 && cgmIntegerFormat(8 * bytes, format);
}

// The one integer an INTEGER, INDEX, COLOUR or COLOUR INDEX PRECISION carries,
// as a format; false when the element does not declare one the standard allows.
bool declaredIntegerFormat(const CgmReader* reader, CgmNumberFormat* declared)
{
    CgmNumberFormat width;
    if (!integerWidth(reader->stream.length, &width))
        return false;
    CgmCursor cursor = parameters(reader);
    return cgmIntegerFormat(cgmReadSigned(&cursor, width), declared);
}

// REAL PRECISION and VDC REAL PRECISION: a form (E) and two integer widths.
bool declaredRealFormat(const CgmReader* reader, CgmNumberFormat* declared)
{
    const int32_t integers = reader->stream.length - ENUM_BYTES;
    CgmNumberFormat width;
    if (integers % 2 != 0 || !integerWidth(integers / 2, &width))
        return false;
    CgmCursor cursor = parameters(reader);
    const int32_t form = cgmReadEnum(&cursor);
    const int32_t whole = cgmReadSigned(&cursor, width);
    const int32_t fraction = cgmReadSigned(&cursor, width);
    return cgmRealFormat(form, whole, fraction, declared);
}

int32_t declareInteger(CgmReader* reader, CgmNumberFormat CgmPrecisions::*field)
{
    CgmNumberFormat format;
    if (!declaredIntegerFormat(reader, &format))
        return failWith(reader, CgmFault::PrecisionNotAllowed);
    reader->declared.precisions.*field = format;
    return FLT_SUCCESS;
}

}  // namespace

void resetDeclarations(CgmReader* reader)
{
    reader->declared.precisions = cgmDefaultPrecisions();
    reader->declared.directColour = false;
}

int32_t readVdcType(CgmReader* reader)
{
    CgmCursor cursor = parameters(reader);
    if (!hasLength(reader, ENUM_BYTES) || !cgmSetVdcType(&reader->declared.precisions, cgmReadEnum(&cursor)))
        return failWith(reader, CgmFault::VdcTypeUnknown);
    return FLT_SUCCESS;
}

int32_t readIntegerPrecision(CgmReader* reader)
{
    return declareInteger(reader, &CgmPrecisions::integer);
}

int32_t readRealPrecision(CgmReader* reader)
{
    CgmNumberFormat format;
    if (!declaredRealFormat(reader, &format))
        return failWith(reader, CgmFault::PrecisionNotAllowed);
    reader->declared.precisions.real = format;
    return FLT_SUCCESS;
}

int32_t readIndexPrecision(CgmReader* reader)
{
    return declareInteger(reader, &CgmPrecisions::index);
}

int32_t readColourPrecision(CgmReader* reader)
{
    return declareInteger(reader, &CgmPrecisions::colour);
}

int32_t readColourIndexPrecision(CgmReader* reader)
{
    return declareInteger(reader, &CgmPrecisions::colourIndex);
}

int32_t readMaximumColourIndex(CgmReader* reader)
{
    CgmNumberFormat width;
    if (!integerWidth(reader->stream.length, &width))
        return failWith(reader, CgmFault::NotOneColourIndex);
    CgmCursor cursor = parameters(reader);
    reader->declared.precisions.maximumColourIndex = cgmReadUnsigned(&cursor, width);
    return FLT_SUCCESS;
}

int32_t readColourValueExtent(CgmReader* reader)
{
    if (!hasLength(reader, 2 * cgmDirectColourBytes(reader->declared.precisions)))
        return failWith(reader, CgmFault::NotTwoRgbColours);
    CgmCursor cursor = parameters(reader);
    const CgmColour black = cgmReadDirectColour(&cursor);
    const CgmColour white = cgmReadDirectColour(&cursor);
    for (int32_t i = 0; i < 3; ++i) {
        if (white.components[i] <= black.components[i])
            return failWith(reader, CgmFault::MaximumNotAboveMinimum);
    }
    for (int32_t i = 0; i < 3; ++i) {
        reader->declared.precisions.colourMin[i] = black.components[i];
        reader->declared.precisions.colourMax[i] = white.components[i];
    }
    return FLT_SUCCESS;
}

int32_t readVdcIntegerPrecision(CgmReader* reader)
{
    CgmNumberFormat format;
    if (!declaredIntegerFormat(reader, &format) || format == CGM_INT8)  // VDC integers are 16, 24 or 32 bits
        return failWith(reader, CgmFault::PrecisionNotAllowed);
    cgmSetVdcInteger(&reader->declared.precisions, format);
    return FLT_SUCCESS;
}

int32_t readVdcRealPrecision(CgmReader* reader)
{
    CgmNumberFormat format;
    if (!declaredRealFormat(reader, &format))
        return failWith(reader, CgmFault::PrecisionNotAllowed);
    cgmSetVdcReal(&reader->declared.precisions, format);
    return FLT_SUCCESS;
}
