#pragma once

#include "assessmentrecord.h"
#include "assessorpost.h"

#include <QByteArray>
#include <QString>

// Whether two assessments can be compared, and the comparison document made when they can: the
// same rules for the window and the command line.

// What stands between two assessments and their comparison.
struct ComparisonCheck
{
    // Why they cannot be compared at all: one file given twice, an assessment without a date
    // (its profile was never stored), or two questionnaires. Empty when they can.
    QString refusal;
    // Set when the profiles name different children: a sentence naming both. The comparison is
    // made only when the user accepts it (the window asks; the command line wants --force).
    QString differentChildren;
};
ComparisonCheck checkComparison(const AssessmentRecord& a, const AssessmentRecord& b);

enum class DifferentChildren { Refuse, Compare };

// Why no document is made after check: its refusal, or the different children when
// differentChildren is Refuse. Empty when the document is made.
QString documentRefusal(const ComparisonCheck& check, DifferentChildren differentChildren);

// The comparison document of a and b (the earlier one found by its date) as PDF bytes with the
// file name proposed for it, or, when checkComparison() refuses or the children differ and
// differentChildren is Refuse, the reason in refusal and no bytes. Throws DocumentError when the
// document cannot be drawn.
struct ComparisonOutcome
{
    QByteArray pdf;
    QString fileName;
    QString refusal;
};
ComparisonOutcome compareAssessments(const AssessmentRecord& a, const AssessmentRecord& b,
                                     DifferentChildren differentChildren, const AssessorPost& post = {});
