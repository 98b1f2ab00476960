/*
 * Opens a metafile, has fltInfo fill a FileInfo for the requested size and mode, and closes the
 * file again, turning a failure of either step into one line that starts with the path.
 */
#include "tools/picture_info.h"

#include "host/raster_kernel.h"
#include "tools/result_text.h"

namespace cgmtool {

std::optional<FileInfo> pictureInfo(const std::string& path, int32_t width, int32_t height, int32_t mode,
                                    std::string& error)
{
    const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    if (file < 0) {
        error = path + ": " + describeResult(FLT_ERR_OPEN, ResultContext::Info);
        return std::nullopt;
    }
    FileInfo info{};
    InfoRequest request{};
    request.file = file;
    request.info = &info;
    request.width = width;
    request.height = height;
    request.sizingMode = mode;
    const int32_t result = fltInfo(&request);
    // Closed before the result is looked at, so that both outcomes release it.
    rkClose(file);
    if (result != FLT_SUCCESS) {
        error = path + ": " + describeResult(result, ResultContext::Info);
        return std::nullopt;
    }
    return info;
}

}  // namespace cgmtool
