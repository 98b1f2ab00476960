// cgmtool info: what a metafile would load as, asked of the filter as a host asks.
#include <climits>
#include <cstdio>

#include "filter/cgmfilter.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/picture_info.h"
#include "tools/result_text.h"

namespace cgmtool {

namespace {

constexpr const char* INFO_HELP =
    "Usage: cgmtool info FILE [--width N] [--height N] [--mode N]\n\n"
    "Reports what FILE loads as: format code, size in pixels, bits per pixel,\n"
    "image size in bytes and compression.\n\n"
    "Options:\n"
    "  --width N   requested width in pixels (0 or less: the default, 400)\n"
    "  --height N  requested height in pixels (0 or less: the default, 400)\n"
    "  --mode N    sizing mode handed to the vector kernel; 1 keeps the requested size\n"
    "              (default 1); 2 fits the picture's aspect ratio into the requested box\n"
    "  -h, --help  show this help\n";

// Called only once a result exists, so a failed load leaves nothing on stdout. The compression
// member goes to %s and must therefore be a null-terminated string.
void printInfo(const std::string& path, const FileInfo& info)
{
    std::printf("file:        %s\n", path.c_str());
    std::printf("format:      %d (CGM)\n", info.format);
    std::printf("size:        %d x %d pixels\n", info.width, info.height);
    std::printf("depth:       %d bits per pixel\n", info.bitsPerPixel);
    std::printf("image size:  %d bytes\n", info.imageSize);
    std::printf("compression: %s\n", info.compression);
}

}  // namespace

int runInfo(int argc, char** argv)
{
    const ArgumentSpec spec{{"--width", "--height", "--mode"}, {}};
    std::string error;
    const auto arguments = parseArguments(argc, argv, 2, spec, error);
    if (!arguments)
        return usageError("info", error);
    // Help is answered before the FILE count is checked, so `cgmtool info --help` succeeds without
    // a file.
    if (arguments->help) {
        std::fputs(INFO_HELP, stdout);
        return EXIT_OK;
    }
    if (arguments->positional.size() != 1)
        return usageError("info", "expects exactly one FILE");

    // The INT_MIN lower bound lets zero and negative sizes through, because the help text gives
    // them a meaning: the default size. Only widths and heights above 100000 fall outside the
    // range.
    const auto width = integerOption(*arguments, "--width", 0, INT_MIN, 100000, error);
    const auto height = integerOption(*arguments, "--height", 0, INT_MIN, 100000, error);
    const auto mode = integerOption(*arguments, "--mode", 1, INT_MIN, INT_MAX, error);
    // These test whether a number came back, not whether it is zero: an omitted --width yields 0
    // and passes. The dereferences below rely on this check.
    if (!width || !height || !mode)
        return usageError("info", error);

    const std::string& path = arguments->positional.front();
    const auto info = pictureInfo(path, *width, *height, *mode, error);
    // The command line was valid by this point, so the failure is reported as an error with
    // EXIT_FAILED instead of going through usageError().
    if (!info) {
        reportError(error);
        return EXIT_FAILED;
    }
    printInfo(path, *info);
    return EXIT_OK;
}

}  // namespace cgmtool
