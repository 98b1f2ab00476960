// The reader: state and driver of one parse of a metafile into a vector.
#pragma once

#include <cstdint>

#include "cgm/precisions.h"
#include "cgm/stream.h"
#include "host/vector_records.h"

struct CgmReader {
    int32_t infoOnly;          // set by the caller: 1 stops after VDC EXTENT
    CgmStream stream;
    CgmPrecisions precisions;  // the number formats declared so far
    VectorHandle vector;
    int32_t directColour;      // 1 after COLOUR SELECTION MODE chose direct colour
    PenDescriptor pen;
    BrushDescriptor brush;
    FontDescriptor font;
    int32_t penIndex;          // last vkAddPen result, or -1
    int32_t brushIndex;
    int32_t fontIndex;
    int32_t penDirty;          // 1: add `pen` before the next primitive using it
    int32_t brushDirty;
    int32_t fontDirty;
    float charHeight;          // last CHARACTER HEIGHT, VDC units
    PackedRgb textColour;
    const char* note;          // why the current element was ignored or refused; null when applied
};

// Puts every field but `infoOnly` into its initial state; releases nothing.
void cgmReaderReset(CgmReader* reader);
// Parses the metafile open on `file`. 1 or the first failure; releases nothing.
int32_t cgmReaderParse(CgmReader* reader, int32_t file);
// Closes the stream (and its file unless `stream.file` is -1), frees the vector, resets.
void cgmReaderRelease(CgmReader* reader);
