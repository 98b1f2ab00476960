// Base fixture of the unit tests: a fresh kernel double before each test, and
// after it the checks that nothing leaked and no file stayed open.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "filter/cgmfilter.h"
#include "host/vector_kernel.h"
#include "tests/support/kernel_double.h"

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { resetKernelDouble(); }

    void TearDown() override
    {
        EXPECT_TRUE(kernelDouble().liveBlocks.empty())
            << kernelDouble().liveBlocks.size() << " blocks leaked";
        EXPECT_TRUE(kernelDouble().openFiles.empty())
            << kernelDouble().openFiles.size() << " files left open";
        EXPECT_EQ(liveVectorBlocks(), 0) << "vector storage leaked";
    }
};

// Loads files as a vector into a host vector, as a host does; the vector of a
// previous load is released first, and the last one after the test.
class VectorLoadTest : public ModuleTest {
protected:
    int32_t load(const std::string& path)
    {
        vkFree(&vector);
        vector = VectorHandle{};
        LoadRequest request{};
        request.fileName = path.c_str();
        request.vector = &vector;
        return fltLoad(&request);
    }

    void TearDown() override
    {
        vkFree(&vector);
        ModuleTest::TearDown();
    }

    VectorHandle vector{};
};
