// Plane geometry the shape handlers share: points and four-corner pieces in
// VDC, the rectangle things are clipped to, and the sinks that receive pieces.
#pragma once

#include <cstdint>

struct GeoPoint {
    double x, y;
};

// A four-corner piece: a convex quadrilateral, a triangle when two corners coincide.
struct Quad {
    GeoPoint corners[4];
};

// An upright rectangle with left <= right and bottom <= top.
struct ClipBox {
    double left, bottom, right, top;
};

// Receives the pieces of a filled area one at a time; any result other than 1
// stops the producer, which returns that result.
struct PieceSink {
    int32_t (*add)(void* context, const Quad& piece);
    void* context;
};

inline int32_t addPiece(const PieceSink& sink, const Quad& piece)
{
    return sink.add(sink.context, piece);
}
