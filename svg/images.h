// Cell arrays and tiles as images: the cells' colours as a PNG (a cell a
// pixel, cells of the transparent colour transparent), embedded as a data URI
// and carried onto the cells' parallelogram, shown without smoothing.
#pragma once

#include "reader/output/output.h"
#include "svg/document.h"

namespace cgmsvg {

// Cells of an image along a side past which cells are taken in blocks, the
// block's first cell standing for it.
constexpr int32_t MAX_IMAGE_SIDE = 8192;

// 1, or FLT_ERR_NOMEM where the image cannot be encoded.
int32_t putCellImage(Document& document, const CgmCellImage& cells);

}  // namespace cgmsvg
