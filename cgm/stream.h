// The element stream: binary CGM element headers, parameter lengths, fill bytes
// and 16-bit word order, over a file of the raster kernel, read as it is or
// inflated (cgm/input.h).
#pragma once

#include <cstdint>

#include "cgm/element_header.h"
#include "cgm/input.h"

constexpr int32_t CGM_SHORT_BUFFER_SIZE = CGM_SHORT_FORM_LIMIT;  // longest short-form parameter list
constexpr int32_t CGM_MAX_PARAMETERS = CGM_MAX_PARTITION;        // longest parameter list of one partition
// Longest parameter list of a partitioned element once its partitions are
// joined; a longer one is refused (FLT_ERR_FORMAT), or passed over unread.
constexpr int32_t CGM_MAX_JOINED_PARAMETERS = 16 * 1024 * 1024;

struct CgmStream {
    int32_t file;    // -1: none
    int32_t length;  // parameter length of the current element (after cgmReadHeader: of its first partition)
    int32_t elementClass;
    int32_t elementId;
    uint8_t* params;       // the current parameter bytes
    uint8_t* shortBuffer;  // reading: holds every short-form parameter list
    uint8_t* longBuffer;   // reading: the current long-form parameter list
    int32_t longForm;      // reading: the current element has a length word
    int32_t partitions;    // reading: how many partitions its parameters came in (1 unless partitioned)
    int32_t continued;     // reading, after cgmReadHeader: more partitions follow the first
    int32_t elementBytes;  // reading: the bytes the current element takes in the file so far
    CgmInput input;        // reading: how the file is read; its fault explains a short read
};

// Sets `file` to -1 and every other field to 0; releases nothing.
void cgmStreamReset(CgmStream* stream);
// Resets, keeps `file` and allocates the short buffer. 1, or -1 without memory.
int32_t cgmStreamOpenRead(CgmStream* stream, int32_t file);
// Resets, keeps `file` and allocates the parameter buffer into `params`. 1 or -1.
int32_t cgmStreamOpenWrite(CgmStream* stream, int32_t file);
// Closes `file` unless it is negative, releases the read buffers and the input, resets.
void cgmStreamClose(CgmStream* stream);
// Reads the next element: cgmReadHeader, then cgmReadParameters. 1, -7
// (short read: the file ends inside the element, or the input's fault says
// why a compressed one gave no more), -9 (a partitioned element
// longer than CGM_MAX_JOINED_PARAMETERS) or -1 (no memory).
int32_t cgmReadElement(CgmStream* stream);
// Reads the next element's header word and, in the long form, its first
// length word: class, id, the first partition's length, whether more follow.
int32_t cgmReadHeader(CgmStream* stream);
// Reads the parameters of the element whose header was just read, its
// partitions joined into one list in `params`, and the fill byte after each
// partition of odd length.
int32_t cgmReadParameters(CgmStream* stream);
// Passes over the parameters of the element whose header was just read,
// partitions and fill bytes included, keeping none (`length` becomes 0).
// 1, or -7 when the file ends inside them.
int32_t cgmSkipParameters(CgmStream* stream);
// Writes the current element at the file's position. 1, or -14 when the file
// took fewer bytes than written. An element longer than 32767 bytes is dropped.
int32_t cgmWriteElement(CgmStream* stream);
