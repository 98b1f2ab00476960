// The work budget of a load: what it earns and refuses, and that a metafile
// whose curves would flatten into millions of edges loads into objects in
// proportion to its bytes.
#include <cstdint>
#include <vector>

#include "reader/geometry/work_budget.h"
#include "tests/unit/reader_fixture.h"

namespace {

using WorkBudgetTest = ReaderTest;

TEST(WorkBudget, EarnsByTheByteUpToTheCapAndRefusesWhatIsNotLeft)
{
    CgmWorkBudget budget = workBudgetCreate();
    EXPECT_EQ(workBudgetLeft(&budget), WORK_ALLOWANCE);
    workBudgetEarn(&budget, 10);
    EXPECT_EQ(workBudgetLeft(&budget), WORK_ALLOWANCE + 10 * WORK_PER_BYTE);

    EXPECT_FALSE(workBudgetCharge(&budget, workBudgetLeft(&budget) + 1));
    EXPECT_EQ(workBudgetLeft(&budget), WORK_ALLOWANCE + 10 * WORK_PER_BYTE)
        << "a refused charge spends nothing";
    EXPECT_FALSE(workBudgetCharge(&budget, -1));
    EXPECT_TRUE(workBudgetCharge(&budget, workBudgetLeft(&budget) - WORK_PER_ITEM + 1));
    EXPECT_TRUE(workBudgetExhausted(&budget));

    workBudgetEarn(&budget, INT64_MAX);
    workBudgetEarn(&budget, INT64_MAX);
    EXPECT_EQ(budget.earned, WORK_CAP);
    EXPECT_FALSE(workBudgetExhausted(&budget));

    EXPECT_TRUE(workBudgetCharge(nullptr, INT64_MAX));
    EXPECT_FALSE(workBudgetExhausted(nullptr));
}

// A continuous POLYBEZIER of `curves` curves whose control points (random,
// fixed generator) reach across the whole 16-bit range of a picture 100 units
// wide: uncut, each curve takes the most steps, and their edges cross
// everywhere.
Params farCurves(int32_t curves)
{
    uint32_t state = 7;
    auto next = [&] {
        state = state * 1664525u + 1013904223u;
        return static_cast<int32_t>(state >> 16) - 32768;
    };
    Params params = words({2});
    for (int32_t i = 0; i < 3 * curves + 1; ++i)
        params.point(next(), next());
    return params;
}

TEST_F(WorkBudgetTest, FarReachingCurvesInAFigureLoadInObjectsBoundedByTheFileSize)
{
    constexpr int32_t HOLLOW = 0, SOLID = 1;
    for (int32_t style : {SOLID, HOLLOW}) {
        for (int32_t curves : {100, 400, 2000}) {
            SCOPED_TRACE(testing::Message() << "style " << style << ", " << curves << " curves");
            const Bytes file = metafileOf({{CGM_VDC_EXTENT, words({0, 0, 100, 100})},
                                           {CGM_INTERIOR_STYLE, words({style})},
                                           {CGM_BEGIN_FIGURE, Params()},
                                           {CGM_POLYBEZIER, farCurves(curves), true},
                                           {CGM_END_FIGURE, Params()}});
            ASSERT_EQ(parse(file), FLT_SUCCESS);
            const int64_t objects = static_cast<int64_t>(kernelDouble().lines.size()) +
                                    static_cast<int64_t>(kernelDouble().polygons.size());
            EXPECT_GT(objects, 0);
            EXPECT_LE(objects,
                      (WORK_ALLOWANCE + WORK_PER_BYTE * static_cast<int64_t>(file.size())) / WORK_PER_ITEM);
            nextCase();
        }
    }
}

}  // namespace
