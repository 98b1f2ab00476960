/*
 * Carries one element at a time between a file and the fields of CgmStream. A reader calls
 * cgmReadHeader, then either cgmReadParameters, which gathers the bytes behind `params`, or
 * cgmSkipParameters, which moves past them; one of the two must run before the next header can be
 * found. Both follow `continued` from partition to partition and keep `elementBytes` in step.
 * Writing takes the same fields and puts out header, parameters and fill byte.
 */
#include "cgm/stream.h"

#include <cstring>

#include "cgm/element_header.h"
#include "host/raster_kernel.h"
#include "host/results.h"

namespace {

bool readBytes(CgmStream* stream, void* bytes, int32_t count)
{
    // A plain file, once told, is read from the kernel straight: every element's reads.
    if (stream->input.form == CgmInputForm::Plain)
        return rkRead(stream->file, bytes, count) == count;
    return cgmInputRead(&stream->input, stream->file, bytes, count) == count;
}

bool readWord(CgmStream* stream, uint16_t* word)
{
    // Assembled byte by byte, so the result does not depend on the host's order: 0x12 then 0x34
    // gives 0x1234.
    uint8_t bytes[2];
    if (!readBytes(stream, bytes, 2))
        return false;
    *word = static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
    return true;
}

bool writeBytes(int32_t file, const void* bytes, int32_t count)
{
    return rkWrite(file, bytes, count) == count;
}

void releaseLongBuffer(CgmStream* stream)
{
    // The null left behind lets cgmReadHeader, reserveLongBuffer and cgmStreamClose call this
    // without knowing whether a block is held.
    if (stream->longBuffer != nullptr) {
        rkFree(stream->longBuffer);
        stream->longBuffer = nullptr;
    }
}

// Skips the fill byte after a partition of odd length; a stream that cannot
// skip it would read what follows one byte off.
bool skipFill(CgmStream* stream, int32_t partitionLength)
{
    if ((partitionLength & 1) == 0)
        return true;
    ++stream->elementBytes;
    return cgmInputSkip(&stream->input, stream->file, 1);
}

// Reads the next partition's length word.
int32_t readPartitionLength(CgmStream* stream, int32_t* length)
{
    uint16_t word = 0;
    if (!readWord(stream, &word))
        return FLT_ERR_READ;
    CgmElementHeader header{};
    cgmDecodeLengthWord(word, &header);
    stream->continued = header.continued ? 1 : 0;
    *length = header.length;
    // Counts the length word and the data it announces before that data is read; the fill byte is
    // added by whoever passes it.
    stream->elementBytes += 2 + *length;
    return FLT_SUCCESS;
}

// Makes the long buffer hold at least `needed` bytes, keeping the first `kept`.
int32_t reserveLongBuffer(CgmStream* stream, int32_t* capacity, int32_t needed, int32_t kept)
{
    if (needed <= *capacity)
        return FLT_SUCCESS;
    // The first block is exactly as long as needed, later ones double: with 1000 bytes held and
    // 2500 needed, 1000 becomes 2000, then 4000. The loop ends at the cap because
    // readLongParameters has already refused anything larger.
    int32_t grown = *capacity > 0 ? *capacity : needed;
    while (grown < needed)
        grown = grown > CGM_MAX_JOINED_PARAMETERS / 2 ? CGM_MAX_JOINED_PARAMETERS : grown * 2;
    uint8_t* block = static_cast<uint8_t*>(rkAlloc(static_cast<uint32_t>(grown)));
    if (block == nullptr)
        return FLT_ERR_NOMEM;
    if (kept > 0)
        std::memcpy(block, stream->longBuffer, static_cast<size_t>(kept));
    // The old block may go only now, after its first `kept` bytes are copied.
    releaseLongBuffer(stream);
    stream->longBuffer = block;
    *capacity = grown;
    return FLT_SUCCESS;
}

// The long-form parameter list: the first partition of `stream->length`
// bytes, then every partition that follows, into one block of the long buffer.
int32_t readLongParameters(CgmStream* stream)
{
    int32_t total = 0, capacity = 0, partition = stream->length;
    for (;;) {
        // Compared by subtraction, so the sum is formed only once it is known to be within the
        // limit.
        if (total > CGM_MAX_JOINED_PARAMETERS - partition)
            return FLT_ERR_FORMAT;  // too long to hold joined
        int32_t result = reserveLongBuffer(stream, &capacity, total + partition, total);
        if (result != FLT_SUCCESS)
            return result;
        if (partition > 0 && !readBytes(stream, stream->longBuffer + total, partition))
            return FLT_ERR_READ;
        total += partition;
        if (!skipFill(stream, partition))
            return FLT_ERR_READ;
        if (!stream->continued)
            break;
        result = readPartitionLength(stream, &partition);
        if (result != FLT_SUCCESS)
            return result;
        ++stream->partitions;
    }
    stream->length = total;
    // When every partition is empty no block is allocated, and `params` stays on the short buffer
    // that cgmReadHeader chose.
    if (stream->longBuffer != nullptr)
        stream->params = stream->longBuffer;
    return FLT_SUCCESS;
}

}  // namespace

void cgmStreamReset(CgmStream* stream)
{
    *stream = CgmStream{};
    // cgmStreamClose closes any handle from 0 up, so the cleared field needs a value below that.
    stream->file = -1;
}

int32_t cgmStreamOpenRead(CgmStream* stream, int32_t file)
{
    cgmStreamReset(stream);
    // Stored before the allocation, so cgmStreamClose still closes the file when memory runs out.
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
    cgmInputRelease(&stream->input);
    cgmStreamReset(stream);
}

int32_t cgmReadHeader(CgmStream* stream)
{
    // The previous long-form parameters end here: a pointer kept from `params` must not be used
    // after this call.
    releaseLongBuffer(stream);
    stream->params = stream->shortBuffer;
    stream->longForm = 0;
    stream->partitions = 1;
    stream->continued = 0;
    stream->elementBytes = 0;

    uint16_t word = 0;
    if (!readWord(stream, &word))
        return FLT_ERR_READ;
    const CgmElementHeader header = cgmDecodeHeaderWord(word);
    stream->elementClass = header.code.elementClass;
    stream->elementId = header.code.elementId;
    stream->length = header.length;
    if (!header.longForm) {
        stream->elementBytes = 2 + stream->length;
        return FLT_SUCCESS;
    }
    // Two bytes for the header word; readPartitionLength adds the rest. A first partition of 301
    // bytes gives 2 + 2 + 301 = 305, and its fill byte later makes 306.
    stream->elementBytes = 2;
    stream->longForm = 1;
    return readPartitionLength(stream, &stream->length);
}

int32_t cgmReadParameters(CgmStream* stream)
{
    if (stream->longForm)
        return readLongParameters(stream);
    if (stream->length > 0 && !readBytes(stream, stream->shortBuffer, stream->length))
        return FLT_ERR_READ;
    return skipFill(stream, stream->length) ? FLT_SUCCESS : FLT_ERR_READ;
}

int32_t cgmSkipParameters(CgmStream* stream)
{
    // Holds only straight after cgmReadHeader; once cgmReadParameters has run on a partitioned
    // element, `length` is the joined total.
    int32_t partition = stream->length;
    for (;;) {
        // A 7-byte partition is passed as 8. Only the odd byte is added to the count, as the 7
        // were counted with the header.
        const int32_t passed = partition + (partition & 1);
        stream->elementBytes += partition & 1;
        if (passed > 0 && !cgmInputSkip(&stream->input, stream->file, passed))
            return FLT_ERR_READ;
        if (!stream->continued)
            break;
        const int32_t result = readPartitionLength(stream, &partition);
        if (result != FLT_SUCCESS)
            return result;
        ++stream->partitions;
    }
    // `params` still points at the short buffer, which may hold an earlier element's bytes; a zero
    // length keeps the bounded reads away from them.
    stream->length = 0;
    return FLT_SUCCESS;
}

int32_t cgmReadElement(CgmStream* stream)
{
    const int32_t result = cgmReadHeader(stream);
    return result != FLT_SUCCESS ? result : cgmReadParameters(stream);
}

int32_t cgmWriteElement(CgmStream* stream)
{
    if (stream->length < 0 || stream->length > CGM_MAX_PARAMETERS)
        return FLT_SUCCESS;  // cannot be encoded: the element is dropped

    // The header word, and the length word of the long form.
    uint8_t head[CGM_MAX_HEADER_BYTES];
    const int32_t headBytes =
        cgmEncodeHeader({stream->elementClass, stream->elementId}, stream->length, false, head);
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
