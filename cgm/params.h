// Bounded reads of the current element's parameter bytes: a read past the end
// of the parameters yields 0 instead of touching memory outside them.
#pragma once

#include <cstdint>
#include <cstring>

#include "cgm/stream.h"

inline bool cgmHasParams(const CgmStream& stream, int32_t offset, int32_t count)
{
    return offset >= 0 && count >= 0 && offset <= stream.length - count;
}

inline uint8_t cgmParamByte(const CgmStream& stream, int32_t offset)
{
    return cgmHasParams(stream, offset, 1) ? stream.params[offset] : 0;
}

// A 16-bit value in host order: the element has been through cgmSwapWords.
inline int16_t cgmParamWord(const CgmStream& stream, int32_t offset)
{
    int16_t value = 0;
    if (cgmHasParams(stream, offset, 2))
        std::memcpy(&value, stream.params + offset, 2);
    return value;
}

// A 16-bit value in file order, high byte first (elements not exchanged).
inline int16_t cgmParamWordBigEndian(const CgmStream& stream, int32_t offset)
{
    if (!cgmHasParams(stream, offset, 2))
        return 0;
    return static_cast<int16_t>(stream.params[offset] << 8 | stream.params[offset + 1]);
}

// A 16-bit value stored into the parameter buffer in host order, for writing.
inline void cgmPutWord(CgmStream& stream, int32_t offset, int16_t value)
{
    std::memcpy(stream.params + offset, &value, 2);
}
