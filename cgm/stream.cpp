#include "cgm/stream.h"

#include <cstring>

#include "host/raster_kernel.h"
#include "host/results.h"

namespace {

constexpr int32_t LONG_FORM = 31;
constexpr int32_t PARTITION_FLAG = 0x8000;

bool readWord(int32_t file, int32_t* word)
{
    uint8_t bytes[2];
    if (rkRead(file, bytes, 2) != 2)
        return false;
    *word = bytes[0] << 8 | bytes[1];
    return true;
}

void putWord(uint8_t* bytes, int32_t word)
{
    bytes[0] = static_cast<uint8_t>(word >> 8);
    bytes[1] = static_cast<uint8_t>(word);
}

bool writeBytes(int32_t file, const void* bytes, int32_t count)
{
    return rkWrite(file, bytes, count) == count;
}

void releaseLongBuffer(CgmStream* stream)
{
    if (stream->longBuffer != nullptr) {
        rkFree(stream->longBuffer);
        stream->longBuffer = nullptr;
    }
}

// Reads a long-form parameter list of `stream->length` bytes into its own block.
int32_t readLongParameters(CgmStream* stream)
{
    stream->longBuffer = static_cast<uint8_t*>(rkAlloc(static_cast<uint32_t>(stream->length)));
    if (stream->longBuffer == nullptr)
        return FLT_ERR_NOMEM;
    if (rkRead(stream->file, stream->longBuffer, stream->length) != stream->length)
        return FLT_ERR_READ;
    stream->params = stream->longBuffer;
    return FLT_SUCCESS;
}

}  // namespace

void cgmStreamReset(CgmStream* stream)
{
    *stream = CgmStream{};
    stream->file = -1;
}

int32_t cgmStreamOpenRead(CgmStream* stream, int32_t file)
{
    cgmStreamReset(stream);
    stream->file = file;
    stream->shortBuffer = static_cast<uint8_t*>(rkAlloc(CGM_SHORT_BUFFER_SIZE));
    if (stream->shortBuffer == nullptr)
        return FLT_ERR_NOMEM;
    // An element without parameters still designates a live block.
    stream->params = stream->shortBuffer;
    return FLT_SUCCESS;
}

int32_t cgmStreamOpenWrite(CgmStream* stream, int32_t file)
{
    cgmStreamReset(stream);
    stream->file = file;
    stream->params = static_cast<uint8_t*>(rkAlloc(CGM_MAX_PARAMETERS));
    return stream->params == nullptr ? FLT_ERR_NOMEM : FLT_SUCCESS;
}

void cgmStreamClose(CgmStream* stream)
{
    if (stream->file >= 0)
        rkClose(stream->file);
    if (stream->shortBuffer != nullptr)
        rkFree(stream->shortBuffer);
    releaseLongBuffer(stream);
    cgmStreamReset(stream);
}

int32_t cgmReadElement(CgmStream* stream)
{
    releaseLongBuffer(stream);
    stream->params = stream->shortBuffer;

    int32_t header = 0;
    if (!readWord(stream->file, &header))
        return FLT_ERR_READ;
    stream->elementClass = header >> 12;
    stream->elementId = (header & 0x0FE0) >> 5;
    stream->length = header & 0x1F;

    if (stream->length < LONG_FORM) {
        if (stream->length > 0 && rkRead(stream->file, stream->shortBuffer, stream->length) != stream->length)
            return FLT_ERR_READ;
    } else {
        int32_t lengthWord = 0;
        if (!readWord(stream->file, &lengthWord))
            return FLT_ERR_READ;
        if (lengthWord & PARTITION_FLAG)
            return FLT_ERR_FORMAT;
        stream->length = lengthWord;
        if (stream->length > 0) {
            const int32_t result = readLongParameters(stream);
            if (result != FLT_SUCCESS)
                return result;
        }
    }

    // The fill byte; a stream that cannot skip it would read the next element
    // one byte off.
    if ((stream->length & 1) != 0 && rkSeek(stream->file, 1, RK_SEEK_CUR) < 0)
        return FLT_ERR_READ;
    return FLT_SUCCESS;
}

int32_t cgmWriteElement(CgmStream* stream)
{
    if (stream->length < 0 || stream->length > CGM_MAX_PARAMETERS)
        return FLT_SUCCESS;  // cannot be encoded: the element is dropped

    // The header word, and the length word of the long form.
    uint8_t head[4];
    int32_t headBytes = 2;
    const int32_t header = (stream->elementClass & 0x0F) << 12 | (stream->elementId & 0x7F) << 5;
    if (stream->length < LONG_FORM) {
        putWord(head, header | stream->length);
    } else {
        putWord(head, header | LONG_FORM);
        putWord(head + 2, stream->length);
        headBytes = 4;
    }
    bool written = writeBytes(stream->file, head, headBytes);
    if (written && stream->length > 0)
        written = writeBytes(stream->file, stream->params, stream->length);
    if (written && (stream->length & 1)) {
        const uint8_t fill = 0;
        written = writeBytes(stream->file, &fill, 1);
    }
    // A file that takes fewer bytes than written is incomplete: the save must not report success.
    return written ? FLT_SUCCESS : FLT_ERR_OPEN;
}

void cgmSwapWords(CgmStream* stream)
{
    // A word at a time, which the compiler turns into wide byte shuffles.
    const int32_t even = stream->length & ~1;
    uint8_t* bytes = stream->params;
    for (int32_t offset = 0; offset < even; offset += 2) {
        uint16_t word;
        std::memcpy(&word, bytes + offset, 2);
        word = static_cast<uint16_t>(word << 8 | word >> 8);
        std::memcpy(bytes + offset, &word, 2);
    }
}
