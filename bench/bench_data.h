// What the benchmarks work on: generated metafiles, vectors built through the
// vector kernel, and files in a scratch folder of the benchmark run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/vector_records.h"
#include "tests/fixtures/metafile_builder.h"

namespace bench {

// A metafile of about `targetBytes` bytes: polylines (many in the long form),
// polygons and texts, with line, text and fill attributes changing every few
// elements. The same bytes on every run.
Bytes bigMetafile(size_t targetBytes);
// The same kind of picture with 32-bit floating point VDC (VDC TYPE real) and
// scaled real line widths.
Bytes bigRealMetafile(size_t targetBytes);

// A busy technical drawing for rendering: a grid of filled and hatched
// rectangles, circles, ellipses and arcs, polylines of several widths and
// dash styles, polygons and labels, on a coloured background.
Bytes busyDrawing();

// A colourful plot of about 1 MB: 6 300 random-walk polylines of 35 segments,
// each in a colour of its own, 1 300 filled rectangles, 900 filled circles and
// 460 texts (about 220 000 objects). In `region`: clipped to a protection
// region, a disc across most of the picture with a square hole.
enum class PlotRegion { None, Clip };
Bytes colourfulPlot(PlotRegion region = PlotRegion::None);

// A fill-heavy metafile of about `targetBytes` bytes, as clip art is: filled
// POLYGONs with wavy outlines of 20 to 90 vertices, self-intersecting stars and
// POLYGON SETs with holes, solid or hatched in changing colours. `areas` gets
// the number of POLYGON and POLYGON SET elements.
Bytes fillHeavyMetafile(size_t targetBytes, int64_t* areas);

// Elements in a metafile, counted by walking its headers in memory; 0 if the
// bytes are not a well-formed element sequence.
int64_t countElements(const Bytes& metafile);

// `count` line objects with one pen, inside an extent of 0..10000 square.
void buildLineVector(VectorHandle* vector, int32_t count);
// `count` objects cycling through lines, rectangles, circles, ellipses, arcs
// and texts, with the pen changing every 5 objects and the brush every 7.
void buildMixedVector(VectorHandle* vector, int32_t count);

// Loads the metafile at `path` as a vector through fltLoad: the objects it
// holds, or -1 when the load fails.
int64_t loadAsVector(const std::string& path);

// A path in the run's scratch folder, which is removed when the program ends.
std::string scratchPath(const std::string& name);
// Writes `bytes` to the scratch file `name`; its path.
std::string writeScratchFile(const std::string& name, const Bytes& bytes);
int64_t fileSize(const std::string& path);

// Read and write system calls this process has made so far (from
// /proc/self/io), less the ones these queries themselves cost; -1 each if
// the system does not tell.
struct SystemCalls {
    int64_t reads;
    int64_t writes;
};
SystemCalls systemCalls();

}  // namespace bench
