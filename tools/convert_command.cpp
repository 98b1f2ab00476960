// cgmtool convert: loads a metafile as a vector, as a host does, and saves the
// vector as a clean metafile of one picture. The output is written to a
// temporary file beside it, checked, and only then renamed over it, so that a
// failed conversion never destroys an existing output file.
#include <cstdio>
#include <filesystem>
#include <string>

#include "filter/cgmfilter.h"
#include "host/vector_kernel.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/config_option.h"
#include "tools/output_file.h"
#include "tools/result_text.h"

namespace cgmtool {

namespace {

constexpr const char* CONVERT_HELP =
    "Usage: cgmtool convert IN OUT [--config F]\n\n"
    "Loads the metafile IN as a vector and saves it as the binary metafile OUT: one\n"
    "picture whose larger side spans 32000 VDC units, holding the lines, shapes and\n"
    "texts the filter reads from IN (polygons and rectangles become closed polylines).\n"
    "OUT is replaced only by a complete file: when the load or the save fails, an\n"
    "existing OUT is left as it was. IN and OUT may be the same file.\n\n"
    "Options:\n"
    "%s"
    "  -h, --help    show this help\n";

// A vector object of the host, empty until loaded; released on every path.
class HostVector {
public:
    HostVector() { vkInit(&vector_); }
    ~HostVector() { vkFree(&vector_); }
    HostVector(const HostVector&) = delete;
    HostVector& operator=(const HostVector&) = delete;
    VectorHandle* get() { return &vector_; }

private:
    VectorHandle vector_{};
};

int32_t loadVector(const std::string& path, VectorHandle* vector)
{
    LoadRequest request{};
    request.fileName = path.c_str();
    request.bitmap = nullptr;
    request.vector = vector;
    return fltLoad(&request);
}

int32_t saveVector(const std::string& path, const VectorHandle* vector)
{
    SaveRequest request{};
    request.fileName = path.c_str();
    setSavedVector(request, vector);
    return fltSave(&request);
}

// The save reports a short write or a failing close itself (-14). Reading the
// file back is a cheap second line of defence before it replaces the output:
// it counts as complete when it is not empty and loads again in full, through
// END METAFILE.
bool savedCompletely(const std::string& path)
{
    std::error_code error;
    const auto size = std::filesystem::file_size(path, error);
    if (error || size == 0)
        return false;
    HostVector check;
    return loadVector(path, check.get()) == FLT_SUCCESS;
}

int convert(const std::string& in, const std::string& out)
{
    HostVector vector;
    const int32_t loaded = loadVector(in, vector.get());
    if (loaded != FLT_SUCCESS) {
        reportError(in + ": " + describeResult(loaded, ResultContext::Load));
        return EXIT_FAILED;
    }

    ReplacingFile output;
    std::string error;
    if (!output.create(out, error)) {
        reportError(error);
        return EXIT_FAILED;
    }
    const int32_t saved = saveVector(output.path(), vector.get());
    if (saved != FLT_SUCCESS) {
        reportError(out + ": " + describeResult(saved, ResultContext::Save));
        return EXIT_FAILED;
    }
    if (!savedCompletely(output.path())) {
        reportError(out + ": the saved metafile does not read back in full");
        return EXIT_FAILED;
    }
    if (!output.commit(error)) {
        reportError(error);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

int runConvert(int argc, char** argv)
{
    std::string error;
    const auto arguments = parseArguments(argc, argv, 2, ArgumentSpec{{"--config"}, {}}, error);
    if (!arguments)
        return usageError("convert", error);
    if (arguments->help) {
        std::printf(CONVERT_HELP, configHelp(16).c_str());
        return EXIT_OK;
    }
    if (arguments->positional.size() != 2)
        return usageError("convert", "expects an input file IN and an output file OUT");
    const auto config = applyConfigOption(*arguments, error);
    if (!config) {
        reportError(error);
        return EXIT_FAILED;
    }
    return convert(arguments->positional[0], arguments->positional[1]);
}

}  // namespace cgmtool
