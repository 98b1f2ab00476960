// The raster kernel's files and memory, through the exported entry points.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "host/raster_kernel.h"
#include "tests/fixtures/metafile_builder.h"

namespace {

// The values that the shared header's names do not cover for these tests. OPEN_CREATE is
// OPEN_READ_WRITE plus 0x100, and the OpenFlags cases show what that bit adds: a missing file is
// made, an existing one keeps its bytes.
constexpr int32_t OPEN_READ_WRITE = 0x8002;
constexpr int32_t OPEN_WRITE_ONLY = 0x8001;
constexpr int32_t OPEN_CREATE = 0x8102;
constexpr int32_t SEEK_FROM_END = 2;
// File sizes and offsets below are built from this value so that reads and writes cross a buffer
// edge. If the kernel's size changes, change it here too, or the tests may pass without reaching
// those edges.
constexpr size_t BUFFER = 64 * 1024;  // the kernel's buffer size

// Bytes whose value tells their offset apart over several buffers.
Bytes pattern(size_t size, unsigned seed = 0)
{
    Bytes bytes(size);
    // i * 7 alone repeats every 256 bytes, so data from the wrong buffer would look right. The i /
    // 251 term breaks that: byte 0 is 0, byte 256 is 1 and byte 65536 is 5. Another seed gives
    // contents that differ at each offset.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>((i * 7 + i / 251 + seed) & 0xFF);
    return bytes;
}

class FilesTest : public ::testing::Test {
protected:
    // Runs after a failed ASSERT as well. A path that is already gone or listed twice does no
    // harm, because remove then just returns false.
    void TearDown() override
    {
        for (const std::string& path : paths_)
            std::filesystem::remove(path);
    }

    std::string file(const std::string& name, const Bytes& bytes)
    {
        paths_.push_back(writeTempFile(name, bytes));
        return paths_.back();
    }

    // Writing the file first and then deleting it gives a path that is surely free, and one that
    // TearDown already knows, so whatever the test creates there is removed too.
    std::string missingFile(const std::string& name)
    {
        std::string path = file(name, {});
        std::filesystem::remove(path);
        return path;
    }

    // Reads up to size bytes in pieces of chunk and returns what arrived. End of file and failure
    // both just end the loop, so a failed read shows up as a result that is too short. Callers
    // that pass more than the file's length also prove that nothing follows its last byte.
    static Bytes readAll(int32_t handle, size_t size, int32_t chunk)
    {
        Bytes bytes(size);
        size_t done = 0;
        while (done < size) {
            // The last request is cut to the room left, so the read cannot run past the vector:
            // size 10 with chunk 4 asks for 4, 4 and 2.
            const int32_t want = static_cast<int32_t>(std::min<size_t>(chunk, size - done));
            const int32_t got = rkRead(handle, bytes.data() + done, want);
            if (got <= 0)
                break;
            done += static_cast<size_t>(got);
        }
        bytes.resize(done);
        return bytes;
    }

private:
    std::vector<std::string> paths_;
};

TEST_F(FilesTest, ReadsInAnyChunkSizeAcrossBufferBoundaries)
{
    const Bytes content = pattern(3 * BUFFER + 123);
    const std::string path = file("chunks.bin", content);
    // The sizes lie well below the buffer, one byte either side of it, exactly on it, and above
    // the whole file of 196731 bytes.
    for (int32_t chunk : {1, 2, 3, 4095, 65535, 65536, 65537, 200000, 1 << 20}) {
        SCOPED_TRACE(chunk);
        const int32_t handle = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        ASSERT_GE(handle, 0);
        EXPECT_EQ(readAll(handle, content.size() + 10, chunk), content);
        uint8_t byte;
        EXPECT_EQ(rkRead(handle, &byte, 1), 0);  // at the end
        EXPECT_EQ(rkClose(handle), 0);
    }
}

TEST_F(FilesTest, TwoByteReadsWithOneByteSkipsSeeTheRightBytes)
{
    const Bytes content = pattern(2 * BUFFER + 5);
    const std::string path = file("skips.bin", content);
    const int32_t handle = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    ASSERT_GE(handle, 0);
    size_t position = 0;
    // The stride of 3 meets the two edges differently. The word at 65535 has one byte on each side
    // of offset 65536, while the word at 131070 ends just before 131072 and the skip passes over
    // the first byte beyond. The last word is at 131073, which leaves position at 131076 and one
    // byte of the 131077 to read.
    while (position + 2 <= content.size()) {
        uint8_t word[2];
        ASSERT_EQ(rkRead(handle, word, 2), 2) << position;
        ASSERT_EQ(word[0], content[position]);
        ASSERT_EQ(word[1], content[position + 1]);
        ASSERT_EQ(rkSeek(handle, 1, RK_SEEK_CUR), static_cast<int32_t>(position + 3));
        position += 3;
    }
    uint8_t rest[4];
    // The comparison guards the unsigned subtraction: with another content size the last skip
    // could end past the file, and the difference would wrap to a huge number.
    EXPECT_EQ(rkRead(handle, rest, 4),
              static_cast<int32_t>(content.size() > position ? content.size() - position : 0));
    EXPECT_EQ(rkClose(handle), 0);
}

TEST_F(FilesTest, SeeksAfterBufferedReads)
{
    const Bytes content = pattern(3 * BUFFER);
    const std::string path = file("seeks.bin", content);
    const int32_t start = static_cast<int32_t>(BUFFER + 100);  // inside the second buffer
    struct Case {
        int32_t offset;
        int32_t origin;
        int32_t position;  // expected; -1: refused, the position stays
    };
    const Case cases[] = {
        {10, RK_SEEK_CUR, start + 10},
        {-50, RK_SEEK_CUR, start - 50},  // back inside the buffer
        {-start, RK_SEEK_CUR, 0},        // back before the buffer
        {static_cast<int32_t>(2 * BUFFER + 7), RK_SEEK_SET, static_cast<int32_t>(2 * BUFFER + 7)},
        {5, RK_SEEK_SET, 5},
        {-1, SEEK_FROM_END, static_cast<int32_t>(content.size() - 1)},
        {0, SEEK_FROM_END, static_cast<int32_t>(content.size())},
        {-1, RK_SEEK_SET, -1},
        {-start - 1, RK_SEEK_CUR, -1},
        {0, 3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << " from " << c.origin);
        const int32_t handle = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        ASSERT_GE(handle, 0);
        // Seeking to two bytes before start and reading two leaves the handle exactly at start,
        // with a read already done, so each case's seek meets a handle in use and not a fresh one.
        ASSERT_EQ(rkSeek(handle, start - 2, RK_SEEK_SET), start - 2);
        uint8_t word[2];
        ASSERT_EQ(rkRead(handle, word, 2), 2);
        EXPECT_EQ(rkSeek(handle, c.offset, c.origin), c.position);
        // The return value alone could be right while the handle stands elsewhere, so the next
        // byte is checked as well. After a refused seek it must be the byte at start.
        const size_t now = static_cast<size_t>(c.position < 0 ? start : c.position);
        uint8_t byte = 0;
        if (now < content.size()) {
            ASSERT_EQ(rkRead(handle, &byte, 1), 1);
            EXPECT_EQ(byte, content[now]);
        } else {
            EXPECT_EQ(rkRead(handle, &byte, 1), 0);
        }
        EXPECT_EQ(rkClose(handle), 0);
    }
}

TEST_F(FilesTest, WritesReachTheFileAndReadBack)
{
    const std::string path = file("written.bin", pattern(1000, 9));  // truncated by the open
    const Bytes content = pattern(2 * BUFFER + 333, 1);
    const int32_t handle = rkOpen(path.c_str(), RK_OPEN_WRITE, RK_PERMIT_WRITE);
    ASSERT_GE(handle, 0);
    // Small pieces, then one larger than the buffer, then small again.
    size_t done = 0;
    // These pieces add up to 65586 bytes. The write after the loop sends the remaining 65819,
    // again more than one buffer, while earlier bytes may still be waiting; the order must hold.
    for (size_t piece : {size_t{1}, size_t{2}, size_t{30}, BUFFER + 10, size_t{7}}) {
        ASSERT_EQ(rkWrite(handle, content.data() + done, static_cast<int32_t>(piece)),
                  static_cast<int32_t>(piece));
        done += piece;
    }
    ASSERT_EQ(rkWrite(handle, content.data() + done, static_cast<int32_t>(content.size() - done)),
              static_cast<int32_t>(content.size() - done));
    // A seek sends what waits in the buffer to the file; reading back on the same handle.
    ASSERT_EQ(rkSeek(handle, 0, RK_SEEK_SET), 0);
    EXPECT_EQ(readAll(handle, content.size() + 1, 4096), content);
    EXPECT_EQ(rkClose(handle), 0);
    EXPECT_EQ(readFileBytes(path), content);
}

TEST_F(FilesTest, WriteInTheMiddleOfBufferedReads)
{
    const Bytes content = pattern(BUFFER + 50);
    const std::string path = file("middle.bin", content);
    const int32_t handle = rkOpen(path.c_str(), OPEN_READ_WRITE, RK_PERMIT_READ | RK_PERMIT_WRITE);
    ASSERT_GE(handle, 0);
    uint8_t head[10];
    ASSERT_EQ(rkRead(handle, head, 10), 10);
    const uint8_t patch[3] = {0xAA, 0xBB, 0xCC};
    // The caller has taken 10 bytes, however many the kernel fetched ahead. The patch must land on
    // offsets 10 to 12, and the next read must go on at 13.
    ASSERT_EQ(rkWrite(handle, patch, 3), 3);
    uint8_t next;
    ASSERT_EQ(rkRead(handle, &next, 1), 1);  // after the patch, the old content
    EXPECT_EQ(next, content[13]);
    // The end is still at the old size, since the patch replaced bytes and inserted none.
    EXPECT_EQ(rkSeek(handle, 0, SEEK_FROM_END), static_cast<int32_t>(content.size()));
    ASSERT_EQ(rkWrite(handle, patch, 1), 1);  // appends
    EXPECT_EQ(rkClose(handle), 0);

    Bytes expected = content;
    std::copy(patch, patch + 3, expected.begin() + 10);
    expected.push_back(patch[0]);
    EXPECT_EQ(readFileBytes(path), expected);
}

TEST_F(FilesTest, OpenFlags)
{
    const Bytes old = pattern(100);
    struct Case {
        const char* name;
        bool exists;
        int32_t flags;
        int32_t permission;
        bool opens;
        // Not looked at when the file was missing and the open is refused; then the file must
        // still be absent.
        size_t sizeAfter;  // size of the file after open and close
    };
    // A refused open must leave the file as it was. The exclusive case shows why the order
    // matters: its flags also ask for truncation, yet the 100 bytes must survive.
    const Case cases[] = {
        {"read missing", false, RK_OPEN_READ, RK_PERMIT_READ, false, 0},
        {"read existing", true, RK_OPEN_READ, RK_PERMIT_READ, true, 100},
        {"read-write keeps", true, OPEN_READ_WRITE, RK_PERMIT_WRITE, true, 100},
        {"read-write missing", false, OPEN_READ_WRITE, RK_PERMIT_WRITE, false, 0},
        {"create missing", false, OPEN_CREATE, RK_PERMIT_WRITE, true, 0},
        {"create keeps", true, OPEN_CREATE, RK_PERMIT_WRITE, true, 100},
        {"create and truncate", true, RK_OPEN_WRITE, RK_PERMIT_WRITE, true, 0},
        {"exclusive refuses existing", true, RK_OPEN_WRITE | 0x400, RK_PERMIT_WRITE, false, 100},
        {"access 3", true, 0x8003, RK_PERMIT_READ, false, 100},
        {"append is not supported", true, 0x8002 | 0x8, RK_PERMIT_WRITE, false, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.exists ? file("flags.bin", old) : missingFile("flags.bin");
        const int32_t handle = rkOpen(path.c_str(), c.flags, c.permission);
        EXPECT_EQ(handle >= 0, c.opens);
        if (handle >= 0) {
            EXPECT_EQ(rkClose(handle), 0);
        }
        if (c.opens || c.exists) {
            EXPECT_EQ(readFileBytes(path).size(), c.sizeAfter);
        } else {
            EXPECT_FALSE(std::filesystem::exists(path));
        }
    }
}

TEST_F(FilesTest, CreatedFilesAreOrdinaryFiles)
{
    // The mask can only be read by setting it, so it is put back at once. It applies to the whole
    // process, so no other thread should be creating files meanwhile.
    const mode_t mask = umask(022);
    umask(mask);
    struct Case {
        int32_t permission;
        mode_t mode;
    };
    for (const Case& c : {Case{RK_PERMIT_WRITE, 0666}, Case{RK_PERMIT_READ | RK_PERMIT_WRITE, 0666},
                          Case{RK_PERMIT_READ, 0444}}) {
        SCOPED_TRACE(c.permission);
        const std::string path = missingFile("mode.bin");
        const int32_t handle = rkOpen(path.c_str(), RK_OPEN_WRITE, c.permission);
        ASSERT_GE(handle, 0);
        // The permission governs later opens, not this handle, so the write succeeds even where
        // the file is created read-only.
        EXPECT_EQ(rkWrite(handle, "x", 1), 1);
        EXPECT_EQ(rkClose(handle), 0);
        struct stat status {};
        ASSERT_EQ(stat(path.c_str(), &status), 0);
        // The system takes the mask's bits away from the requested mode: with a mask of 022, 0666
        // becomes 0644 and 0444 stays 0444.
        EXPECT_EQ(status.st_mode & 0777, c.mode & ~mask);
        // missingFile writes this same name at the start of each case, which an ordinary user
        // could not do to a file left at 0444. Restoring the rights keeps the cases independent of
        // their order.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }
}

TEST_F(FilesTest, BadHandlesAndArgumentsFailWithoutHarm)
{
    const std::string path = file("bad.bin", pattern(10));
    const int32_t reader = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
    // This open must not truncate: the last check expects the ten bytes unchanged after all the
    // refused calls.
    const int32_t writer = rkOpen(path.c_str(), OPEN_WRITE_ONLY, RK_PERMIT_WRITE);
    ASSERT_GE(reader, 0);
    ASSERT_GE(writer, 0);
    uint8_t bytes[4];
    for (int32_t bad : {-1, 12345, INT32_MIN}) {
        EXPECT_EQ(rkRead(bad, bytes, 1), -1);
        EXPECT_EQ(rkWrite(bad, bytes, 1), -1);
        EXPECT_EQ(rkSeek(bad, 0, RK_SEEK_SET), -1);
        EXPECT_EQ(rkClose(bad), -1);
    }
    EXPECT_EQ(rkRead(reader, nullptr, 1), -1);
    EXPECT_EQ(rkRead(reader, bytes, -1), -1);
    EXPECT_EQ(rkWrite(writer, nullptr, 1), -1);
    EXPECT_EQ(rkWrite(writer, bytes, -1), -1);
    EXPECT_EQ(rkWrite(reader, bytes, 1), -1);  // opened read-only
    EXPECT_EQ(rkRead(writer, bytes, 1), -1);   // opened write-only
    EXPECT_EQ(rkRead(reader, bytes, 0), 0);
    EXPECT_EQ(rkOpen(nullptr, RK_OPEN_READ, RK_PERMIT_READ), -1);
    // On Linux a plain open of a directory for reading succeeds, so the kernel has to refuse it by
    // a check of its own.
    EXPECT_EQ(rkOpen(std::filesystem::temp_directory_path().c_str(), RK_OPEN_READ, RK_PERMIT_READ), -1);
    EXPECT_EQ(rkClose(writer), 0);
    EXPECT_EQ(rkClose(reader), 0);
    // No file may be opened between the two closes, because a new one could take the same number
    // and the second close would then succeed.
    EXPECT_EQ(rkClose(reader), -1);  // already closed
    EXPECT_EQ(rkRead(reader, bytes, 1), -1);
    EXPECT_EQ(readFileBytes(path), pattern(10));
}

TEST_F(FilesTest, ManyFilesInParallelThreads)
{
    constexpr int THREADS = 8;
    constexpr int FILES_EACH = 4;
    const Bytes shared = pattern(BUFFER + 999, 3);
    const std::string sharedPath = file("shared.bin", shared);
    std::vector<std::string> own;
    for (int t = 0; t < THREADS; ++t)
        own.push_back(missingFile("own" + std::to_string(t) + ".bin"));

    // Both vectors get their full size before the threads start, and each thread touches only its
    // own element, so no lock is needed. Failures are counted here and asserted after the join.
    std::vector<int> failures(THREADS, 0);
    std::vector<std::vector<int32_t>> handles(THREADS);
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        // t is captured by value because the loop goes on changing it while the threads run.
        threads.emplace_back([&, t] {
            const Bytes mine = pattern(BUFFER / 2 + 17 * t, static_cast<unsigned>(t));
            const int32_t out = rkOpen(own[t].c_str(), RK_OPEN_WRITE, RK_PERMIT_WRITE);
            // The results of these writes are not checked one by one; a lost or misplaced piece
            // makes the later comparison with mine fail.
            for (size_t done = 0; done < mine.size(); done += 3)
                rkWrite(out, mine.data() + done,
                        static_cast<int32_t>(std::min<size_t>(3, mine.size() - done)));
            failures[t] += rkClose(out) != 0;
            for (int k = 0; k < FILES_EACH; ++k) {
                const int32_t in = rkOpen(sharedPath.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
                handles[t].push_back(in);
                failures[t] += readAll(in, shared.size(), 2 + k) != shared;
            }
            const int32_t back = rkOpen(own[t].c_str(), RK_OPEN_READ, RK_PERMIT_READ);
            failures[t] += readAll(back, mine.size() + 1, 5) != mine;
            failures[t] += rkClose(back) != 0;
            // Closed only now, so that all of a thread's shared readers are open together. Handles
            // are compared within one thread only, since another thread may rightly get a number
            // that was already given back.
            for (int32_t in : handles[t])
                failures[t] += rkClose(in) != 0;
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < THREADS; ++t) {
        EXPECT_EQ(failures[t], 0) << "thread " << t;
        // Handles held at the same time are distinct.
        EXPECT_EQ(std::set<int32_t>(handles[t].begin(), handles[t].end()).size(), handles[t].size());
        for (int32_t handle : handles[t])
            EXPECT_GE(handle, 0);
    }
}

// Blocks held at the same time are each as large as asked and apart: every
// one keeps its own pattern while the others are written.
TEST(MemoryTest, BlocksOfAnySizeHoldWhatIsWrittenAndGoBack)
{
    // Size 0 must also give a block that is not null; its memset writes nothing and its count
    // below is 0.
    const uint32_t sizes[] = {0u, 1u, 30u, 32767u, 1u << 20};
    std::vector<unsigned char*> blocks;
    for (size_t i = 0; i < std::size(sizes); ++i) {
        auto* block = static_cast<unsigned char*>(rkAlloc(sizes[i]));
        ASSERT_NE(block, nullptr) << sizes[i];
        std::memset(block, static_cast<int>(0xA0 + i), sizes[i]);
        blocks.push_back(block);
    }
    // Checked only after all blocks are filled, so a block that overlaps a later one has lost some
    // of its own value and its count falls short.
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto pattern = static_cast<unsigned char>(0xA0 + i);
        EXPECT_EQ(std::count(blocks[i], blocks[i] + sizes[i], pattern), static_cast<std::ptrdiff_t>(sizes[i]))
            << "block of " << sizes[i] << " bytes";
    }
    for (unsigned char* block : blocks)
        rkFree(block);
    rkFree(nullptr);
}

}  // namespace
