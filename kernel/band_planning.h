// Planning of a drawing in bands of rows: which drawables may reach which rows,
// found on several threads, and where to cut the rows so that the bands take
// about equal work.
#pragma once

#include <cstdint>
#include <vector>

#include "kernel/drawing_context.h"

namespace kernel {

// A drawable of the walk (its first object), the device rows it may paint and
// a rough measure of the work it takes, in about pixels.
struct Planned {
    int32_t index;
    float top, bottom;
    float cost;
};

// The drawables of the whole vector whose boxes meet what `mapping` can show,
// in index order, planned in parts on `parts` threads.
std::vector<Planned> planDrawing(const VectorHandle& vector, const Mapping& mapping, int32_t parts);

// Cuts rows 0 .. rows into `bands` bands of about equal cost, each at least
// `fewestRows` rows high.
std::vector<Band> bandsOfEqualCost(const std::vector<Planned>& plan, int32_t rows, int32_t width,
                                   int32_t bands, int32_t fewestRows);

}  // namespace kernel
