// Tiles of compression type 7 (baseline JPEG) and 9 (PNG), BITONAL TILE or
// TILE alike: the image carries its own colours, so the tile's colours,
// cell colour precision and the colour selection mode do not apply. The
// image must be the tile's size, its cells along the path its width, its
// lines its height; its pixels are drawn as the cells of a direct tile.
#pragma once

#include <cstdint>

#include "reader/core/handlers.h"
#include "reader/images/cell_grid.h"

constexpr int32_t COMPRESSION_BASELINE_JPEG = 7;
constexpr int32_t COMPRESSION_PNG = 9;

// Decodes the image at the cursor (compression JPEG or PNG) and draws it at
// `frame`; a tile whose image does not decode is left undrawn with the reason.
int32_t drawImageTile(CgmReader* reader, const CgmCursor& cursor, const CellFrame& frame,
                      int32_t compression);
