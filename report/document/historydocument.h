#pragma once

#include "assessmentrecord.h"
#include "assessorpost.h"
#include "comparisoncheck.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The history of one child's assessments, A4 landscape, in the style of the other documents,
// the assessments taken in the order of their dates whatever the order given. Page 1: the
// child, the first and the last date with the ages, the points of the first and the last
// assessment with the difference, and a chart of the total points over time (the dates spaced
// by the time between them, not evenly). Then the points of each level and the total for every
// date, with the change since the assessment before, as a table and as a small chart per level;
// then, level by level, every report field as a row of small cells, one per date in the colour
// of its value, a field whose value changed marked, with the number of its skills whose rating
// changed from the first to the last assessment (skills matched by key across questionnaire
// revisions). Every function throws DocumentError as the other documents' do.

// What stands between assessments and their history: the comparison's rules for every two of
// them. refusal: a file given twice, an assessment without a date, two questionnaires that
// cannot be matched, fewer than two assessments. differentChildren: a sentence naming two of the
// children when the files name more than one.
ComparisonCheck checkHistory(const QList<AssessmentRecord>& records);

// The records in the order of their assessment dates; on one date in the order given.
QList<AssessmentRecord> historyOrder(const QList<AssessmentRecord>& records);

// The name proposed for the history: "Иванов Петр история 12.01.2023 - 20.06.2024.pdf", the
// child as the last assessment names it, the first and the last date.
QString historyFileName(const QList<AssessmentRecord>& records);

QByteArray historyDocumentPdf(const QList<AssessmentRecord>& records, const AssessorPost& post = {});

// The history document as PDF bytes with its proposed file name; or, when checkHistory()
// refuses, or the children differ and differentChildren is Refuse, the reason and no bytes.
ComparisonOutcome historyOfAssessments(const QList<AssessmentRecord>& records,
                                       DifferentChildren differentChildren, const AssessorPost& post = {});

// Writes the PDF to path through the file module: a failed save keeps the previous file, and no
// assessment file is ever replaced.
void saveHistoryDocument(const QList<AssessmentRecord>& records, const QString& path,
                         const AssessorPost& post = {});
