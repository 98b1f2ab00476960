// What must hold whatever a metafile holds, checked through the filter's exports
// the way a host calls them: fltInfo on a file the host opened, fltLoad as a
// vector and as a small raster image, and a vector loaded, saved and loaded
// again. Shared by the fuzz targets and the unit test that replays the kept
// crashers. Each check returns "" or a description of what broke; it releases
// everything it took, whatever the module did.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "filter/raster_delivery.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/reference_raster_kernel.h"
#include "kernel/reference_vector_kernel.h"

namespace entry_checks {

// The size of the raster loads: small, so that rendering is cheap.
constexpr int32_t RASTER_WIDTH = 64;
constexpr int32_t RASTER_HEIGHT = 48;
constexpr uint32_t PASS_THROUGH_1 = 0x5EED0001u;
constexpr uint32_t PASS_THROUGH_2 = 0x5EED0002u;
constexpr uintptr_t CALLBACK_VALUE = 0xC0FFEEu;

inline std::string describe(const char* what, int32_t result)
{
    return std::string(what) + " (result " + std::to_string(result) + ")";
}

// A result a load may give for a file of any content, with the reference kernels.
inline bool isLoadResult(int32_t result)
{
    return result == FLT_SUCCESS || result == FLT_ERR_NOMEM || result == FLT_ERR_READ ||
           result == FLT_ERR_FORMAT;
}

struct ObjectCounts {
    int lines = 0;
    int texts = 0;
    int emptyTexts = 0;
    int polygons = 0;    // polygons with an outline or without a fill
    int fillPieces = 0;  // filled polygons with a null pen: pieces of a filled area
    int ellipses = 0;
    int roundEllipses = 0;  // circles and arcs: written in a form that always reads back
    int farArcs = 0;        // arcs of ellipses reaching past the extent: they may read back as lines
    int others = 0;
};

// A filled polygon without an outline: a piece of a filled area, which a save
// and load may cut into other pieces, or drop when rounding leaves it no area.
inline bool isFillPiece(const VectorHandle& vector, const PolygonItem& polygon)
{
    const auto* pen = static_cast<const PenDescriptor*>(vkGetItem(&vector.pens, polygon.pen));
    const auto* brush = static_cast<const BrushDescriptor*>(vkGetItem(&vector.brushes, polygon.brush));
    return pen != nullptr && pen->pen.style == PEN_NULL && brush != nullptr &&
           (brush->brush.style == BRUSH_SOLID || brush->brush.style == BRUSH_HATCHED);
}

// Whether an ellipse's box lies inside the vector's extent. The arc of one
// that reaches past it is written with diameter end points that may be held
// at the edge of VDC, which can leave it nothing to draw.
inline bool insideExtent(const VectorHandle& vector, const EllipseItem& ellipse)
{
    const auto* centre = static_cast<const VectorPoint*>(vkGetItem(&vector.points, ellipse.centre));
    if (centre == nullptr)
        return false;
    const float lowX = std::min(vector.extentMin.x, vector.extentMax.x);
    const float highX = std::max(vector.extentMin.x, vector.extentMax.x);
    const float lowY = std::min(vector.extentMin.y, vector.extentMax.y);
    const float highY = std::max(vector.extentMin.y, vector.extentMax.y);
    return centre->x - ellipse.radiusX >= lowX && centre->x + ellipse.radiusX <= highX &&
           centre->y - ellipse.radiusY >= lowY && centre->y + ellipse.radiusY <= highY;
}

inline ObjectCounts countObjects(const VectorHandle& vector)
{
    ObjectCounts counts;
    for (int32_t index = 0; index < vector.objects.count; ++index) {
        const auto* header = static_cast<const ObjectHeader*>(vkGetItem(&vector.objects, index));
        if (header == nullptr) {
            ++counts.others;
            continue;
        }
        switch (header->type) {
            case OBJECT_LINE:
                ++counts.lines;
                break;
            case OBJECT_TEXT: {
                ++counts.texts;
                const char* text = loadAddress(reinterpret_cast<const TextItem*>(header)->text);
                if (text == nullptr || text[0] == '\0')
                    ++counts.emptyTexts;
                break;
            }
            case OBJECT_POLYGON:
                if (isFillPiece(vector, *reinterpret_cast<const PolygonItem*>(header)))
                    ++counts.fillPieces;
                else
                    ++counts.polygons;
                break;
            case OBJECT_ELLIPSE: {
                ++counts.ellipses;
                const auto* ellipse = reinterpret_cast<const EllipseItem*>(header);
                const bool equalRadii =
                    !(ellipse->radiusX < ellipse->radiusY || ellipse->radiusX > ellipse->radiusY);
                if (equalRadii || (ellipse->fullFigure == 0 && insideExtent(vector, *ellipse)))
                    ++counts.roundEllipses;
                else if (ellipse->fullFigure == 0)
                    ++counts.farArcs;
                break;
            }
            default:
                ++counts.others;
        }
    }
    return counts;
}

// What the reference kernels hold at the moment: vector storage, bitmap storage
// and drawing surfaces, and the handle the next file would get (the kernel hands
// out the lowest free one, so a file left open shows as a higher number).
struct Holdings {
    int64_t vectorBlocks = 0;
    int64_t bitmapBlocks = 0;
    int32_t nextFile = -1;

    bool operator==(const Holdings&) const = default;
};

inline Holdings holdings(const char* anyReadablePath)
{
    Holdings now;
    now.vectorBlocks = kernel::liveVectorBlocks();
    now.bitmapBlocks = kernel::liveBitmapBlocks();
    now.nextFile = rkOpen(anyReadablePath, RK_OPEN_READ, RK_PERMIT_READ);
    if (now.nextFile >= 0)
        rkClose(now.nextFile);
    return now;
}

inline std::string compareHoldings(const Holdings& before, const Holdings& after)
{
    if (after.vectorBlocks != before.vectorBlocks)
        return "vector storage leaked: " + std::to_string(after.vectorBlocks - before.vectorBlocks) +
               " blocks";
    if (after.bitmapBlocks != before.bitmapBlocks)
        return "bitmap storage leaked: " + std::to_string(after.bitmapBlocks - before.bitmapBlocks) +
               " blocks";
    if (after.nextFile != before.nextFile)
        return "a file was left open";
    return "";
}

// A host vector, released when it goes.
struct HostVector {
    VectorHandle vector{};
    HostVector() { vkInit(&vector); }
    ~HostVector() { vkFree(&vector); }
    HostVector(const HostVector&) = delete;
    HostVector& operator=(const HostVector&) = delete;
};

inline int32_t loadVector(const char* path, VectorHandle* vector)
{
    LoadRequest request{};
    request.fileName = path;
    request.vector = vector;
    return fltLoad(&request);
}

// fltInfo on a file the host opened: FileInfo written on success only, with a
// consistent size; the host's file still open afterwards.
inline std::string checkInfo(const char* path, int32_t sizingMode)
{
    const int32_t file = rkOpen(path, RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0)
        return "the input cannot be opened";
    FileInfo info;
    std::memset(&info, 0xAB, sizeof info);
    FileInfo untouched = info;
    InfoRequest request{};
    request.file = file;
    request.info = &info;
    request.passThrough1 = PASS_THROUGH_1;
    request.passThrough2 = PASS_THROUGH_2;
    request.width = RASTER_WIDTH;
    request.height = RASTER_HEIGHT;
    request.sizingMode = sizingMode;
    const int32_t result = fltInfo(&request);

    std::string problem;
    if (!isLoadResult(result)) {
        problem = describe("fltInfo gave an unexpected result", result);
    } else if (result != FLT_SUCCESS) {
        if (std::memcmp(&info, &untouched, sizeof info) != 0)
            problem = describe("fltInfo wrote FileInfo and failed", result);
    } else if (info.format != FILE_FORMAT_CGM || info.bitsPerPixel != 24 || info.width <= 0 ||
               info.height <= 0 || std::strcmp(info.compression, "None") != 0 ||
               info.passThrough1 != PASS_THROUGH_1 || info.passThrough2 != PASS_THROUGH_2) {
        problem = "fltInfo filled FileInfo wrongly";
    } else if (static_cast<uint32_t>(info.imageSize) !=
               static_cast<uint32_t>(bytesPerRow24(info.width)) * static_cast<uint32_t>(info.height)) {
        problem = "fltInfo reported an image size that does not fit its width and height";
    }
    if (rkSeek(file, 0, RK_SEEK_SET) != 0 && problem.empty())
        problem = "fltInfo closed or broke the host's file";
    if (rkClose(file) != 0 && problem.empty())
        problem = "the host's file could not be closed after fltInfo";
    return problem;
}

inline std::string checkVectorLoad(const char* path)
{
    HostVector host;
    const int32_t result = loadVector(path, &host.vector);
    if (!isLoadResult(result))
        return describe("fltLoad (vector) gave an unexpected result", result);
    if (result != FLT_SUCCESS && host.vector.objects.count != 0)
        return describe("fltLoad (vector) failed but filled the host's vector", result);
    return "";
}

// Everything the row callback saw, checked as the rows arrive.
struct RowLog {
    const BitmapHandle* hostBitmap = nullptr;
    int calls = 0;
    bool lastSeen = false;
    std::string problem;
};

inline int32_t FLT_CALL logRow(uintptr_t context, BitmapHandle* bitmap, void* row, int32_t flags,
                               int32_t rowNumber, int32_t rows, uintptr_t value)
{
    auto* log = reinterpret_cast<RowLog*>(context);
    auto note = [log](const std::string& what) {
        if (log->problem.empty())
            log->problem = what + " at row " + std::to_string(log->calls);
    };
    if (bitmap != log->hostBitmap || value != CALLBACK_VALUE)
        note("the callback got a wrong bitmap or value");
    if (row == nullptr || rows != 1 || rowNumber != log->calls)
        note("the callback got a wrong row, row count or row number");
    if ((flags & ROW_ALWAYS) != ROW_ALWAYS || ((flags & ROW_FIRST) != 0) != (log->calls == 0))
        note("the callback got wrong flags");
    if (log->lastSeen)
        note("a row came after the last one");
    const BitmapHandle* host = log->hostBitmap;
    if (host->passThrough1 != PASS_THROUGH_1 || host->passThrough2 != PASS_THROUGH_2 || host->hostWord48 != 0)
        note("the host's bitmap was not set before the first row");
    log->lastSeen = (flags & ROW_LAST) != 0;
    ++log->calls;
    return FLT_SUCCESS;
}

// fltLoad as a raster image of RASTER_WIDTH x RASTER_HEIGHT into a host bitmap
// of its own, every row checked by `log`. Sizing modes 0 and 1 keep that size;
// mode 2 fits the picture into it.
inline int32_t loadRaster(const char* path, int32_t sizingMode, RowLog* log)
{
    BitmapHandle bitmap;
    std::memset(&bitmap, 0xCD, sizeof bitmap);
    log->hostBitmap = &bitmap;
    LoadRequest request{};
    request.fileName = path;
    request.bitmap = &bitmap;
    request.callback = logRow;
    request.callbackValue = CALLBACK_VALUE;
    request.callbackContext = reinterpret_cast<uintptr_t>(log);
    request.passThrough1 = PASS_THROUGH_1;
    request.passThrough2 = PASS_THROUGH_2;
    request.width = RASTER_WIDTH;
    request.height = RASTER_HEIGHT;
    request.sizingMode = sizingMode;
    return fltLoad(&request);
}

inline std::string checkRasterLoad(const char* path, int32_t sizingMode)
{
    RowLog log;
    const int32_t result = loadRaster(path, sizingMode, &log);

    if (!isLoadResult(result))
        return describe("fltLoad (raster) gave an unexpected result", result);
    if (!log.problem.empty())
        return log.problem;
    if (result != FLT_SUCCESS)
        return log.calls == 0 ? "" : describe("fltLoad (raster) delivered rows and failed", result);
    const int fewest = sizingMode == 2 ? 1 : RASTER_HEIGHT;
    if (log.calls < fewest || log.calls > RASTER_HEIGHT || !log.lastSeen)
        return "fltLoad (raster) delivered " + std::to_string(log.calls) + " rows";
    return "";
}

inline std::vector<uint8_t> fileBytes(const char* path)
{
    std::vector<uint8_t> bytes;
    const int32_t file = rkOpen(path, RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0)
        return bytes;
    uint8_t block[4096];
    for (int32_t got; (got = rkRead(file, block, sizeof block)) > 0;)
        bytes.insert(bytes.end(), block, block + got);
    rkClose(file);
    return bytes;
}

inline int32_t saveVector(const VectorHandle* vector, const char* path)
{
    SaveRequest request{};
    request.fileName = path;
    setSavedVector(request, vector);
    return fltSave(&request);
}

// Saving what was loaded from a saved file settles: once every value has been
// through a file (widths, radii and coordinates rounded to VDC, an extent
// mapped onto 32000 units), loading and saving again writes the same bytes.
// Two generations are needed: the first may still carry values that differ in
// the vector but are written alike (two pen widths that round to one VDC width
// give an attribute element that the next generation no longer needs).
inline std::string checkSavedFormIsStable(const VectorHandle& reloaded, const char* savedPath)
{
    if (saveVector(&reloaded, savedPath) != FLT_SUCCESS)
        return "a reloaded vector did not save";
    std::vector<uint8_t> previous;
    for (int generation = 0; generation < 2; ++generation) {
        HostVector again;
        if (loadVector(savedPath, &again.vector) != FLT_SUCCESS)
            return "a file saved again did not load";
        previous = fileBytes(savedPath);
        if (saveVector(&again.vector, savedPath) != FLT_SUCCESS)
            return "a vector loaded again did not save";
    }
    if (fileBytes(savedPath) != previous)
        return "saving what was loaded from a saved file does not settle";
    return "";
}

// The exports agree on a file: a raster load parses as a vector load does and
// renders whatever parsed; fltInfo reads a prefix of what a load reads, so it
// succeeds where a load does and fails as a load does.
inline std::string checkExportsAgree(const char* path)
{
    const int32_t file = rkOpen(path, RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0)
        return "the input cannot be opened";
    FileInfo info{};
    InfoRequest infoRequest{};
    infoRequest.file = file;
    infoRequest.info = &info;
    infoRequest.sizingMode = 1;
    const int32_t described = fltInfo(&infoRequest);
    rkClose(file);

    HostVector vector;
    const int32_t loaded = loadVector(path, &vector.vector);

    RowLog log;
    const int32_t rendered = loadRaster(path, 1, &log);

    if (rendered != loaded)
        return "a raster load gave " + std::to_string(rendered) + " where a vector load gave " +
               std::to_string(loaded);
    if (loaded == FLT_SUCCESS && described != FLT_SUCCESS)
        return describe("fltInfo failed on a file that loads", described);
    if (described != FLT_SUCCESS && loaded != described)
        return "fltInfo gave " + std::to_string(described) + " where a load gave " + std::to_string(loaded);
    return "";
}

// Load, save, load again: a vector that loaded must save, what was saved must
// load, and every object must come back in the form the writer gives it.
inline std::string checkRoundTrip(const char* path, const char* savedPath)
{
    HostVector first;
    if (loadVector(path, &first.vector) != FLT_SUCCESS)
        return "";
    const int32_t saved = saveVector(&first.vector, savedPath);
    if (saved != FLT_SUCCESS)
        return describe("fltSave failed on a vector that loaded", saved);

    HostVector second;
    const int32_t reloaded = loadVector(savedPath, &second.vector);
    if (reloaded != FLT_SUCCESS)
        return describe("the saved file did not load", reloaded);

    const ObjectCounts before = countObjects(first.vector);
    const ObjectCounts after = countObjects(second.vector);
    // A polygon item with an outline or without a fill comes back as a polygon
    // (a filled RECTANGLE) or as the four lines of its outline (a closed
    // POLYLINE, or the edge of a filled POLYGON, whose fill comes back as
    // pieces); pieces of filled areas come back as any number of pieces. An
    // arc of an ellipse reaching past the extent may come back as the lines
    // along it, which leaves the outlines uncounted.
    const int outlines = (after.lines - before.lines) / 4;
    const bool outlinesCounted = before.farArcs == 0;
    if (after.lines < before.lines || after.polygons > before.polygons ||
        (outlinesCounted &&
         ((after.lines - before.lines) % 4 != 0 || after.polygons + outlines != before.polygons)))
        return "lines lost or gained on the way: " + std::to_string(before.lines) + " lines and " +
               std::to_string(before.polygons) + " polygons gave " + std::to_string(after.lines) +
               " lines and " + std::to_string(after.polygons) + " polygons";
    // An empty text is not saved.
    if (after.texts != before.texts - before.emptyTexts)
        return "texts lost or gained on the way";
    // An ellipse whose radius rounds to nothing is dropped; circles, circular
    // arcs and arcs of ellipses inside the extent are kept.
    if (after.ellipses > before.ellipses || after.ellipses < before.roundEllipses)
        return "ellipses lost or gained on the way: " + std::to_string(before.ellipses) + " gave " +
               std::to_string(after.ellipses);
    if (after.others != 0)
        return "the saved file loaded objects of unknown type";
    return checkSavedFormIsStable(second.vector, savedPath);
}

}  // namespace entry_checks
