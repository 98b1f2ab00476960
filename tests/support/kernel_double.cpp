/*
 * Defines the exported rk and vk entry points, each of which consults one shared KernelDouble and
 * forwards to the function of the same name in namespace kernel. A test sets faults through
 * kernelDouble(), runs its code, then reads counters and records from that same object. Apart from
 * rkRead and rkFree, an operation takes one of two orders: it asks failing() first and skips the
 * kernel on a fault, or it runs the kernel first and lets reportedFailure() replace the result.
 * Counts, faults and records last until resetKernelDouble().
 */
#include "tests/support/kernel_double.h"

#include "host/raster_kernel.h"
#include "host/vector_kernel.h"
#include "kernel/reference_raster_kernel.h"
#include "kernel/reference_vector_kernel.h"

namespace {

// Has no lock, so the entry points are to be called from one thread at a time.
KernelDouble theDouble;

// Counts the call; true when this call is the one to fail.
bool failing(KernelOp op)
{
    const size_t i = static_cast<size_t>(op);
    // Counting comes before the comparison, which makes call numbers start at 1. With at = 2 the
    // first call gives 1 and passes, the second fails, and the third gives 3 and passes again, so
    // a fault strikes once. An entry point must ask exactly once per call, or the numbers shift.
    ++theDouble.calls[i];
    return theDouble.faults[i].at != 0 && theDouble.calls[i] == theDouble.faults[i].at;
}

int32_t faultResult(KernelOp op)
{
    return theDouble.faults[static_cast<size_t>(op)].result;
}

// For the operations that set up or release something: the call reaches the
// kernel all the same, so that what it holds stays consistent, and only its
// result says it failed.
int32_t reportedFailure(KernelOp op, int32_t result)
{
    // The caller's kernel call is an argument, so it has already run by the time failing() counts
    // this one. On a fault the kernel's own result is dropped.
    return failing(op) ? faultResult(op) : result;
}

}  // namespace

KernelDouble& kernelDouble()
{
    return theDouble;
}
void resetKernelDouble()
{
    // Assigns in place, so references from kernelDouble() stay valid. The kernel's own storage is
    // not touched: vector blocks still held there go on counting in liveVectorBlocks().
    theDouble = KernelDouble{};
}
int64_t liveVectorBlocks()
{
    // The qualifier matters here and in the forwards below: without it the function would call
    // itself.
    return kernel::liveVectorBlocks();
}

RK_API void* FLT_CALL rkAlloc(uint32_t size)
{
    // Noted before the fault check, so allocSizes also holds the requests that were made to fail.
    theDouble.allocSizes.push_back(size);
    if (failing(KernelOp::Alloc))
        return nullptr;
    void* block = kernel::rkAlloc(size);
    // A null kept in the set would look like a leaked block to ModuleTest::TearDown.
    if (block != nullptr)
        theDouble.liveBlocks.insert(block);
    return block;
}

RK_API void FLT_CALL rkFree(void* block)
{
    failing(KernelOp::Free);  // nothing to report: the block goes back all the same
    theDouble.liveBlocks.erase(block);
    kernel::rkFree(block);
}

RK_API int32_t FLT_CALL rkOpen(const char* fileName, int32_t flags, int32_t permission)
{
    // A std::string can't be built from a null pointer, so a null name is recorded as an empty
    // one.
    theDouble.openedNames.push_back(fileName != nullptr ? fileName : "");
    theDouble.openFlags.push_back(flags);
    if (failing(KernelOp::Open))
        return faultResult(KernelOp::Open);
    const int32_t file = kernel::rkOpen(fileName, flags, permission);
    // Zero counts as a valid handle; a negative result opened nothing that would need closing.
    if (file >= 0)
        theDouble.openFiles.insert(file);
    return file;
}

RK_API int32_t FLT_CALL rkClose(int32_t file)
{
    // Dropped even when the close is about to report failure, because the kernel closes the file
    // in either case.
    theDouble.openFiles.erase(file);
    return reportedFailure(KernelOp::Close, kernel::rkClose(file));
}

RK_API int32_t FLT_CALL rkRead(int32_t file, void* buffer, int32_t count)
{
    // The read is done with the full count and only the result is cut, so the buffer may hold more
    // than is reported. With a result of 10, a read that got 100 returns 10 and counts as
    // shortened, while one that got 7 returns 7.
    if (failing(KernelOp::Read)) {
        const int32_t got = kernel::rkRead(file, buffer, count);
        if (got <= faultResult(KernelOp::Read))
            return got;
        ++theDouble.shortenedReads;
        return faultResult(KernelOp::Read);
    }
    return kernel::rkRead(file, buffer, count);
}

RK_API int32_t FLT_CALL rkWrite(int32_t file, const void* buffer, int32_t count)
{
    if (failing(KernelOp::Write))
        return faultResult(KernelOp::Write);
    return kernel::rkWrite(file, buffer, count);
}

RK_API int32_t FLT_CALL rkSeek(int32_t file, int32_t offset, int32_t origin)
{
    if (failing(KernelOp::Seek))
        return faultResult(KernelOp::Seek);
    return kernel::rkSeek(file, offset, origin);
}

RK_API int32_t FLT_CALL rkInitBitmap(BitmapHandle* bitmap, int32_t width, int32_t height,
                                     int32_t bitsPerPixel)
{
    if (failing(KernelOp::InitBitmap))
        return faultResult(KernelOp::InitBitmap);
    return kernel::rkInitBitmap(bitmap, width, height, bitsPerPixel);
}

RK_API int32_t FLT_CALL rkAllocBitmap(BitmapHandle* bitmap, int32_t flags)
{
    if (failing(KernelOp::AllocBitmap))
        return faultResult(KernelOp::AllocBitmap);
    return kernel::rkAllocBitmap(bitmap, flags);
}

RK_API void* FLT_CALL rkBeginRender(BitmapHandle* bitmap)
{
    // The result is a pointer, so the fault's own result value is not used.
    if (failing(KernelOp::BeginRender))
        return nullptr;
    return kernel::rkBeginRender(bitmap);
}

RK_API int32_t FLT_CALL rkRenderSetup(BitmapHandle* bitmap, int32_t flags)
{
    return reportedFailure(KernelOp::RenderSetup, kernel::rkRenderSetup(bitmap, flags));
}

RK_API int32_t FLT_CALL rkEndRender(void* token)
{
    return reportedFailure(KernelOp::EndRender, kernel::rkEndRender(token));
}

RK_API int32_t FLT_CALL rkAccessBitmap(BitmapHandle* bitmap)
{
    if (failing(KernelOp::AccessBitmap))
        return faultResult(KernelOp::AccessBitmap);
    return kernel::rkAccessBitmap(bitmap);
}

RK_API int32_t FLT_CALL rkGetRow(BitmapHandle* bitmap, void* buffer, int32_t row, int32_t bytes)
{
    if (failing(KernelOp::GetRow))
        return faultResult(KernelOp::GetRow);
    return kernel::rkGetRow(bitmap, buffer, row, bytes);
}

RK_API int32_t FLT_CALL rkReleaseAccess(BitmapHandle* bitmap)
{
    return reportedFailure(KernelOp::ReleaseAccess, kernel::rkReleaseAccess(bitmap));
}

RK_API int32_t FLT_CALL rkFreeBitmap(BitmapHandle* bitmap)
{
    return reportedFailure(KernelOp::FreeBitmap, kernel::rkFreeBitmap(bitmap));
}

VK_API int32_t FLT_CALL vkInit(VectorHandle* vector)
{
    return reportedFailure(KernelOp::Init, kernel::vkInit(vector));
}

VK_API int32_t FLT_CALL vkFree(VectorHandle* vector)
{
    return reportedFailure(KernelOp::VectorFree, kernel::vkFree(vector));
}

VK_API int32_t FLT_CALL vkCopy(VectorHandle* destination, const VectorHandle* source)
{
    if (failing(KernelOp::Copy))
        return faultResult(KernelOp::Copy);
    return kernel::vkCopy(destination, source);
}

VK_API int32_t FLT_CALL vkFinalize(VectorHandle* vector)
{
    if (failing(KernelOp::Finalize))
        return faultResult(KernelOp::Finalize);
    return kernel::vkFinalize(vector);
}

VK_API int32_t FLT_CALL vkAdjustSize(VectorHandle* vector, int32_t mode, int32_t* width, int32_t* height)
{
    // On a fault too, width and height hold whatever the kernel left in them.
    return reportedFailure(KernelOp::AdjustSize, kernel::vkAdjustSize(vector, mode, width, height));
}

VK_API int32_t FLT_CALL vkAddPen(VectorHandle* vector, const PenDescriptor* pen)
{
    // The add operations record before they check for a fault, so a refused object is still
    // listed. The sequence keeps the order across kinds, which the vectors per kind can't show.
    theDouble.sequence.push_back("pen");
    theDouble.pens.push_back(*pen);
    if (failing(KernelOp::AddPen))
        return faultResult(KernelOp::AddPen);
    return kernel::vkAddPen(vector, pen);
}

VK_API int32_t FLT_CALL vkAddFont(VectorHandle* vector, const FontDescriptor* font)
{
    theDouble.sequence.push_back("font");
    theDouble.fonts.push_back(*font);
    if (failing(KernelOp::AddFont))
        return faultResult(KernelOp::AddFont);
    return kernel::vkAddFont(vector, font);
}

VK_API int32_t FLT_CALL vkAddBrush(VectorHandle* vector, const BrushDescriptor* brush)
{
    theDouble.sequence.push_back("brush");
    theDouble.brushes.push_back(*brush);
    if (failing(KernelOp::AddBrush))
        return faultResult(KernelOp::AddBrush);
    return kernel::vkAddBrush(vector, brush);
}

VK_API int32_t FLT_CALL vkAddLine(VectorHandle* vector, const LineObject* line)
{
    theDouble.sequence.push_back("line");
    theDouble.lines.push_back(*line);
    if (failing(KernelOp::AddLine))
        return faultResult(KernelOp::AddLine);
    return kernel::vkAddLine(vector, line);
}

VK_API int32_t FLT_CALL vkAddText(VectorHandle* vector, const TextObject* text)
{
    theDouble.sequence.push_back("text");
    // Copying the object copies only the address of its characters, so the string is kept beside
    // it and can be read after the caller's buffer is gone.
    const char* characters = loadAddress(text->text);
    theDouble.texts.push_back({*text, characters != nullptr ? characters : ""});
    if (failing(KernelOp::AddText))
        return faultResult(KernelOp::AddText);
    return kernel::vkAddText(vector, text);
}

VK_API int32_t FLT_CALL vkAddPolygon(VectorHandle* vector, const PolygonObject* polygon)
{
    theDouble.sequence.push_back("polygon");
    theDouble.polygons.push_back(*polygon);
    if (failing(KernelOp::AddPolygon))
        return faultResult(KernelOp::AddPolygon);
    return kernel::vkAddPolygon(vector, polygon);
}

VK_API int32_t FLT_CALL vkAddEllipse(VectorHandle* vector, const EllipseObject* ellipse)
{
    theDouble.sequence.push_back("ellipse");
    theDouble.ellipses.push_back(*ellipse);
    if (failing(KernelOp::AddEllipse))
        return faultResult(KernelOp::AddEllipse);
    return kernel::vkAddEllipse(vector, ellipse);
}

VK_API int32_t FLT_CALL vkCopyPoint(VectorPoint* destination, const VectorPoint* source)
{
    return reportedFailure(KernelOp::CopyPoint, kernel::vkCopyPoint(destination, source));
}

VK_API int32_t FLT_CALL vkRenderSetup(VectorHandle* vector, int32_t flags)
{
    return reportedFailure(KernelOp::VectorRenderSetup, kernel::vkRenderSetup(vector, flags));
}

VK_API int32_t FLT_CALL vkRender(VectorHandle* vector, int32_t x, int32_t y)
{
    if (failing(KernelOp::Render))
        return faultResult(KernelOp::Render);
    return kernel::vkRender(vector, x, y);
}

VK_API void* FLT_CALL vkGetItem(const void* array, int32_t index)
{
    // All arrays and indexes share one counter: at = 3 fails the third lookup, whichever item it
    // asks for.
    if (failing(KernelOp::GetItem))
        return nullptr;
    return kernel::vkGetItem(array, index);
}
