// Gzip members (RFC 1952) inflated from a file of the raster kernel: the
// input of the element stream for a compressed metafile. The one place the
// module uses zlib; its memory comes from rkAlloc.
#pragma once

#include <cstdint>

// The two bytes a gzip member starts with.
constexpr uint8_t CGM_GZIP_ID1 = 0x1F;
constexpr uint8_t CGM_GZIP_ID2 = 0x8B;

// How far a compressed file may inflate: up to `floor` bytes, beyond that
// only while within `ratio` times the compressed bytes read so far, and never
// beyond `ceiling`. Deflate itself reaches about 1032 times; a file past the
// ratio is a decompression bomb, not a metafile.
struct CgmInflateLimits {
    int64_t floor;
    int64_t ratio;
    int64_t ceiling;
};
constexpr CgmInflateLimits CGM_INFLATE_LIMITS = {int64_t{64} << 20, 1000, int64_t{1} << 30};

enum class CgmInflateState : int32_t {
    Inflating,  // more may follow
    Ended,      // the file ended after a whole member, every member's check matching
    Corrupt,    // no gzip header, an unknown method, bad deflate data, a check that fails
    Truncated,  // the file ends inside a member
    TooLarge,   // beyond the limits
    NoMemory,
};

struct CgmInflater;

// Inflates `file`, of which the first `count` bytes, `read`, were read
// already. Null without memory.
CgmInflater* cgmInflaterOpen(int32_t file, const uint8_t* read, int32_t count, CgmInflateLimits limits);
// Up to `count` inflated bytes into `bytes`, or passed over when `bytes` is
// null: fewer only once the state is no longer Inflating.
int32_t cgmInflaterRead(CgmInflater* inflater, uint8_t* bytes, int32_t count);
CgmInflateState cgmInflaterState(const CgmInflater* inflater);
// Inflates the rest of the file, keeping nothing, so that every member's
// check is made; the state then.
CgmInflateState cgmInflaterFinish(CgmInflater* inflater);
// Releases the inflater (not the file); null is allowed.
void cgmInflaterClose(CgmInflater* inflater);
