// Shared fixture of the reader's handler tests: metafiles made of a list of
// elements, parsed through a file by cgmReaderParse, the reader kept for
// inspection and released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>
#include <vector>

#include "cgm/elements.h"
#include "host/raster_kernel.h"
#include "host/results.h"
#include "reader/core/reader.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

using Code = CgmElementCode;

struct Element {
    Code code;
    Params params;
    // Long form: the parameters get a block of exactly their length, so that a
    // read past them is an error the sanitizer reports.
    bool longForm = false;
};

inline Params words(std::initializer_list<int32_t> values)
{
    return Params().words(values);
}
inline Params rgb(uint8_t red, uint8_t green, uint8_t blue)
{
    return Params().rgb(red, green, blue);
}
inline Params points(std::initializer_list<std::pair<int32_t, int32_t>> list)
{
    Params params;
    for (auto [x, y] : list)
        params.point(x, y);
    return params;
}
inline Params bytes(std::initializer_list<uint8_t> list)
{
    return Params().raw(Bytes(list));
}

// P (100, 800); path 0 degrees, lines 270 degrees from it (downward); two
// tiles along the path, one line of them; tiles of 2 x 2 cells of cell size
// 1/128 (fixed-point reals), so 128 VDC a cell; image offset 0, 0 and 4 x 2
// cells.
inline Params twoTileArray()
{
    return words({100, 800, 0, 1, 2, 1, 2, 2, 0, 512, 0, 512, 0, 0, 4, 2});
}

// Compression 5 (a bitmap), rows padded to 16 bits, background index 1
// (black), foreground index 2 (red), empty method parameters, then the rows
// (the first at an odd offset of the element).
inline Params bitonalTile(int32_t compression, const Bytes& rows)
{
    return words({compression, 16}).byte(1).byte(2).byte(0).raw(rows);
}

// BEGIN METAFILE, direct colours unless told otherwise, the elements, END METAFILE.
inline Bytes metafileOf(const std::vector<Element>& elements, bool directColour = true)
{
    MetafileBuilder builder;
    builder.beginMetafile("test");
    if (directColour)
        builder.colourSelectionMode(1);
    for (const Element& element : elements) {
        if (element.longForm)
            builder.longElement(element.code, element.params);
        else
            builder.element(element.code, element.params);
    }
    return builder.endMetafile().bytes();
}

class ReaderTest : public ModuleTest {
protected:
    void SetUp() override
    {
        ModuleTest::SetUp();
        cgmReaderReset(&reader);  // no stream, an empty vector: safe to release at any time
    }

    // Parses the metafile through a file; a reader still holding a parse is released first.
    int32_t parse(const Bytes& metafile)
    {
        cgmReaderRelease(&reader);
        const std::string path = writeTempFile("reader.cgm", metafile);
        const int32_t file = rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ);
        EXPECT_GE(file, 0);
        reader.infoOnly = 0;
        return cgmReaderParse(&reader, file);
    }

    int32_t parse(const std::vector<Element>& elements, bool directColour = true)
    {
        return parse(metafileOf(elements, directColour));
    }

    // The faults of the metafile's elements, in order, stepping the reader to its stop.
    std::vector<CgmFault> stepFaults(const std::vector<Element>& elements, bool directColour = true)
    {
        cgmReaderRelease(&reader);
        const std::string path = writeTempFile("reader.cgm", metafileOf(elements, directColour));
        EXPECT_EQ(cgmReaderOpen(&reader, rkOpen(path.c_str(), RK_OPEN_READ, RK_PERMIT_READ)), FLT_SUCCESS);
        std::vector<CgmFault> faults;
        for (CgmStep step{}; step.outcome != CGM_STOPPED;) {
            cgmReaderStep(&reader, &step);
            if (step.fault != CgmFault::None)
                faults.push_back(step.fault);
        }
        return faults;
    }

    // A fresh double for the next case of a table, after checking the last left nothing behind.
    void nextCase()
    {
        cgmReaderRelease(&reader);
        ModuleTest::TearDown();
        resetKernelDouble();
    }

    void TearDown() override
    {
        cgmReaderRelease(&reader);
        ModuleTest::TearDown();
    }

    CgmReader reader{};
};

// Every field of a point the reader built: x, y, z 0 and the fourth word 0.
inline void expectPoint(const VectorPoint& point, float x, float y)
{
    EXPECT_EQ(point.x, x);
    EXPECT_EQ(point.y, y);
    EXPECT_EQ(point.z, 0.0f);
    EXPECT_EQ(point.tag, 0u);
}

inline void expectHeader(const ObjectHeader& header, uint32_t size, uint32_t type)
{
    EXPECT_EQ(header.size, size);
    EXPECT_EQ(header.type, type);
    EXPECT_EQ(header.zero1, 0u);
    EXPECT_EQ(header.zero2, 0u);
}
