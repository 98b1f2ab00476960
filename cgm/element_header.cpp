/*
 * Converts between element headers and their two or four big-endian bytes, returning the bytes
 * taken or written, or 0 when the input does not allow it.
 */
#include "cgm/element_header.h"

namespace {

uint16_t wordAt(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] << 8 | bytes[1]);
}

void putWord(uint8_t* bytes, uint32_t word)
{
    bytes[0] = static_cast<uint8_t>(word >> 8);
    bytes[1] = static_cast<uint8_t>(word);
}

}  // namespace

int32_t cgmDecodeHeader(const uint8_t* bytes, int32_t available, CgmElementHeader* header)
{
    if (available < 2)
        return 0;
    *header = cgmDecodeHeaderWord(wordAt(bytes));
    if (!header->longForm)
        return 2;
    // With only 2 or 3 bytes there, `header` already holds the code and a length of 31, so callers
    // must go by the returned 0.
    if (available < 4)
        return 0;
    cgmDecodeLengthWord(wordAt(bytes + 2), header);
    return 4;
}

int32_t cgmEncodeHeader(CgmElementCode code, int32_t length, bool continued,
                        uint8_t bytes[CGM_MAX_HEADER_BYTES])
{
    if (length < 0 || length > CGM_MAX_PARTITION)
        return 0;
    const uint32_t word = static_cast<uint32_t>(code.elementClass & 0x0F) << 12 |
                          static_cast<uint32_t>(code.elementId & 0x7F) << 5;
    // Only the length word has room for the partition flag, so a continued partition takes four
    // bytes even at length 10.
    if (length <= CGM_SHORT_FORM_LIMIT && !continued) {
        putWord(bytes, word | static_cast<uint32_t>(length));
        return 2;
    }
    putWord(bytes, word | CGM_LONG_FORM);
    putWord(bytes + 2, static_cast<uint32_t>(length) | (continued ? CGM_PARTITION_FLAG : 0));
    return 4;
}
