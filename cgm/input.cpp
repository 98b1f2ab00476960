/*
 * Hands out a metafile's bytes either straight from the kernel file or through an inflater. The
 * first read settles which, and the form then steers every later read, skip and fault query until
 * the release. Once inflating, the inflater reads the file ahead in blocks, so the file position
 * no longer tells how many bytes were handed out.
 */
#include "cgm/input.h"

#include "cgm/inflate.h"
#include "host/raster_kernel.h"

namespace {

bool startsGzip(const uint8_t* bytes, int32_t count)
{
    return count >= 2 && bytes[0] == CGM_GZIP_ID1 && bytes[1] == CGM_GZIP_ID2;
}

// The first read: the kernel's, and the start of inflation when it took the gzip magic.
int32_t readFirst(CgmInput* input, int32_t file, uint8_t* bytes, int32_t count)
{
    // A failed read, or one of fewer than two bytes, also settles the form as Plain.
    const int32_t got = rkRead(file, bytes, count);
    if (!startsGzip(bytes, got)) {
        input->form = CgmInputForm::Plain;
        return got;
    }
    input->form = CgmInputForm::Gzip;
    // The inflater copies the compressed bytes here, before the next line overwrites the same
    // buffer with inflated ones. Without memory the read gives 0, and cgmInputFault tells that
    // from a plain end.
    input->inflater = cgmInflaterOpen(file, bytes, got, CGM_INFLATE_LIMITS);
    return input->inflater != nullptr ? cgmInflaterRead(input->inflater, bytes, count) : 0;
}

}  // namespace

int32_t cgmInputRead(CgmInput* input, int32_t file, void* bytes, int32_t count)
{
    uint8_t* into = static_cast<uint8_t*>(bytes);
    switch (input->form) {
        case CgmInputForm::Unread:
            return readFirst(input, file, into, count);
        case CgmInputForm::Gzip:
            return input->inflater != nullptr ? cgmInflaterRead(input->inflater, into, count) : 0;
        case CgmInputForm::Plain:
            break;
    }
    return rkRead(file, bytes, count);
}

bool cgmInputSkip(CgmInput* input, int32_t file, int32_t count)
{
    if (input->form == CgmInputForm::Gzip)
        return input->inflater != nullptr && cgmInflaterRead(input->inflater, nullptr, count) == count;
    return rkSeek(file, count, RK_SEEK_CUR) >= 0;
}

CgmInputFault cgmInputFault(const CgmInput& input)
{
    if (input.form != CgmInputForm::Gzip)
        return CgmInputFault::None;
    if (input.inflater == nullptr)
        return CgmInputFault::GzipNoMemory;
    switch (cgmInflaterState(input.inflater)) {
        case CgmInflateState::Corrupt:
            return CgmInputFault::GzipCorrupt;
        case CgmInflateState::Truncated:
            return CgmInputFault::GzipTruncated;
        case CgmInflateState::TooLarge:
            return CgmInputFault::GzipTooLarge;
        case CgmInflateState::NoMemory:
            return CgmInputFault::GzipNoMemory;
        // Neither is a fault: more may follow, or the file ended after a whole member.
        case CgmInflateState::Inflating:
        case CgmInflateState::Ended:
            break;
    }
    return CgmInputFault::None;
}

CgmInputFault cgmInputFinish(CgmInput* input)
{
    if (input->form == CgmInputForm::Gzip && input->inflater != nullptr)
        cgmInflaterFinish(input->inflater);
    return cgmInputFault(*input);
}

void cgmInputRelease(CgmInput* input)
{
    // The inflater is null for a plain input, which the close accepts.
    cgmInflaterClose(input->inflater);
    *input = CgmInput{};
}
