#include "cgm/inflate.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "host/raster_kernel.h"

namespace {

constexpr int32_t INPUT_SIZE = 64 * 1024;
constexpr int32_t OUTPUT_SIZE = 64 * 1024;
constexpr int GZIP_ONLY_WINDOW = 16 + MAX_WBITS;  // a gzip header required, the largest window

}  // namespace

struct CgmInflater {
    z_stream zip;
    int32_t file;
    CgmInflateLimits limits;
    CgmInflateState state;
    bool memberEnded;  // the last member's trailer was read: the file may end here
    int64_t consumed;  // compressed bytes taken by zlib, over every member
    int64_t produced;  // inflated bytes, over every member
    uint8_t* input;    // after this record
    int32_t inputCapacity;
    int32_t outputStart, outputEnd;  // the inflated bytes not yet handed out
    uint8_t output[OUTPUT_SIZE];
};

namespace {

voidpf allocate(voidpf, uInt items, uInt size)
{
    if (size != 0 && items > UINT32_MAX / size)
        return Z_NULL;
    return rkAlloc(static_cast<uint32_t>(items * size));
}

void release(voidpf, voidpf block)
{
    rkFree(block);
}

bool beyondLimits(const CgmInflater& inflater)
{
    const CgmInflateLimits& limits = inflater.limits;
    return inflater.produced > limits.ceiling ||
           (inflater.produced > limits.floor && inflater.produced / limits.ratio > inflater.consumed);
}

// The next compressed bytes of the file; false at its end (or a failed read).
bool refillInput(CgmInflater* inflater)
{
    const int32_t got = rkRead(inflater->file, inflater->input, inflater->inputCapacity);
    if (got <= 0)
        return false;
    inflater->zip.next_in = inflater->input;
    inflater->zip.avail_in = static_cast<uInt>(got);
    return true;
}

CgmInflateState stateAfter(int code)
{
    switch (code) {
        case Z_OK:
        case Z_STREAM_END:
        case Z_BUF_ERROR:  // no progress without more input: the caller refills
            return CgmInflateState::Inflating;
        case Z_MEM_ERROR:
            return CgmInflateState::NoMemory;
        default:
            return CgmInflateState::Corrupt;
    }
}

// One call of inflate into the empty output buffer.
void inflateOnce(CgmInflater* inflater)
{
    z_stream& zip = inflater->zip;
    if (inflater->memberEnded) {  // another member follows the last
        inflater->memberEnded = false;
        if (inflateReset(&zip) != Z_OK) {
            inflater->state = CgmInflateState::Corrupt;
            return;
        }
    }
    zip.next_out = inflater->output;
    zip.avail_out = OUTPUT_SIZE;
    const uInt offered = zip.avail_in;
    const int code = inflate(&zip, Z_NO_FLUSH);
    inflater->consumed += offered - zip.avail_in;
    inflater->outputEnd = OUTPUT_SIZE - static_cast<int32_t>(zip.avail_out);
    inflater->produced += inflater->outputEnd;
    inflater->memberEnded = code == Z_STREAM_END;
    inflater->state = stateAfter(code);
    if (inflater->state == CgmInflateState::Inflating && beyondLimits(*inflater))
        inflater->state = CgmInflateState::TooLarge;
}

// Fills the output buffer with the next inflated bytes; false when none come
// (the state says why). Nothing of a failed call is handed out.
bool refillOutput(CgmInflater* inflater)
{
    inflater->outputStart = inflater->outputEnd = 0;
    while (inflater->state == CgmInflateState::Inflating && inflater->outputEnd == 0) {
        if (inflater->zip.avail_in == 0 && !refillInput(inflater)) {
            inflater->state = inflater->memberEnded ? CgmInflateState::Ended : CgmInflateState::Truncated;
            break;
        }
        inflateOnce(inflater);
    }
    if (inflater->state != CgmInflateState::Inflating)
        inflater->outputEnd = 0;
    return inflater->outputEnd > 0;
}

}  // namespace

CgmInflater* cgmInflaterOpen(int32_t file, const uint8_t* read, int32_t count, CgmInflateLimits limits)
{
    const int32_t capacity = std::max(INPUT_SIZE, count);
    void* block = rkAlloc(static_cast<uint32_t>(sizeof(CgmInflater) + static_cast<size_t>(capacity)));
    if (block == nullptr)
        return nullptr;
    CgmInflater* inflater = new (block) CgmInflater{};
    inflater->file = file;
    inflater->limits = limits;
    inflater->state = CgmInflateState::Inflating;
    inflater->input = static_cast<uint8_t*>(block) + sizeof(CgmInflater);
    inflater->inputCapacity = capacity;
    std::memcpy(inflater->input, read, static_cast<size_t>(count));
    z_stream& zip = inflater->zip;
    zip.zalloc = allocate;
    zip.zfree = release;
    zip.next_in = inflater->input;
    zip.avail_in = static_cast<uInt>(count);
    if (inflateInit2(&zip, GZIP_ONLY_WINDOW) != Z_OK) {
        rkFree(block);
        return nullptr;
    }
    return inflater;
}

int32_t cgmInflaterRead(CgmInflater* inflater, uint8_t* bytes, int32_t count)
{
    int32_t done = 0;
    while (done < count) {
        if (inflater->outputStart == inflater->outputEnd && !refillOutput(inflater))
            break;
        const int32_t taken = std::min(count - done, inflater->outputEnd - inflater->outputStart);
        if (bytes != nullptr)
            std::memcpy(bytes + done, inflater->output + inflater->outputStart, static_cast<size_t>(taken));
        inflater->outputStart += taken;
        done += taken;
    }
    return done;
}

CgmInflateState cgmInflaterState(const CgmInflater* inflater)
{
    return inflater->state;
}

CgmInflateState cgmInflaterFinish(CgmInflater* inflater)
{
    inflater->outputStart = inflater->outputEnd;
    while (refillOutput(inflater)) {
    }
    return inflater->state;
}

void cgmInflaterClose(CgmInflater* inflater)
{
    if (inflater == nullptr)
        return;
    inflateEnd(&inflater->zip);
    rkFree(inflater);
}
