#pragma once

#include "assessmentrecord.h"
#include "assessorpost.h"

#include <QByteArray>
#include <QString>

// The comparison of two assessments of one child, A4 landscape, in the style of the report
// document. Which assessment is the earlier is decided by their assessment dates, not by the
// order of the arguments. Page 1: the child's name, both dates and the ages at each, the points
// of each with the difference ("84 → 101 (+17)"), also for every level, and the chart of the
// 80 cells in the colours of the later values; a changed cell is outlined (solid for a gain,
// dashed for a loss) and carries an arrow and the colour of its earlier value in its corners,
// so a gain and a loss are told apart in black and white too. Then, level by level, every field
// whose value or skill ratings changed: both values, the changed skills, both comments.
//
// The records are not checked here: whether they name the same child and follow the same
// questionnaire (recordcomparison.h) is for the caller to ask first. When they name two
// children, page 1 says so first, with both names and birth dates. Like the report, it
// carries the assessor's post, lines for the signature and date, and a page on how to read
// it. Every function throws DocumentError as the report document's do.

QByteArray comparisonDocumentPdf(const AssessmentRecord& a, const AssessmentRecord& b,
                                 const AssessorPost& post = {});
// Writes the PDF to path through the file module: a failed save keeps the previous file, and
// neither assessment is ever replaced.
void saveComparisonDocument(const AssessmentRecord& a, const AssessmentRecord& b, const QString& path,
                            const AssessorPost& post = {});

// "84 → 101 (+17)", "12 → 9 (−3)", "5 → 5 (±0)".
QString pointsChange(int earlier, int later);
