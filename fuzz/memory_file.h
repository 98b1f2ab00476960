// Fuzz inputs as files the module can open by name: an anonymous file in memory
// (memfd) reached through /proc/self/fd, refilled for every input, so fuzzing
// touches no disk and needs no clean-up.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class MemoryFile {
public:
    explicit MemoryFile(const char* name) : descriptor_(memfd_create(name, 0))
    {
        if (descriptor_ < 0) {
            std::perror("memfd_create");
            std::abort();
        }
        path_ = "/proc/self/fd/" + std::to_string(descriptor_);
    }
    ~MemoryFile() { close(descriptor_); }
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const char* path() const { return path_.c_str(); }

    // Makes the file hold exactly `size` bytes of `data`.
    void fill(const uint8_t* data, size_t size)
    {
        if (ftruncate(descriptor_, 0) != 0)
            std::abort();
        size_t done = 0;
        while (done < size) {
            const ssize_t written = pwrite(descriptor_, data + done, size - done, static_cast<off_t>(done));
            if (written <= 0)
                std::abort();
            done += static_cast<size_t>(written);
        }
    }

private:
    int descriptor_;
    std::string path_;
};

// Ends the run with the message when a check found a problem, so that the
// fuzzer keeps the input as a crash.
inline void expectNoProblem(const std::string& problem)
{
    if (problem.empty())
        return;
    std::fprintf(stderr, "cgm fuzz check failed: %s\n", problem.c_str());
    std::abort();
}
