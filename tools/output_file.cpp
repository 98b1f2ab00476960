#include "tools/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace cgmtool {

namespace {

// The permission bits of the output: those of the file it replaces, or those
// of a new file under the umask.
mode_t outputMode(const std::string& target)
{
    struct stat existing {};
    if (stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    return 0666 & ~creationMask();
}

}  // namespace

mode_t creationMask()
{
    static const mode_t mask = [] {
        const mode_t current = umask(0);
        umask(current);
        return current;
    }();
    return mask;
}

ReplacingFile::~ReplacingFile()
{
    abandon();
}

bool ReplacingFile::create(const std::string& target, std::string& error)
{
    abandon();
    target_ = target;
    std::error_code ignored;
    if (std::filesystem::is_directory(target, ignored)) {
        error = target + ": is a folder, not a file";
        return false;
    }
    const std::filesystem::path path(target);
    const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
    std::string hidden = ".";  // appended: GCC 12 warns falsely (-Wrestrict) of "." + a temporary
    hidden += path.filename().string();
    hidden += ".XXXXXX";
    std::string name = (folder / hidden).string();
    descriptor_ = mkstemp(name.data());
    if (descriptor_ < 0)
        return fail("cannot create a temporary file in " + folder.string(), error);
    temporary_ = name;
    if (fchmod(descriptor_, outputMode(target)) != 0)
        return fail("cannot set the permissions of the temporary file", error);
    return true;
}

std::FILE* ReplacingFile::stream(std::string& error)
{
    if (stream_ == nullptr && descriptor_ >= 0) {
        stream_ = fdopen(descriptor_, "wb");
        if (stream_ == nullptr) {
            fail("cannot open the temporary file", error);
            return nullptr;
        }
        descriptor_ = -1;
    }
    if (stream_ == nullptr)
        error = target_ + ": no temporary file to write";
    return stream_;
}

bool ReplacingFile::commit(std::string& error)
{
    if (!flushToDisk())
        return fail("cannot write the file", error);
    if (std::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail("cannot replace the file", error);
    temporary_.clear();
    return true;
}

// Closes the file, whether written through the stream or by name; true when
// everything written reached the disk. errno tells the first failure.
bool ReplacingFile::flushToDisk()
{
    const int file = stream_ != nullptr ? fileno(stream_) : descriptor_;
    errno = 0;
    bool written =
        (stream_ == nullptr || (std::fflush(stream_) == 0 && !std::ferror(stream_))) && fsync(file) == 0;
    int problem = errno;
    const bool closed = (stream_ != nullptr ? std::fclose(stream_) : close(descriptor_)) == 0;
    stream_ = nullptr;
    descriptor_ = -1;
    if (!closed && written) {
        written = false;
        problem = errno;
    }
    errno = problem;
    return written;
}

// Records "TARGET: WHAT: REASON" from errno and drops the temporary file.
bool ReplacingFile::fail(const std::string& what, std::string& error)
{
    // A stream's error flag can be left from a write whose errno is gone.
    const int problem = errno != 0 ? errno : EIO;
    abandon();
    error = target_ + ": " + what + ": " + std::strerror(problem);
    return false;
}

void ReplacingFile::abandon()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
    else if (descriptor_ >= 0)
        close(descriptor_);
    stream_ = nullptr;
    descriptor_ = -1;
    if (!temporary_.empty())
        std::remove(temporary_.c_str());
    temporary_.clear();
}

}  // namespace cgmtool
