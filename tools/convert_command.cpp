// cgmtool convert: loads a metafile as a vector, as a host does, and saves the
// vector as a clean metafile of one picture. The output is written to a
// temporary file beside it, checked, and only then renamed over it, so that a
// failed conversion never destroys an existing output file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "filter/cgmfilter.h"
#include "host/vector_kernel.h"
#include "tools/arguments.h"
#include "tools/commands.h"
#include "tools/result_text.h"

namespace cgmtool {

namespace {

constexpr const char* CONVERT_HELP =
    "Usage: cgmtool convert IN OUT\n\n"
    "Loads the metafile IN as a vector and saves it as the binary metafile OUT: one\n"
    "picture whose larger side spans 32000 VDC units, holding the lines, shapes and\n"
    "texts the filter reads from IN (polygons and rectangles become closed polylines).\n"
    "OUT is replaced only by a complete file: when the load or the save fails, an\n"
    "existing OUT is left as it was. IN and OUT may be the same file.\n\n"
    "Options:\n"
    "  -h, --help  show this help\n";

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

std::string systemError()
{
    return std::strerror(errno);
}

// The permission bits the output gets: those of the file it replaces, or
// those of a new file under the current umask.
mode_t outputMode(const std::string& out)
{
    struct stat existing {};
    if (stat(out.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// A temporary file that is removed unless it was renamed into place.
class TemporaryOutput {
public:
    ~TemporaryOutput()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }

    // Creates an empty file with a unique name in the folder of `out`.
    bool create(const std::string& out, std::string& error)
    {
        const std::filesystem::path target(out);
        const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int file = mkstemp(name.data());
        if (file < 0) {
            error = "cannot create a temporary file in " + folder.string() + ": " + systemError();
            return false;
        }
        path_ = name.data();
        const bool ready = fchmod(file, outputMode(out)) == 0;
        if (!ready)
            error = "cannot set the permissions of " + path_ + ": " + systemError();
        close(file);
        return ready;
    }

    const std::string& path() const { return path_; }

    // Flushes the file to disk and renames it over `out`.
    bool commit(const std::string& out, std::string& error)
    {
        const int file = open(path_.c_str(), O_RDONLY);
        const bool synced = file >= 0 && fsync(file) == 0;
        if (file >= 0)
            close(file);
        if (!synced || std::rename(path_.c_str(), out.c_str()) != 0) {
            error = "cannot replace the file: " + systemError();
            return false;
        }
        path_.clear();
        return true;
    }

private:
    std::string path_;
};

// The filter does not see failed writes; a saved file counts as complete when
// it is not empty and loads again in full, through END METAFILE.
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

    std::error_code folderError;
    if (std::filesystem::is_directory(out, folderError)) {
        reportError(out + ": is a folder, not a file");
        return EXIT_FAILED;
    }
    TemporaryOutput temporary;
    std::string error;
    if (!temporary.create(out, error)) {
        reportError(out + ": " + error);
        return EXIT_FAILED;
    }
    const int32_t saved = saveVector(temporary.path(), vector.get());
    if (saved != FLT_SUCCESS) {
        reportError(out + ": " + describeResult(saved, ResultContext::Save));
        return EXIT_FAILED;
    }
    if (!savedCompletely(temporary.path())) {
        reportError(out + ": the metafile could not be written completely (is the disk full?)");
        return EXIT_FAILED;
    }
    if (!temporary.commit(out, error)) {
        reportError(out + ": " + error);
        return EXIT_FAILED;
    }
    return EXIT_OK;
}

}  // namespace

int runConvert(int argc, char** argv)
{
    std::string error;
    const auto arguments = parseArguments(argc, argv, 2, ArgumentSpec{}, error);
    if (!arguments)
        return usageError("convert", error);
    if (arguments->help) {
        std::fputs(CONVERT_HELP, stdout);
        return EXIT_OK;
    }
    if (arguments->positional.size() != 2)
        return usageError("convert", "expects an input file IN and an output file OUT");
    return convert(arguments->positional[0], arguments->positional[1]);
}

}  // namespace cgmtool
