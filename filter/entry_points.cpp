#include <cstdint>

#include "filter/cgmfilter.h"
#include "filter/dll_entry.h"
#include "filter/raster_delivery.h"
#include "host/platform.h"
#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "reader/core/reader.h"
#include "writer/writer.h"

namespace {

constexpr int32_t SIZING_KEEP = 1;  // the sizing mode fltInfo does not hand to the kernel

// Releases a reader whose file belongs to the host: the file stays open.
void releaseKeepingFile(CgmReader* reader)
{
    reader->stream.file = -1;
    cgmReaderRelease(reader);
}

// Bytes per row times height, or -1 when the image would not fit the 32-bit size
// field (or a kernel made a side negative): a wrapped size would have the host
// allocate too little for the rows.
int64_t imageSize(int32_t width, int32_t height)
{
    const int64_t rowBytes = (static_cast<int64_t>(width) * 24 + 31) / 32 * 4;
    const int64_t size = rowBytes * height;
    return width >= 0 && height >= 0 && size <= INT32_MAX ? size : -1;
}

void fillFileInfo(FileInfo* info, const InfoRequest* request, int32_t width, int32_t height, int32_t size)
{
    info->format = FILE_FORMAT_CGM;
    info->width = width;
    info->height = height;
    info->bitsPerPixel = 24;
    info->imageSize = size;
    lstrcpyA(info->compression, "None");
    info->word60 = 0;
    info->word64 = 0;
    info->passThrough1 = request->passThrough1;
    info->passThrough2 = request->passThrough2;
}

}  // namespace

FLT_DLL_ENTRY int32_t FLT_CALL DllMain(void*, uint32_t, void*)
{
    return 1;
}

// The host's records are checked where a missing address would crash the call:
// a missing file name gives FLT_ERR_OPEN, a missing record to fill (FileInfo,
// the host's vector, the row callback) FLT_ERR_NOVECTOR, before anything is done.
FLT_EXPORT int32_t FLT_CALL fltInfo(InfoRequest* request)
{
    if (request == nullptr)
        return FLT_ERR_OPEN;
    if (request->info == nullptr)
        return FLT_ERR_NOVECTOR;
    // A file that cannot be rewound cannot be read from its start.
    if (rkSeek(request->file, 0, RK_SEEK_SET) < 0)
        return FLT_ERR_READ;

    CgmReader reader;
    reader.infoOnly = 1;
    const int32_t result = cgmReaderParse(&reader, request->file);
    if (result != FLT_SUCCESS) {
        releaseKeepingFile(&reader);
        return result;
    }

    int32_t width = requestedSize(request->width);
    int32_t height = requestedSize(request->height);
    if (request->sizingMode != SIZING_KEEP)
        vkAdjustSize(&reader.vector, request->sizingMode, &width, &height);
    releaseKeepingFile(&reader);

    const int64_t size = imageSize(width, height);
    if (size < 0)
        return FLT_ERR_NOMEM;
    fillFileInfo(request->info, request, width, height, static_cast<int32_t>(size));
    return FLT_SUCCESS;
}

FLT_EXPORT int32_t FLT_CALL fltLoad(LoadRequest* request)
{
    if (request == nullptr || request->fileName == nullptr)
        return FLT_ERR_OPEN;
    const bool raster = request->bitmap != nullptr;
    if (raster ? request->callback == nullptr : request->vector == nullptr)
        return FLT_ERR_NOVECTOR;
    const int32_t file = rkOpen(request->fileName, RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0)
        return FLT_ERR_OPEN;
    if (rkSeek(file, 0, RK_SEEK_SET) < 0) {
        rkClose(file);
        return FLT_ERR_READ;
    }

    CgmReader reader;
    reader.infoOnly = 0;
    const int32_t result = cgmReaderParse(&reader, file);
    if (result != FLT_SUCCESS) {
        cgmReaderRelease(&reader);
        return result;
    }

    if (raster)
        return deliverRaster(request, &reader);

    vkInit(request->vector);
    const int32_t copied = vkCopy(request->vector, &reader.vector);
    cgmReaderRelease(&reader);
    return copied;
}

FLT_EXPORT int32_t FLT_CALL fltSave(SaveRequest* request)
{
    if (request == nullptr)
        return FLT_ERR_NOVECTOR;
    const VectorHandle* vector = savedVector(*request);
    if (vector == nullptr)
        return FLT_ERR_NOVECTOR;
    if (request->fileName == nullptr)
        return FLT_ERR_OPEN;
    return writeMetafile(vector, request->fileName);
}
