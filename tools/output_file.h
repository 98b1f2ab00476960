// Writes an output file under a temporary name beside it and renames it over
// the target only once complete, so that a failure never destroys an existing
// file of that name.
#pragma once

#include <sys/types.h>

#include <cstdio>
#include <string>

namespace cgmtool {

// The process's umask, read once. The first call sets the umask to 0 for an
// instant to read it: make it before starting threads that create files.
mode_t creationMask();

// One output on its way to `target`. Each instance holds only its own state, so
// that several can be written at once on separate threads. Errors are one line
// that names the target: "OUT: cannot write the file: No space left on device".
class ReplacingFile {
public:
    ReplacingFile() = default;
    // Removes a temporary file that was not committed.
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Creates an empty temporary file beside `target` with the permissions the
    // output ends up with: those of the file it replaces, else 0666 less the umask.
    bool create(const std::string& target, std::string& error);

    // The temporary file, for writers that open it by name and write it in place.
    const std::string& path() const { return temporary_; }

    // A stream that writes the temporary file, opened at the first call.
    std::FILE* stream(std::string& error);

    // Flushes the file to disk and renames it over the target. On failure the
    // temporary file is removed and the target stays as it was.
    bool commit(std::string& error);

private:
    bool fail(const std::string& what, std::string& error);
    bool flushToDisk();
    void abandon();

    std::string target_;
    std::string temporary_;
    int descriptor_ = -1;  // the temporary file's, until stream_ takes it over
    std::FILE* stream_ = nullptr;
};

}  // namespace cgmtool
