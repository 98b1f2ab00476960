/*
 * Reads a string parameter of either form, keeping what fits in the caller's buffer while the
 * cursor passes over the whole string.
 */
#include "cgm/param_cursor.h"

namespace {

// Copies up to `count` characters at the cursor into the buffer's free room;
// the cursor moves past what the parameters hold of them.
void copySegment(CgmCursor* cursor, int32_t count, char* buffer, int32_t capacity, int32_t* copied)
{
    const int32_t available = cgmCursorRemaining(*cursor);
    if (count > available) {
        count = available;
        cursor->overrun = true;
    }
    // One byte stays reserved for the terminator: capacity 8 with 5 copied leaves room for 2. A
    // capacity of 0 gives a negative room, and nothing is copied.
    const int32_t room = capacity - 1 - *copied;
    const int32_t kept = count < room ? count : room;
    if (kept > 0) {
        std::memcpy(buffer + *copied, cursor->bytes + cursor->offset, static_cast<size_t>(kept));
        *copied += kept;
    }
    // Moves by the full count, not by `kept`, so a cut string still leaves the cursor at the next
    // parameter.
    cursor->offset += count;
}

}  // namespace

int32_t cgmReadString(CgmCursor* cursor, char* buffer, int32_t capacity)
{
    int32_t copied = 0;
    const uint8_t* count = cgmCursorTake(cursor, 1);
    if (count != nullptr) {
        if (*count != CGM_LONG_STRING) {
            copySegment(cursor, *count, buffer, capacity, &copied);
        } else {
            // Starts with the flag set so that the first length word is read; 0x8005 then means 5
            // characters and another part.
            uint32_t word = CGM_STRING_CONTINUED;
            while ((word & CGM_STRING_CONTINUED) != 0 && !cursor->overrun) {
                word = cgmReadUnsigned(cursor, CGM_INT16);
                if (!cursor->overrun)
                    copySegment(cursor, static_cast<int32_t>(word & CGM_STRING_PART_MAX), buffer, capacity,
                                &copied);
            }
        }
    }
    if (capacity > 0)
        buffer[copied] = '\0';
    return copied;
}
