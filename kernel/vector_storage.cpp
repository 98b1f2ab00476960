#include "kernel/vector_storage.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#if defined(__linux__)
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <vector>
#endif

namespace kernel {

namespace {

constexpr int64_t FIRST_CAPACITY = 16;
constexpr int64_t MAX_ITEMS = std::numeric_limits<int32_t>::max();
constexpr uint32_t FILE_MASK = 0x7FFFFFFFu;
constexpr uint32_t PRIVATE_FLAG = 0x80000000u;

std::atomic<int64_t> liveBlocks{0};

// What an array's block is: its address and slots, and for a mapped block its
// memory file and whether the mapping is private (shared with copies until written).
struct Block {
    unsigned char* bytes = nullptr;
    int64_t capacity = 0;
    int file = -1;
    bool isPrivate = false;
};

Block blockOf(const VectorArray& array)
{
    const auto high = static_cast<uint32_t>(array.kernelData[1] >> 32);
    Block block;
    block.bytes = storageOf(array);
    block.capacity = capacityOf(array);
    block.file = static_cast<int>(high & FILE_MASK) - 1;
    block.isPrivate = (high & PRIVATE_FLAG) != 0;
    return block;
}

void setBlock(VectorArray& array, const Block& block)
{
    const uint32_t high = static_cast<uint32_t>(block.file + 1) | (block.isPrivate ? PRIVATE_FLAG : 0u);
    array.kernelData[0] = reinterpret_cast<uintptr_t>(block.bytes);
    array.kernelData[1] = static_cast<uint64_t>(block.capacity) | static_cast<uint64_t>(high) << 32;
}

size_t bytesOf(const Block& block, uint32_t slotSize)
{
    return static_cast<size_t>(block.capacity) * slotSize;
}

#if defined(__linux__)
constexpr size_t LARGE_BLOCK = 4 * 1024 * 1024;
constexpr size_t MAPPING_UNIT = 2 * 1024 * 1024;
constexpr size_t PAGE = 4096;

bool isLarge(size_t bytes)
{
    return bytes >= LARGE_BLOCK;
}

size_t mappedSize(size_t bytes)
{
    return (bytes + MAPPING_UNIT - 1) / MAPPING_UNIT * MAPPING_UNIT;
}

// Maps `bytes` of a memory file at `address` (anywhere for null). The mapping
// is marked as read in no order: its pages then keep no record of use, which
// only makes unmapping them dearer (the system would move every page it finds
// used to its active list as the mapping goes).
void* mapFile(void* address, size_t bytes, int share, int file)
{
    const int flags = share | (address != nullptr ? MAP_FIXED : 0);
    void* mapped = mmap(address, bytes, PROT_READ | PROT_WRITE, flags, file, 0);
    if (mapped != MAP_FAILED)
        madvise(mapped, bytes, MADV_RANDOM);
    return mapped;
}

// A new memory file of `bytes`, mapped shared; null when the system refuses.
unsigned char* mapNewFile(size_t bytes, int& file)
{
    file = memfd_create("cgm-vector", MFD_CLOEXEC);
    if (file < 0)
        return nullptr;
    void* mapped = MAP_FAILED;
    if (ftruncate(file, static_cast<off_t>(mappedSize(bytes))) == 0)
        mapped = mapFile(nullptr, mappedSize(bytes), MAP_SHARED, file);
    if (mapped == MAP_FAILED) {
        close(file);
        file = -1;
        return nullptr;
    }
    return static_cast<unsigned char*>(mapped);
}

// Grows a block's own (shared) file and its mapping; the address may change.
unsigned char* growFile(const Block& block, size_t oldBytes, size_t newBytes)
{
    if (ftruncate(block.file, static_cast<off_t>(mappedSize(newBytes))) != 0)
        return nullptr;
    void* moved = mremap(block.bytes, mappedSize(oldBytes), mappedSize(newBytes), MREMAP_MAYMOVE);
    return moved == MAP_FAILED ? nullptr : static_cast<unsigned char*>(moved);
}

// The bytes of a mapped block up to the end of its last page that holds
// anything: pages never written are holes of the file and read as zero, and
// reading them would only make the system fill them.
size_t writtenBytes(const Block& block, size_t bytes)
{
    const size_t pages = (bytes + PAGE - 1) / PAGE;
    std::vector<unsigned char> resident(pages);
    if (pages == 0 || mincore(block.bytes, pages * PAGE, resident.data()) != 0)
        return bytes;
    size_t last = pages;
    while (last > 0 && (resident[last - 1] & 1) == 0)
        --last;
    return last * PAGE < bytes ? last * PAGE : bytes;
}
#endif

void releaseBlock(const Block& block, size_t bytes)
{
    if (block.bytes == nullptr)
        return;
#if defined(__linux__)
    if (block.file >= 0) {
        munmap(block.bytes, mappedSize(bytes));
        close(block.file);
    } else {
        std::free(block.bytes);
    }
#else
    (void)bytes;
    std::free(block.bytes);
#endif
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

// The bytes of a block that may hold anything other than zeros.
size_t usedBytes(const Block& block, uint32_t slotSize)
{
#if defined(__linux__)
    if (block.file >= 0)
        return writtenBytes(block, bytesOf(block, slotSize));
#endif
    return bytesOf(block, slotSize);
}

// A text's characters follow a header that counts the vectors holding them.
struct TextHeader {
    std::atomic<uint32_t> holders;
    uint32_t unused;
};

TextHeader* headerOf(char* text)
{
    return reinterpret_cast<TextHeader*>(text - sizeof(TextHeader));
}

}  // namespace

void initArray(VectorArray& array, uint32_t slotSize)
{
    array.kernelWord = slotSize;
    array.count = 0;
    setBlock(array, Block{});
}

bool growStorage(VectorArray& array, int64_t needed)
{
    const Block old = blockOf(array);
    const uint32_t slotSize = array.kernelWord;
    if (needed > MAX_ITEMS || slotSize == 0)
        return false;
    if (needed <= old.capacity)
        return true;
    int64_t capacity = old.capacity < FIRST_CAPACITY ? FIRST_CAPACITY : old.capacity;
    while (capacity < needed)
        capacity *= 2;
    if (capacity > MAX_ITEMS)
        capacity = MAX_ITEMS;
    if (static_cast<uint64_t>(capacity) > std::numeric_limits<size_t>::max() / 2 / slotSize)
        return false;
    const size_t oldBytes = bytesOf(old, slotSize), newBytes = static_cast<size_t>(capacity) * slotSize;
    Block grown;
    grown.capacity = capacity;
#if defined(__linux__)
    if (isLarge(newBytes)) {
        if (old.file >= 0 && !old.isPrivate) {
            grown.bytes = growFile(old, oldBytes, newBytes);
            grown.file = old.file;
            if (grown.bytes == nullptr)
                return false;
            setBlock(array, grown);
            return true;
        }
        grown.bytes = mapNewFile(newBytes, grown.file);
        if (grown.bytes == nullptr)
            return false;
        if (old.bytes != nullptr) {
            std::memcpy(grown.bytes, old.bytes, usedBytes(old, slotSize));
            releaseBlock(old, oldBytes);
        }
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
        setBlock(array, grown);
        return true;
    }
#endif
    grown.bytes = static_cast<unsigned char*>(std::realloc(old.bytes, newBytes));
    if (grown.bytes == nullptr)
        return false;
    std::memset(grown.bytes + oldBytes, 0, newBytes - oldBytes);
    if (old.bytes == nullptr)
        liveBlocks.fetch_add(1, std::memory_order_relaxed);
    setBlock(array, grown);
    return true;
}

void releaseStorage(VectorArray& array)
{
    releaseBlock(blockOf(array), bytesOf(blockOf(array), array.kernelWord));
    initArray(array, array.kernelWord);
}

bool shareStorage(VectorArray& destination, const VectorArray& source, int32_t items)
{
#if defined(__linux__)
    Block from = blockOf(source);
    if (from.file < 0 || from.isPrivate || from.bytes == nullptr ||
        destination.kernelWord != source.kernelWord)
        return false;
    const uint32_t slotSize = source.kernelWord;
    const size_t bytes = mappedSize(bytesOf(from, slotSize));
    Block copy = from;
    copy.file = fcntl(from.file, F_DUPFD_CLOEXEC, 0);
    if (copy.file < 0)
        return false;
    void* mapped = mapFile(nullptr, bytes, MAP_PRIVATE, copy.file);
    if (mapped == MAP_FAILED) {
        close(copy.file);
        return false;
    }
    // The source's own mapping becomes private too, at the same address, so
    // that what either side writes from now on stays its own. Its content is in
    // the file: should the new mapping fail, the shared one is put back.
    if (mapFile(from.bytes, bytes, MAP_PRIVATE, from.file) == MAP_FAILED) {
        mapFile(from.bytes, bytes, MAP_SHARED, from.file);
        munmap(mapped, bytes);
        close(copy.file);
        return false;
    }
    from.isPrivate = true;
    setBlock(const_cast<VectorArray&>(source), from);  // the kernel's own words of the record

    copy.bytes = static_cast<unsigned char*>(mapped);
    copy.isPrivate = true;
    // Slots past `items` that the source wrote (a count lowered by the host)
    // are cleared in the copy, which must not take over their texts.
    const size_t kept = static_cast<size_t>(items) * slotSize;
    const size_t written = usedBytes(copy, slotSize);
    for (size_t at = kept; at + slotSize <= written; at += slotSize) {
        unsigned char* slot = copy.bytes + at;
        bool blank = true;
        for (uint32_t i = 0; i < slotSize && blank; ++i)
            blank = slot[i] == 0;
        if (!blank)
            std::memset(slot, 0, slotSize);
    }
    setBlock(destination, copy);
    destination.count = items;
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return true;
#else
    (void)destination, (void)source, (void)items;
    return false;
#endif
}

char* takeText(const char* text)
{
    const size_t length = std::strlen(text);
    void* block = std::malloc(sizeof(TextHeader) + length + 1);
    if (block == nullptr)
        return nullptr;
    auto* header = new (block) TextHeader{{1}, 0};
    char* characters = reinterpret_cast<char*>(header + 1);
    std::memcpy(characters, text, length + 1);
    liveBlocks.fetch_add(1, std::memory_order_relaxed);
    return characters;
}

char* shareText(char* text)
{
    if (text != nullptr)
        headerOf(text)->holders.fetch_add(1, std::memory_order_relaxed);
    return text;
}

void giveText(char* text)
{
    if (text == nullptr)
        return;
    TextHeader* header = headerOf(text);
    if (header->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    header->~TextHeader();
    std::free(header);
    liveBlocks.fetch_sub(1, std::memory_order_relaxed);
}

int64_t liveStorageBlocks()
{
    return liveBlocks.load(std::memory_order_relaxed);
}

}  // namespace kernel
