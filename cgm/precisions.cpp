/*
 * Keeps the number formats of one metafile in a CgmPrecisions record and turns declared bit widths
 * into those formats. The format lookups only translate and touch no record; their result is
 * handed to the setters. The vdc field is derived from the VDC type and the two VDC formats, so
 * code that changes one of those three has to run selectVdc afterwards.
 */
#include "cgm/precisions.h"

namespace {

// Any type other than CGM_VDC_REAL selects the integer format.
void selectVdc(CgmPrecisions* precisions)
{
    precisions->vdc = precisions->vdcType == CGM_VDC_REAL ? precisions->vdcReal : precisions->vdcInteger;
}

}  // namespace

CgmPrecisions cgmDefaultPrecisions()
{
    CgmPrecisions precisions = {};
    precisions.integer = CGM_INT16;
    precisions.real = CGM_FIXED32;
    precisions.index = CGM_INT16;
    precisions.colourIndex = CGM_INT8;
    precisions.colour = CGM_INT8;
    precisions.vdcInteger = CGM_INT16;
    precisions.vdcReal = CGM_FIXED32;
    precisions.vdcType = CGM_VDC_INTEGER;
    precisions.maximumColourIndex = 63;
    for (int32_t i = 0; i < 3; ++i) {
        precisions.colourMin[i] = 0;
        precisions.colourMax[i] = 255;
    }
    // Comes last because it reads the type and both VDC formats set above; here it makes vdc
    // CGM_INT16.
    selectVdc(&precisions);
    return precisions;
}

// On false, *format is left as it was.
bool cgmIntegerFormat(int32_t bits, CgmNumberFormat* format)
{
    switch (bits) {
        case 8:
            *format = CGM_INT8;
            return true;
        case 16:
            *format = CGM_INT16;
            return true;
        case 24:
            *format = CGM_INT24;
            return true;
        case 32:
            *format = CGM_INT32;
            return true;
        default:
            return false;
    }
}

bool cgmRealFormat(int32_t form, int32_t wholeBits, int32_t fractionBits, CgmNumberFormat* format)
{
    struct RealForm {
        int32_t form, whole, fraction;
        CgmNumberFormat format;
    };
    constexpr RealForm FORMS[] = {{0, 9, 23, CGM_FLOAT32},
                                  {0, 12, 52, CGM_FLOAT64},
                                  {1, 16, 16, CGM_FIXED32},
                                  {1, 32, 32, CGM_FIXED64}};
    // All three numbers must match one row: 1, 16, 16 gives CGM_FIXED32, while 0, 16, 16 matches
    // nothing and leaves *format untouched.
    for (const RealForm& known : FORMS) {
        if (known.form == form && known.whole == wholeBits && known.fraction == fractionBits) {
            *format = known.format;
            return true;
        }
    }
    return false;
}

bool cgmSetVdcType(CgmPrecisions* precisions, int32_t type)
{
    // Refused before anything is stored, so the record keeps its former type and vdc.
    if (type != CGM_VDC_INTEGER && type != CGM_VDC_REAL)
        return false;
    precisions->vdcType = type;
    selectVdc(precisions);
    return true;
}

// While the type is real, this only stores the format; vdc changes once cgmSetVdcType selects
// integer.
void cgmSetVdcInteger(CgmPrecisions* precisions, CgmNumberFormat format)
{
    precisions->vdcInteger = format;
    selectVdc(precisions);
}

void cgmSetVdcReal(CgmPrecisions* precisions, CgmNumberFormat format)
{
    precisions->vdcReal = format;
    selectVdc(precisions);
}
