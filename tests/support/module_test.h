// Base fixture of the unit tests: a fresh kernel double before each test, and
// after it the checks that nothing leaked and no file stayed open.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/kernel_double.h"

class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { resetKernelDouble(); }

    void TearDown() override
    {
        EXPECT_TRUE(kernelDouble().liveBlocks.empty()) << kernelDouble().liveBlocks.size() << " blocks leaked";
        EXPECT_TRUE(kernelDouble().openFiles.empty()) << kernelDouble().openFiles.size() << " files left open";
        EXPECT_EQ(liveVectorBlocks(), 0) << "vector storage leaked";
    }
};
