// The element stream: binary CGM element headers, parameter lengths, fill bytes
// and 16-bit word order, over a file of the raster kernel.
#pragma once

#include <cstdint>

constexpr int32_t CGM_SHORT_BUFFER_SIZE = 30;     // longest short-form parameter list
constexpr int32_t CGM_MAX_PARAMETERS = 32767;     // longest parameter list of one element

struct CgmStream {
    int32_t file;           // -1: none
    int32_t length;         // parameter length of the current element
    int32_t elementClass;
    int32_t elementId;
    uint8_t* params;        // the current parameter bytes
    uint8_t* shortBuffer;   // reading: holds every short-form parameter list
    uint8_t* longBuffer;    // reading: the current long-form parameter list
};

// Sets `file` to -1 and every other field to 0; releases nothing.
void cgmStreamReset(CgmStream* stream);
// Resets, keeps `file` and allocates the short buffer. 1, or -1 without memory.
int32_t cgmStreamOpenRead(CgmStream* stream, int32_t file);
// Resets, keeps `file` and allocates the parameter buffer into `params`. 1 or -1.
int32_t cgmStreamOpenWrite(CgmStream* stream, int32_t file);
// Closes `file` unless it is negative, releases the read buffers, resets.
void cgmStreamClose(CgmStream* stream);
// Reads the next element. 1, -7 (short read), -9 (partitioned) or -1 (no memory).
int32_t cgmReadElement(CgmStream* stream);
// Writes the current element at the file's position. 1, or -14 when the file
// took fewer bytes than written. An element longer than 32767 bytes is dropped.
int32_t cgmWriteElement(CgmStream* stream);
// Exchanges the bytes of every complete 16-bit word of the parameters.
void cgmSwapWords(CgmStream* stream);
