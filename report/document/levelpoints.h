#pragma once

#include "assessmentrecord.h"
#include "reportfields.h"

#include <array>

// The points of one level: the sum of its fields' values, out of 2 for each of its fields.
struct LevelPoints
{
    int points = 0;
    int maximum = 0;
};

// Levels 1 to 7 at indexes 0 to 6. Fields with a number outside 1..80 count nowhere.
std::array<LevelPoints, ReportLevelCount> levelPoints(const AssessmentRecord& record);

// The most points an assessment can count: 2 for each of the 80 fields.
constexpr int MaximumPoints = 2 * ReportFieldCount;
