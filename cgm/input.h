// The element stream's input: a file of the raster kernel, read as it is or,
// when its first two bytes are the gzip magic, through an inflater
// (cgm/inflate.h). The form is told by the first read, so a plain file is
// read with the same kernel calls as ever.
#pragma once

#include <cstdint>

struct CgmInflater;

enum class CgmInputForm : int32_t { Unread, Plain, Gzip };

// Why a gzip-compressed input gave fewer bytes than asked for; None for a
// plain one, whose file simply ended.
enum class CgmInputFault : int32_t { None, GzipCorrupt, GzipTruncated, GzipTooLarge, GzipNoMemory };

struct CgmInput {
    CgmInputForm form;
    CgmInflater* inflater;  // Gzip: null when there was no memory for it
};

// Up to `count` bytes from the file's current position, as rkRead counts
// them (a negative count is the kernel's failure).
int32_t cgmInputRead(CgmInput* input, int32_t file, void* bytes, int32_t count);
// Passes over `count` bytes; false where that fails. A plain file is sought,
// and passing over its end is found by the next read. Expects a read before.
bool cgmInputSkip(CgmInput* input, int32_t file, int32_t count);
CgmInputFault cgmInputFault(const CgmInput& input);
// Reads the rest of a gzip-compressed input, so that its members' checks are
// made; a plain one is left alone. The fault found.
CgmInputFault cgmInputFinish(CgmInput* input);
// Releases the inflater (not the file) and sets the input Unread.
void cgmInputRelease(CgmInput* input);
