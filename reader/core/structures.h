// The application structures open while the reader reads (reader/core/structures.cpp).
#pragma once

#include <cstdint>

#include "reader/output/output.h"

// Structures nested deeper are matched with their ends but not kept: what
// they hold is shown or hidden as the deepest kept one's.
constexpr int32_t CGM_STRUCTURE_DEPTH = 32;

struct CgmOpenStructure {
    CgmStructure structure;
    bool visibilityGiven;  // its header had a 'visibility' attribute
    bool announced;        // its body has begun: the output has had beginStructure
};

struct CgmStructureState {
    CgmOpenStructure open[CGM_STRUCTURE_DEPTH];
    int32_t depth;        // structures open and kept, the innermost last
    int32_t beyondDepth;  // structures open past CGM_STRUCTURE_DEPTH
    bool hidden;          // the innermost announced structure is not visible: drawing goes nowhere
    // The attributes kept as text of the structure whose header is being read.
    CgmStructureAttribute attributes[CGM_STRUCTURE_ATTRIBUTES];
};
