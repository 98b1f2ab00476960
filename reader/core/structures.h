// The application structures open while the reader reads (reader/core/structures.cpp).
#pragma once

#include <cstdint>

#include "reader/geometry/point_buffer.h"
#include "reader/output/output.h"

// Structures nested deeper are matched with their ends but not kept: what
// they hold is shown or hidden as the deepest kept one's.
constexpr int32_t CGM_STRUCTURE_DEPTH = 32;

struct CgmOpenStructure {
    bool visible;
    bool visibilityGiven;  // its header had a 'visibility' attribute
    bool announced;        // its body has begun: the output has had beginStructure
};

// A growing block of bytes in module memory (rkAlloc, rkFree).
struct CgmByteBlock {
    char* bytes;
    int32_t used;
    int32_t capacity;
};

// The header being read (one at a time: a structure opened inside another's
// header ends that header). Its texts are kept NUL-terminated one after
// another in `texts`, found by their offsets while the block may still move,
// and handed to the output as addresses when its body begins.
struct CgmStructureHeader {
    CgmByteBlock texts;             // starts with an empty text, at offset 0
    CgmByteBlock record;            // the data record of the attribute being read
    int32_t id, type, name, layer;  // offsets in `texts`
    IndexList kept;  // where each kept attribute's type begins; its value follows the type's NUL
    CgmStructureAttribute* attributes;  // the kept attributes' addresses, made as the body begins
    int32_t attributeRoom;
    int32_t dropped;
    bool stateList;
};

struct CgmStructureState {
    CgmOpenStructure open[CGM_STRUCTURE_DEPTH];
    int32_t depth;        // structures open and kept, the innermost last
    int32_t beyondDepth;  // structures open past CGM_STRUCTURE_DEPTH
    bool hidden;          // the innermost announced structure is not visible: drawing goes nowhere
    CgmStructureHeader header;
};
