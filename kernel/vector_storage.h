// The storage of the vector kernel's arrays: one block of equal-sized slots per
// array, and the characters of texts.
//
// The array record keeps the slot size in kernelWord, the block's address in
// kernelData[0] and, in kernelData[1], the number of slots (low 32 bits) and,
// for a large block, what the block is made of (high 32 bits). Slots not yet
// used read as zero.
//
// On Linux a large block is a memory file of its own, mapped, that grows with
// the file; its pages are taken as they are first written and nothing is
// touched twice. A copy maps the same file privately: both sides
// then read the same pages until one of them writes a page, which the system
// copies for that side alone, so copying a vector that is freed right after
// (as a load does) never holds the picture twice.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/vector_records.h"

namespace kernel {

// Inline: every add asks for them.
inline unsigned char* storageOf(const VectorArray& array)
{
    return reinterpret_cast<unsigned char*>(static_cast<uintptr_t>(array.kernelData[0]));
}

inline int64_t capacityOf(const VectorArray& array)
{
    return static_cast<int64_t>(array.kernelData[1] & 0xFFFFFFFFu);
}

void initArray(VectorArray& array, uint32_t slotSize);
// Room for at least `needed` slots, keeping what the array holds; false when the
// memory runs out, and the array is then left as it was.
bool growStorage(VectorArray& array, int64_t needed);
void releaseStorage(VectorArray& array);
// Makes `destination` (initialised, empty, of the source's slot size) hold the
// source's first `items` slots and zeros after them, sharing the source's pages
// until either side writes them. False where the blocks cannot be shared (small
// or already shared blocks, other systems): the caller copies.
bool shareStorage(VectorArray& destination, const VectorArray& source, int32_t items);

// Texts' characters, counted: a copied vector shares them with its source, and
// they are given back when the last vector holding them lets them go. They are
// never written after they were taken.
char* takeText(const char* text);
char* shareText(char* text);
void giveText(char* text);

// Blocks held by all vectors of the process at the moment (for leak checks).
int64_t liveStorageBlocks();

}  // namespace kernel
