// Line widths, edge widths and marker sizes by their specification modes
// (absolute, scaled, fractional, metric), and SCALING MODE.
//
// Nominal sizes, which a scaled size multiplies and which a size takes until
// the file gives one: a line or edge width of 1/500, and a marker size of
// 1/100, of the longer side of the VDC extent (of 0..32767 for integer VDC
// and 0..1 for real VDC while the file gives no extent). Metric sizes go
// through SCALING MODE's millimetres per VDC unit; where the scaling is
// abstract, the longer side of the extent is taken as 200 mm. ISO 8632-3
// encodes SCALING MODE's factor in floating point whatever REAL PRECISION
// says (the files give 0.1 as 3D CC CC CD beside a fixed-point REAL
// PRECISION); 32 bits, or 64 where the element is long enough for them.
//
// The pen carries the line width rounded to whole VDC units, the look the
// width itself. Until the file gives a LINE WIDTH (or EDGE WIDTH), the width
// in absolute mode is the nominal width of ISO 8632-1 drawn as the thinnest
// line the output draws (0); otherwise an integer-VDC metafile's pen is 1 VDC
// unit wide and a real-VDC one's the nominal width. A LINE WIDTH of two bytes
// where the mode wants another size is taken as a 16-bit VDC width.
//
// At the first primitive the output is told whether a width given so far is
// finer than whole VDC units hold (rounding would lose an eighth of it or
// more), so that it can take finer units before it draws anything.
#include <cmath>

#include "reader/core/handlers.h"

namespace {

constexpr double NOMINAL_LINE_SHARE = 1.0 / 500.0;
constexpr double NOMINAL_MARKER_SHARE = 1.0 / 100.0;
constexpr double ABSTRACT_LONGER_SIDE_MM = 200.0;
constexpr int32_t LEGACY_WIDTH_BYTES = 2;
constexpr int32_t ENUM_BYTES = 2;
constexpr int32_t METRIC_SCALING = 1;     // SCALING MODE; 0 is abstract
constexpr double LOST_SHARE = 1.0 / 8.0;  // of a width, lost to rounding: finer units wanted

struct Extent {
    double width, height;
};

Extent vdcExtent(const CgmReader* reader)
{
    const CgmPictureLook& picture = reader->picture;
    Extent extent = {std::fabs(static_cast<double>(picture.extentMax.x) - picture.extentMin.x),
                     std::fabs(static_cast<double>(picture.extentMax.y) - picture.extentMin.y)};
    if (extent.width > 0.0 || extent.height > 0.0)
        return extent;
    const double side = reader->declared.precisions.vdcType == CGM_VDC_REAL ? 1.0 : 32767.0;
    return {side, side};
}

double longerSide(const CgmReader* reader)
{
    const Extent extent = vdcExtent(reader);
    return extent.width > extent.height ? extent.width : extent.height;
}

// The bytes of a size given in `mode`: VDC when absolute, a real otherwise.
int32_t sizeBytes(const CgmReader* reader, int32_t mode)
{
    return mode == CGM_WIDTH_ABSOLUTE ? cgmVdcBytes(reader->declared.precisions)
                                      : cgmNumberBytes(reader->declared.precisions.real);
}

int32_t wholeVdc(double value)
{
    const double rounded = std::round(value);
    return rounded <= -2147483647.0  ? -2147483647
           : rounded >= 2147483647.0 ? 2147483647
                                     : static_cast<int32_t>(rounded);
}

int32_t readMode(CgmReader* reader, int32_t* mode)
{
    CgmCursor cursor = parameters(reader);
    const int32_t value = cgmReadEnum(&cursor);
    if (!hasLength(reader, ENUM_BYTES) || value < CGM_WIDTH_ABSOLUTE || value > CGM_WIDTH_METRIC)
        return failWith(reader, CgmFault::NotSpecificationMode);
    *mode = value;
    return FLT_SUCCESS;
}

}  // namespace

bool readSizeParameter(const CgmReader* reader, int32_t mode, CgmSize* size)
{
    CgmCursor cursor = parameters(reader);
    if (!hasLength(reader, sizeBytes(reader, mode)))
        return false;
    *size = {mode, mode == CGM_WIDTH_ABSOLUTE ? cgmReadVdc(&cursor) : cgmReadReal(&cursor), true};
    return true;
}

bool readLineWidthParameter(const CgmReader* reader, CgmSize* size)
{
    if (readSizeParameter(reader, reader->sizes.lineWidthMode, size))
        return true;
    if (!hasLength(reader, LEGACY_WIDTH_BYTES))
        return false;
    CgmCursor cursor = parameters(reader);
    *size = {CGM_WIDTH_ABSOLUTE, static_cast<double>(cgmReadSigned(&cursor, CGM_INT16)), true};
    return true;
}

double nominalLineWidth(const CgmReader* reader)
{
    return longerSide(reader) * NOMINAL_LINE_SHARE;
}

double nominalMarkerSize(const CgmReader* reader)
{
    return longerSide(reader) * NOMINAL_MARKER_SHARE;
}

double resolveSize(const CgmReader* reader, const CgmSize& size, double nominal)
{
    if (!size.given)
        return nominal;
    switch (size.mode) {
        case CGM_WIDTH_ABSOLUTE:
            return size.value;
        case CGM_WIDTH_FRACTIONAL:
            return size.value * vdcExtent(reader).width;
        case CGM_WIDTH_METRIC: {
            const double millimetresPerVdc = reader->sizes.metricScale > 0.0
                                                 ? reader->sizes.metricScale
                                                 : ABSTRACT_LONGER_SIDE_MM / longerSide(reader);
            return size.value / millimetresPerVdc;
        }
        default:
            return size.value * nominal;
    }
}

namespace {

// A width until the file gives one: none in absolute mode (the thinnest
// line), the nominal width for real VDC, else 1 VDC unit.
double defaultWidth(const CgmReader* reader, int32_t mode)
{
    if (mode == CGM_WIDTH_ABSOLUTE)
        return 0.0;
    return reader->declared.precisions.vdcType == CGM_VDC_REAL ? nominalLineWidth(reader) : 1.0;
}

double widthOf(const CgmReader* reader, const CgmSize& width, int32_t mode)
{
    return width.given ? resolveSize(reader, width, nominalLineWidth(reader)) : defaultWidth(reader, mode);
}

bool finerThanWhole(double width)
{
    return width > 0.0 && std::fabs(width - std::round(width)) >= width * LOST_SHARE;
}

bool givenFinerThanWhole(const CgmReader* reader, const CgmSize& width, int32_t mode)
{
    return width.given && finerThanWhole(widthOf(reader, width, mode));
}

}  // namespace

void applyLineWidth(CgmReader* reader)
{
    CgmSizeState& sizes = reader->sizes;
    const double width = widthOf(reader, sizes.lineWidth, sizes.lineWidthMode);
    CgmLook& look = reader->look;
    change(look.pen.pen.width, wholeVdc(width), look.penChanges);
    // In finer units a change below a whole VDC unit is a new pen too.
    if (sizes.finerUnits)
        change(look.lineWidth, width, look.penChanges);
    else
        look.lineWidth = width;
}

double edgeWidthVdc(const CgmReader* reader)
{
    return widthOf(reader, reader->sizes.edgeWidth, reader->sizes.edgeWidthMode);
}

int32_t edgePenWidth(const CgmReader* reader)
{
    return wholeVdc(edgeWidthVdc(reader));
}

void settleUnits(CgmReader* reader)
{
    CgmSizeState& sizes = reader->sizes;
    sizes.unitsSettled = true;
    if (!givenFinerThanWhole(reader, sizes.lineWidth, sizes.lineWidthMode) &&
        !givenFinerThanWhole(reader, sizes.edgeWidth, sizes.edgeWidthMode))
        return;
    sizes.finerUnits = true;
    reader->output.ops->refineUnits(reader->output.target);
}

void resetSizes(CgmReader* reader)
{
    reader->sizes.lineWidth = {CGM_WIDTH_SCALED, 1.0, false};
    reader->sizes.edgeWidth = {CGM_WIDTH_SCALED, 1.0, false};
    reader->sizes.markerSize = {CGM_WIDTH_SCALED, 1.0, false};
    reader->sizes.lineWidthMode = CGM_WIDTH_SCALED;
    reader->sizes.edgeWidthMode = CGM_WIDTH_SCALED;
    reader->sizes.markerSizeMode = CGM_WIDTH_SCALED;
    reader->sizes.metricScale = 0.0;
    reader->sizes.unitsSettled = false;
    reader->sizes.finerUnits = false;
    reader->sizes.interiorStyleMode = CGM_WIDTH_ABSOLUTE;  // PATTERN SIZE in VDC, as before version 3
}

bool readScalingParameters(const CgmReader* reader, int32_t* mode, double* factor)
{
    const int32_t factorBytes = reader->stream.length - ENUM_BYTES;
    if (factorBytes != cgmNumberBytes(CGM_FLOAT32) && factorBytes != cgmNumberBytes(CGM_FLOAT64))
        return false;
    CgmCursor cursor = parameters(reader);
    *mode = cgmReadEnum(&cursor);
    *factor = cgmReadNumber(&cursor, factorBytes == cgmNumberBytes(CGM_FLOAT32) ? CGM_FLOAT32 : CGM_FLOAT64);
    return true;
}

int32_t readScalingMode(CgmReader* reader)
{
    int32_t mode = 0;
    double factor = 0.0;
    if (!readScalingParameters(reader, &mode, &factor))
        return failWith(reader, CgmFault::NotModeAndFactor);
    reader->sizes.metricScale = mode == METRIC_SCALING && factor > 0.0 ? factor : 0.0;
    return FLT_SUCCESS;
}

int32_t readLineWidthMode(CgmReader* reader)
{
    const int32_t result = readMode(reader, &reader->sizes.lineWidthMode);
    if (result == FLT_SUCCESS)
        applyLineWidth(reader);  // the width until one is given follows the mode
    return result;
}

int32_t readMarkerSizeMode(CgmReader* reader)
{
    return readMode(reader, &reader->sizes.markerSizeMode);
}

int32_t readEdgeWidthMode(CgmReader* reader)
{
    return readMode(reader, &reader->sizes.edgeWidthMode);
}

// Kept for the elements it governs (PATTERN SIZE, HATCH STYLE DEFINITION's
// spacings), whose parameters are VDC in absolute mode and reals otherwise.
int32_t readInteriorStyleSpecificationMode(CgmReader* reader)
{
    return readMode(reader, &reader->sizes.interiorStyleMode);
}

int32_t readLineWidth(CgmReader* reader)
{
    if (!readLineWidthParameter(reader, &reader->sizes.lineWidth))
        return failWith(reader, CgmFault::NotOneLineWidth);
    applyLineWidth(reader);
    return FLT_SUCCESS;
}

int32_t readEdgeWidth(CgmReader* reader)
{
    reader->fill.edgesGiven = true;
    if (!readSizeParameter(reader, reader->sizes.edgeWidthMode, &reader->sizes.edgeWidth))
        return failWith(reader, CgmFault::NotOneEdgeWidth);
    return FLT_SUCCESS;
}

int32_t readMarkerSize(CgmReader* reader)
{
    if (!readSizeParameter(reader, reader->sizes.markerSizeMode, &reader->sizes.markerSize))
        return failWith(reader, CgmFault::NotOneMarkerSize);
    return FLT_SUCCESS;
}
