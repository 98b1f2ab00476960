// The number formats a metafile declares for its parameters (ISO 8632-3):
// integers, indices, reals, colours and VDC, as the descriptor elements set
// them. A metafile that declares nothing uses cgmDefaultPrecisions().
#pragma once

#include <cstdint>

// How one number is encoded in the parameter bytes, all big-endian.
enum CgmNumberFormat : uint8_t {
    CGM_INT8,  // signed two's complement
    CGM_INT16,
    CGM_INT24,
    CGM_INT32,
    CGM_FLOAT32,  // IEEE 754 single
    CGM_FLOAT64,  // IEEE 754 double
    CGM_FIXED32,  // signed 16-bit whole part, then unsigned 16-bit fraction
    CGM_FIXED64,  // signed 32-bit whole part, then unsigned 32-bit fraction
};

constexpr int32_t CGM_VDC_INTEGER = 0, CGM_VDC_REAL = 1;

struct CgmPrecisions {
    CgmNumberFormat integer;      // INTEGER PRECISION
    CgmNumberFormat real;         // REAL PRECISION
    CgmNumberFormat index;        // INDEX PRECISION
    CgmNumberFormat colourIndex;  // COLOUR INDEX PRECISION; read unsigned
    CgmNumberFormat colour;       // COLOUR PRECISION, one direct colour component; read unsigned
    CgmNumberFormat vdcInteger;   // VDC INTEGER PRECISION
    CgmNumberFormat vdcReal;      // VDC REAL PRECISION
    CgmNumberFormat vdc;          // the one of the two that VDC TYPE selects
    int32_t vdcType;              // CGM_VDC_INTEGER or CGM_VDC_REAL
    uint32_t maximumColourIndex;  // MAXIMUM COLOUR INDEX
    uint32_t colourMin[3];        // COLOUR VALUE EXTENT: the component values of black
    uint32_t colourMax[3];        // and of white, red, green, blue
};

// 16-bit integers, indices and VDC; fixed-point 32-bit reals; 8-bit colour
// components and colour indices; colour indices up to 63; components 0 to 255.
CgmPrecisions cgmDefaultPrecisions();

constexpr int32_t cgmNumberBytes(CgmNumberFormat format)
{
    constexpr int8_t BYTES[] = {1, 2, 3, 4, 4, 8, 4, 8};
    return BYTES[format];
}

// The format of an integer of `bits` bits (8, 16, 24 or 32); false for any other width.
bool cgmIntegerFormat(int32_t bits, CgmNumberFormat* format);
// The format of a REAL PRECISION or VDC REAL PRECISION declaration: form 0
// floating with exponent and fraction widths 9, 23 or 12, 52; form 1 fixed with
// whole and fraction widths 16, 16 or 32, 32. False for any other combination.
bool cgmRealFormat(int32_t form, int32_t wholeBits, int32_t fractionBits, CgmNumberFormat* format);

// Sets the VDC type (0 integer, 1 real) and reselects `vdc`; false for any other type.
bool cgmSetVdcType(CgmPrecisions* precisions, int32_t type);
// Sets a VDC precision and reselects `vdc`.
void cgmSetVdcInteger(CgmPrecisions* precisions, CgmNumberFormat format);
void cgmSetVdcReal(CgmPrecisions* precisions, CgmNumberFormat format);

// Bytes of one VDC value, one point, one direct colour.
inline int32_t cgmVdcBytes(const CgmPrecisions& precisions)
{
    return cgmNumberBytes(precisions.vdc);
}
inline int32_t cgmPointBytes(const CgmPrecisions& precisions)
{
    return 2 * cgmVdcBytes(precisions);
}
inline int32_t cgmDirectColourBytes(const CgmPrecisions& precisions)
{
    return 3 * cgmNumberBytes(precisions.colour);
}
