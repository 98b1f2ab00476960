// What fltInfo tells of a metafile, as cgmtool's commands ask it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "filter/cgmfilter.h"

namespace cgmtool {

// The picture's information for an image of `width` x `height` in sizing
// mode `mode`, or nothing with `error` set to "PATH: reason".
std::optional<FileInfo> pictureInfo(const std::string& path, int32_t width, int32_t height, int32_t mode,
                                    std::string& error);

}  // namespace cgmtool
