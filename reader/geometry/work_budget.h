// The work one load may do, in proportion to the bytes it reads: a metafile
// of a few kilobytes cannot make the reader flatten, sweep or hand out
// millions of things.
//
// Units: a point a curve is flattened into or a piece a fill hands out costs
// WORK_PER_ITEM; each edge an even-odd sweep visits costs one. At any moment
// a load has spent at most WORK_ALLOWANCE + WORK_PER_BYTE for each parameter
// byte of the elements read so far, and never more than WORK_CAP in all.
// What an element cannot pay for is left out and the load goes on: a curve
// becomes its chord, a fill stops handing out pieces (reader/curves.h,
// reader/trapezoids.h). Elements after it draw again once their own bytes
// have paid for it, until the cap is reached.
#pragma once

#include <algorithm>
#include <cstdint>

// The files at hand spend at most 19 units a byte (a POLYBEZIER test file of
// 1.4 KB) and 3.4 Mi units in all (a file of 476 KB, 7 a byte), and no charge
// of theirs is refused; a fuzz input of 40 KB may take some 1.1 Mi units,
// about a second in a build with sanitizers and coverage.
constexpr int64_t WORK_PER_ITEM = 8;
constexpr int64_t WORK_PER_BYTE = 16;                 // 2 points or pieces a byte
constexpr int64_t WORK_ALLOWANCE = int64_t{1} << 19;  // 64 Ki points or pieces
constexpr int64_t WORK_CAP = int64_t{1} << 25;        // 4 Mi points or pieces

struct CgmWorkBudget {
    int64_t earned;  // what the bytes read so far allow, the allowance included
    int64_t spent;
};

// A budget holding the allowance alone.
CgmWorkBudget workBudgetCreate();
// Adds what `bytes` parameter bytes of an element allow (once an element: inline).
inline void workBudgetEarn(CgmWorkBudget* budget, int64_t bytes)
{
    if (bytes > 0) {
        const int64_t earned = budget->earned + std::min(bytes, WORK_CAP) * WORK_PER_BYTE;
        budget->earned = std::min(WORK_CAP, earned);
    }
}
// Spends `units` when that many are left: true, or false spending nothing.
// A null budget allows everything (geometry used outside a load).
bool workBudgetCharge(CgmWorkBudget* budget, int64_t units);
// What is left to spend; INT64_MAX for a null budget.
int64_t workBudgetLeft(const CgmWorkBudget* budget);
// True once what is left does not pay for one more point or piece.
bool workBudgetExhausted(const CgmWorkBudget* budget);
