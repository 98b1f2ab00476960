// Walking a path made of contours (a compound text path): its length, and the
// point at a distance along it with the direction the path runs there. The
// contours follow one another; the jump from one's end to the next one's start
// is no part of the path. Before its start and past its end the path goes on
// straight, along its first and its last piece.
#pragma once

#include "reader/geometry/geometry.h"
#include "reader/geometry/point_buffer.h"

double pathLength(const PointBuffer& path);

// The point `distance` along `path` and the unit direction there; false for a
// path of no length.
bool pathPointAt(const PointBuffer& path, double distance, GeoPoint* point, GeoPoint* direction);
