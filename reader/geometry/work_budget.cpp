/*
 * Keeps the work account as two running totals, earned and spent, and grants a charge whole or
 * refuses it whole.
 */
#include "reader/geometry/work_budget.h"

#include <algorithm>
#include <limits>

CgmWorkBudget workBudgetCreate()
{
    return {WORK_ALLOWANCE, 0};
}

bool workBudgetCharge(CgmWorkBudget* budget, int64_t units)
{
    if (budget == nullptr)
        return true;
    // Comparing with what is left, before adding, keeps a huge charge from overflowing `spent`.
    if (units < 0 || units > workBudgetLeft(budget))
        return false;
    budget->spent += units;
    return true;
}

int64_t workBudgetLeft(const CgmWorkBudget* budget)
{
    return budget == nullptr ? std::numeric_limits<int64_t>::max() : budget->earned - budget->spent;
}

bool workBudgetExhausted(const CgmWorkBudget* budget)
{
    return workBudgetLeft(budget) < WORK_PER_ITEM;
}
