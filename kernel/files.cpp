// Files of the raster kernel: operating-system files behind small integer
// handles, each with a buffer of its own.
//
// The module reads a metafile two bytes at a time and skips pad bytes with
// one-byte seeks, so reads go through a buffer and a seek only moves the
// logical position: neither costs a system call until the buffer runs out.
// Writes gather in the same buffer and reach the file on a seek, on a read,
// when the buffer is full and on close.
//
// Open flags are read as the Windows C runtime reads them: the low two bits
// are the access (0 read-only, 1 write-only, 2 read-write), 0x100 creates,
// 0x200 truncates, 0x400 refuses an existing file, 0x4000 (text) and 0x8000
// (binary) make no difference here. Other bits, appending among them, are
// refused. Permission 0x80 makes a created file writable (0666 less the
// umask), otherwise it is read-only (0444 less the umask).
//
// A handle indexes a slot of the handle table, and each slot has a lock of its
// own, so that several threads can work on files at the same time. Slots are
// made in chunks that never move and are never released: a call finds its
// slot without the table's lock, which only guards handing handles out and
// taking them back, and a handle closed meanwhile is seen closed under the
// slot's lock. Every call thus costs one lock, however many files are open.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/reference_raster_kernel.h"

namespace kernel {
namespace {

constexpr int32_t ACCESS_MASK = 0x3;
constexpr int32_t ACCESS_READ_ONLY = 0x0;
constexpr int32_t ACCESS_WRITE_ONLY = 0x1;
constexpr int32_t ACCESS_READ_WRITE = 0x2;
constexpr int32_t FLAG_CREATE = 0x100;
constexpr int32_t FLAG_TRUNCATE = 0x200;
constexpr int32_t FLAG_EXCLUSIVE = 0x400;
constexpr int32_t FLAG_TEXT = 0x4000;
constexpr int32_t FLAG_BINARY = 0x8000;
constexpr int32_t KNOWN_FLAGS =
    ACCESS_MASK | FLAG_CREATE | FLAG_TRUNCATE | FLAG_EXCLUSIVE | FLAG_TEXT | FLAG_BINARY;
constexpr int32_t PERMIT_WRITE = 0x80;

constexpr int32_t ORIGIN_START = 0;
constexpr int32_t ORIGIN_CURRENT = 1;
constexpr int32_t ORIGIN_END = 2;

constexpr size_t BUFFER_SIZE = 64 * 1024;

enum class BufferUse { None, Reading, Writing };

struct OpenFile {
    int descriptor = -1;
    bool readable = false;
    bool writable = false;
    std::unique_ptr<unsigned char[]> buffer;
    BufferUse use = BufferUse::None;
    off_t bufferStart = 0;     // file offset of buffer[0]
    size_t bufferLength = 0;   // bytes read into the buffer, or waiting to be written
    off_t position = 0;        // the caller's position
    off_t systemPosition = 0;  // the descriptor's own offset
};

struct Slot {
    std::mutex mutex;
    bool open = false;  // the handle stands for an open file
    OpenFile file;
};

constexpr size_t SLOTS_PER_CHUNK = 256;
// 1,048,576 handles: as many descriptors as Linux lets a process hold by default.
constexpr size_t CHUNKS = 4096;

std::mutex tableMutex;              // guards `taken` and the making of chunks
std::vector<bool> taken;            // handles handed out and not yet taken back
std::atomic<Slot*> chunks[CHUNKS];  // made on first use, never released

Slot* findSlot(int32_t file)
{
    if (file < 0 || static_cast<size_t>(file) >= SLOTS_PER_CHUNK * CHUNKS)
        return nullptr;
    Slot* chunk = chunks[static_cast<size_t>(file) / SLOTS_PER_CHUNK].load(std::memory_order_acquire);
    return chunk != nullptr ? &chunk[static_cast<size_t>(file) % SLOTS_PER_CHUNK] : nullptr;
}

// Hands out the lowest handle not in use, making its chunk if need be; -1 when
// none is left or no memory for a chunk.
int32_t takeHandle()
{
    std::lock_guard lock(tableMutex);
    size_t handle = 0;
    while (handle < taken.size() && taken[handle])
        ++handle;
    if (handle >= SLOTS_PER_CHUNK * CHUNKS)
        return -1;
    std::atomic<Slot*>& chunk = chunks[handle / SLOTS_PER_CHUNK];
    if (chunk.load(std::memory_order_relaxed) == nullptr) {
        Slot* made = new (std::nothrow) Slot[SLOTS_PER_CHUNK];
        if (made == nullptr)
            return -1;
        chunk.store(made, std::memory_order_release);
    }
    if (handle == taken.size())
        taken.push_back(true);
    else
        taken[handle] = true;
    return static_cast<int32_t>(handle);
}

void takeBackHandle(int32_t file)
{
    std::lock_guard lock(tableMutex);
    taken[static_cast<size_t>(file)] = false;
}

bool moveSystemPosition(OpenFile& file, off_t offset)
{
    if (file.systemPosition == offset)
        return true;
    if (lseek(file.descriptor, offset, SEEK_SET) < 0)
        return false;
    file.systemPosition = offset;
    return true;
}

// Writes all of `count` bytes at the descriptor's offset.
bool writeAll(OpenFile& file, const unsigned char* bytes, size_t count)
{
    while (count > 0) {
        const ssize_t written = write(file.descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        count -= static_cast<size_t>(written);
        file.systemPosition += written;
    }
    return true;
}

// Reads up to `count` bytes at the descriptor's offset; the number read, or -1.
ssize_t readSome(OpenFile& file, unsigned char* bytes, size_t count)
{
    for (;;) {
        const ssize_t got = read(file.descriptor, bytes, count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got > 0)
            file.systemPosition += got;
        return got;
    }
}

// Sends the bytes waiting in the buffer to the file and leaves the buffer empty.
bool flushWrites(OpenFile& file)
{
    if (file.use != BufferUse::Writing)
        return true;
    const bool written =
        moveSystemPosition(file, file.bufferStart) && writeAll(file, file.buffer.get(), file.bufferLength);
    file.use = BufferUse::None;
    file.bufferLength = 0;
    return written;
}

void dropReadBuffer(OpenFile& file)
{
    if (file.use == BufferUse::Reading) {
        file.use = BufferUse::None;
        file.bufferLength = 0;
    }
}

// Bytes of the read buffer available at the caller's position.
size_t bufferedAhead(const OpenFile& file)
{
    if (file.use != BufferUse::Reading || file.position < file.bufferStart)
        return 0;
    const off_t end = file.bufferStart + static_cast<off_t>(file.bufferLength);
    return file.position < end ? static_cast<size_t>(end - file.position) : 0;
}

// Fills the buffer from the caller's position; false at the end of the file or on failure.
bool refill(OpenFile& file, bool& failed)
{
    file.use = BufferUse::Reading;
    file.bufferStart = file.position;
    file.bufferLength = 0;
    if (!moveSystemPosition(file, file.position)) {
        failed = true;
        return false;
    }
    const ssize_t got = readSome(file, file.buffer.get(), BUFFER_SIZE);
    if (got < 0)
        failed = true;
    if (got <= 0)
        return false;
    file.bufferLength = static_cast<size_t>(got);
    return true;
}

int32_t readBuffered(OpenFile& file, unsigned char* bytes, size_t count)
{
    if (!flushWrites(file))
        return -1;
    size_t done = 0;
    bool failed = false;
    while (done < count) {
        size_t ahead = bufferedAhead(file);
        if (ahead == 0 && count - done >= BUFFER_SIZE) {
            // A large request goes straight into the caller's memory.
            dropReadBuffer(file);
            if (!moveSystemPosition(file, file.position))
                return done > 0 ? static_cast<int32_t>(done) : -1;
            const ssize_t got = readSome(file, bytes + done, count - done);
            if (got <= 0) {
                failed = got < 0;
                break;
            }
            done += static_cast<size_t>(got);
            file.position += got;
            continue;
        }
        if (ahead == 0) {
            if (!refill(file, failed))
                break;
            ahead = file.bufferLength;
        }
        const size_t take = ahead < count - done ? ahead : count - done;
        std::memcpy(bytes + done, file.buffer.get() + (file.position - file.bufferStart), take);
        done += take;
        file.position += static_cast<off_t>(take);
    }
    if (failed && done == 0)
        return -1;
    return static_cast<int32_t>(done);
}

int32_t writeBuffered(OpenFile& file, const unsigned char* bytes, size_t count)
{
    dropReadBuffer(file);
    if (file.use == BufferUse::Writing &&
        file.bufferStart + static_cast<off_t>(file.bufferLength) != file.position) {
        if (!flushWrites(file))
            return -1;
    }
    if (file.use != BufferUse::Writing) {
        file.use = BufferUse::Writing;
        file.bufferStart = file.position;
        file.bufferLength = 0;
    }
    if (file.bufferLength + count > BUFFER_SIZE) {
        if (!flushWrites(file))
            return -1;
        if (count >= BUFFER_SIZE) {
            // A large block goes to the file at once.
            if (!moveSystemPosition(file, file.position) || !writeAll(file, bytes, count))
                return -1;
            file.position += static_cast<off_t>(count);
            return static_cast<int32_t>(count);
        }
        file.use = BufferUse::Writing;
        file.bufferStart = file.position;
    }
    std::memcpy(file.buffer.get() + file.bufferLength, bytes, count);
    file.bufferLength += count;
    file.position += static_cast<off_t>(count);
    return static_cast<int32_t>(count);
}

int32_t seekBuffered(OpenFile& file, int32_t offset, int32_t origin)
{
    int64_t base = 0;
    switch (origin) {
        case ORIGIN_START:
            base = 0;
            break;
        case ORIGIN_CURRENT:
            base = file.position;
            break;
        case ORIGIN_END: {
            if (!flushWrites(file))
                return -1;
            struct stat status {};
            if (fstat(file.descriptor, &status) != 0)
                return -1;
            base = status.st_size;
            break;
        }
        default:
            return -1;
    }
    const int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<int32_t>::max())
        return -1;
    // A seek inside the read buffer costs nothing; the buffer is kept
    // either way and refilled only when a read needs bytes it lacks.
    if (file.use == BufferUse::Writing && target != file.position && !flushWrites(file))
        return -1;
    file.position = target;
    return static_cast<int32_t>(target);
}

int systemOpenFlags(int32_t flags)
{
    if ((flags & ~KNOWN_FLAGS) != 0)
        return -1;
#if defined(_WIN32)
    // The Windows C runtime opens in text mode unless told otherwise.
    int systemFlags = O_BINARY | O_NOINHERIT;
#else
    int systemFlags = O_CLOEXEC;
#endif
    switch (flags & ACCESS_MASK) {
        case ACCESS_READ_ONLY:
            systemFlags |= O_RDONLY;
            break;
        case ACCESS_WRITE_ONLY:
            systemFlags |= O_WRONLY;
            break;
        case ACCESS_READ_WRITE:
            systemFlags |= O_RDWR;
            break;
        default:
            return -1;
    }
    if (flags & FLAG_CREATE)
        systemFlags |= O_CREAT;
    if (flags & FLAG_TRUNCATE)
        systemFlags |= O_TRUNC;
    if (flags & FLAG_EXCLUSIVE)
        systemFlags |= O_EXCL;
    return systemFlags;
}

mode_t creationMode(int32_t permission)
{
    return (permission & PERMIT_WRITE) ? 0666 : 0444;
}

}  // namespace

int32_t rkOpen(const char* fileName, int32_t flags, int32_t permission)
{
    const int systemFlags = systemOpenFlags(flags);
    if (fileName == nullptr || systemFlags < 0)
        return -1;
    OpenFile openFile;
    openFile.buffer.reset(new (std::nothrow) unsigned char[BUFFER_SIZE]);
    if (!openFile.buffer)
        return -1;
    int descriptor;
    do {
        descriptor = open(fileName, systemFlags, creationMode(permission));
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0)
        return -1;
    struct stat status {};
    if (fstat(descriptor, &status) != 0 || S_ISDIR(status.st_mode)) {
        close(descriptor);
        return -1;
    }
    openFile.descriptor = descriptor;
    openFile.readable = (flags & ACCESS_MASK) != ACCESS_WRITE_ONLY;
    openFile.writable = (flags & ACCESS_MASK) != ACCESS_READ_ONLY;
    const int32_t handle = takeHandle();
    if (handle < 0) {
        close(descriptor);
        return -1;
    }
    Slot& slot = *findSlot(handle);
    std::lock_guard lock(slot.mutex);
    slot.file = std::move(openFile);
    slot.open = true;
    return handle;
}

int32_t rkClose(int32_t file)
{
    Slot* slot = findSlot(file);
    if (slot == nullptr)
        return -1;
    bool closed = false;
    {
        std::lock_guard lock(slot->mutex);
        if (!slot->open)
            return -1;
        const bool flushed = flushWrites(slot->file);
        closed = close(slot->file.descriptor) == 0 && flushed;
        slot->file = OpenFile{};  // the buffer goes with it
        slot->open = false;
    }
    takeBackHandle(file);
    return closed ? 0 : -1;
}

int32_t rkRead(int32_t file, void* buffer, int32_t count)
{
    Slot* slot = findSlot(file);
    if (slot == nullptr || buffer == nullptr || count < 0)
        return -1;
    std::lock_guard lock(slot->mutex);
    if (!slot->open || !slot->file.readable)
        return -1;
    return readBuffered(slot->file, static_cast<unsigned char*>(buffer), static_cast<size_t>(count));
}

int32_t rkWrite(int32_t file, const void* buffer, int32_t count)
{
    Slot* slot = findSlot(file);
    if (slot == nullptr || buffer == nullptr || count < 0)
        return -1;
    std::lock_guard lock(slot->mutex);
    if (!slot->open || !slot->file.writable)
        return -1;
    return writeBuffered(slot->file, static_cast<const unsigned char*>(buffer), static_cast<size_t>(count));
}

int32_t rkSeek(int32_t file, int32_t offset, int32_t origin)
{
    Slot* slot = findSlot(file);
    if (slot == nullptr)
        return -1;
    std::lock_guard lock(slot->mutex);
    if (!slot->open)
        return -1;
    return seekBuffered(slot->file, offset, origin);
}

}  // namespace kernel
