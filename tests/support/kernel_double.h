// A test double of the host's kernels. It forwards every operation to the
// reference kernels and on the way counts calls, tracks blocks and files, keeps
// a copy of every add record, and can make the k-th call of an operation fail.
// A failing call returns the fault's result (rkAlloc, rkBeginRender and
// vkGetItem: null; rkFree cannot fail). The operations that acquire, read,
// write, draw or add do nothing else; those that set up or release (rkClose,
// rkFreeBitmap, vkFree, ...) still reach the kernel and only report failure.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "host/vector_records.h"

// clang-format off
enum class KernelOp {
    Alloc, Free, Open, Close, Read, Write, Seek,
    InitBitmap, AllocBitmap, BeginRender, RenderSetup, EndRender, AccessBitmap, GetRow,
    ReleaseAccess, FreeBitmap,
    Init, VectorFree, Copy, Finalize, AdjustSize, AddPen, AddFont, AddBrush, AddLine, AddText,
    AddPolygon, AddEllipse, CopyPoint, VectorRenderSetup, Render, GetItem,
    Count
};
// clang-format on

struct KernelFault {
    int at = 0;           // 1-based call number that fails; 0: none
    int32_t result = -1;  // what the failing call returns (rkRead: the short count)
};

struct TextRecord {
    TextObject object;
    std::string text;
};

struct KernelDouble {
    std::array<int, static_cast<size_t>(KernelOp::Count)> calls{};
    std::array<KernelFault, static_cast<size_t>(KernelOp::Count)> faults{};
    std::set<void*> liveBlocks;
    std::set<int32_t> openFiles;
    std::vector<uint32_t> allocSizes;
    std::vector<std::string> openedNames;
    std::vector<int32_t> openFlags;
    std::vector<LineObject> lines;
    std::vector<PolygonObject> polygons;
    std::vector<EllipseObject> ellipses;
    std::vector<TextRecord> texts;
    std::vector<PenDescriptor> pens;
    std::vector<BrushDescriptor> brushes;
    std::vector<FontDescriptor> fonts;
    std::vector<std::string> sequence;  // names of the add operations in call order
    int shortenedReads = 0;             // failing rkRead calls that gave fewer bytes than the file held

    int count(KernelOp op) const { return calls[static_cast<size_t>(op)]; }
    void failAt(KernelOp op, int at, int32_t result = -1) { faults[static_cast<size_t>(op)] = {at, result}; }
};

// The one double of the test process; reset before each test.
KernelDouble& kernelDouble();
void resetKernelDouble();

// Vector storage blocks the reference kernel holds at the moment, over all vectors.
int64_t liveVectorBlocks();
