// The binary element header (ISO 8632-3): a 16-bit word of class (4 bits), id
// (7 bits) and parameter length (5 bits), where a length of 31 announces the
// long form, whose next word holds a partition flag and a 15-bit length.
//
//   CgmElementHeader header;
//   const int32_t taken = cgmDecodeHeader(bytes, available, &header);  // 2, 4, or 0: too short
//
//   uint8_t head[CGM_MAX_HEADER_BYTES];
//   const int32_t count = cgmEncodeHeader(CGM_POLYLINE, length, false, head);  // 2, 4, or 0
#pragma once

#include <cstdint>

#include "cgm/elements.h"

constexpr int32_t CGM_SHORT_FORM_LIMIT = 30;  // longest parameter list of the short form
constexpr int32_t CGM_LONG_FORM = 31;         // the header word's length announcing a length word
constexpr int32_t CGM_MAX_PARTITION = 32767;  // longest parameter list one length word holds
constexpr int32_t CGM_MAX_HEADER_BYTES = 4;
constexpr uint32_t CGM_PARTITION_FLAG = 0x8000;  // of the length word: more partitions follow

struct CgmElementHeader {
    CgmElementCode code;
    int32_t length;  // parameter bytes (of the first partition in the long form)
    bool longForm;   // a length word follows the header word
    bool continued;  // long form: more partitions follow this one
};

// The header word alone: the code and, unless it announces the long form, the
// length (inline: every element's header is decoded here).
inline CgmElementHeader cgmDecodeHeaderWord(uint16_t word)
{
    CgmElementHeader header{};
    header.code = {word >> 12, word >> 5 & 0x7F};
    header.length = word & 0x1F;
    header.longForm = header.length == CGM_LONG_FORM;
    return header;
}

// A long-form length word into `header`: the partition's length and whether more follow.
inline void cgmDecodeLengthWord(uint16_t word, CgmElementHeader* header)
{
    header->continued = (word & CGM_PARTITION_FLAG) != 0;
    header->length = static_cast<int32_t>(word & ~CGM_PARTITION_FLAG);
}
// The header at `bytes`, of which `available` are there: the bytes it takes
// (2 in the short form, 4 in the long form), or 0 when they are not all there.
int32_t cgmDecodeHeader(const uint8_t* bytes, int32_t available, CgmElementHeader* header);

// The header of an element of `length` parameter bytes (of this partition,
// `continued` where more follow) into `bytes`: the short form up to 30 bytes,
// else the long form. The bytes written, or 0 for a length outside 0..32767.
int32_t cgmEncodeHeader(CgmElementCode code, int32_t length, bool continued,
                        uint8_t bytes[CGM_MAX_HEADER_BYTES]);
