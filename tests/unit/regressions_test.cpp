// Replays the inputs kept in tests/regressions (fixed crashers and hostile
// files written by hand; see its README.md) through the same checks the fuzz
// targets make, with the kernel double in front of the reference kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/entry_checks.h"
#include "tests/fixtures/metafile_builder.h"
#include "tests/support/module_test.h"

namespace {

const std::filesystem::path KEPT_INPUTS =
    std::filesystem::path(CGM_EXAMPLES_DIR) / ".." / "tests" / "regressions";

std::vector<std::filesystem::path> keptInputs()
{
    std::vector<std::filesystem::path> inputs;
    std::error_code error;
    for (const auto& file : std::filesystem::directory_iterator(KEPT_INPUTS, error)) {
        if (file.path().extension() == ".cgm")
            inputs.push_back(file.path());
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}

using RegressionTest = ModuleTest;

TEST_F(RegressionTest, KeptInputsPassEveryCheckOfTheFuzzTargets)
{
    const std::vector<std::filesystem::path> inputs = keptInputs();
    ASSERT_FALSE(inputs.empty()) << "no kept inputs in " << KEPT_INPUTS;
    const std::string saved = writeTempFile("regression-saved.cgm", {});
    for (const std::filesystem::path& input : inputs) {
        SCOPED_TRACE(input.filename().string());
        const char* path = input.c_str();
        const entry_checks::Holdings before = entry_checks::holdings(path);
        for (int32_t mode = 0; mode < 5; ++mode)
            EXPECT_EQ(entry_checks::checkInfo(path, mode), "") << "sizing mode " << mode;
        EXPECT_EQ(entry_checks::checkVectorLoad(path), "");
        for (int32_t mode = 0; mode < 3; ++mode)
            EXPECT_EQ(entry_checks::checkRasterLoad(path, mode), "") << "sizing mode " << mode;
        EXPECT_EQ(entry_checks::checkRoundTrip(path, saved.c_str()), "");
        EXPECT_EQ(entry_checks::compareHoldings(before, entry_checks::holdings(path)), "");
    }
}

}  // namespace
