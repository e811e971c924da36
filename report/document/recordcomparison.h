#pragma once

#include "assessmentrecord.h"

#include <QString>

#include <utility>

// Whether two assessments name the same child: surname, name and birth date. Names compare
// without regard to case, to spaces around and between words, and to "ё" written as "е".
bool sameChild(const ProfileRecord& a, const ProfileRecord& b);

// Whether two assessments can be compared skill by skill: made with two known questionnaire
// revisions (their skills are matched by key), or every field lists the same skills (by rowid)
// in both. When not, reason is a Russian sentence naming the first field
// that differs.
struct QuestionnaireMatch
{
    bool same = true;
    QString reason;
};
QuestionnaireMatch sameQuestionnaire(const AssessmentRecord& a, const AssessmentRecord& b);

// The two assessments, earlier first by their assessment dates; on the same date in the order
// given.
std::pair<const AssessmentRecord*, const AssessmentRecord*> inDateOrder(const AssessmentRecord& a,
                                                                        const AssessmentRecord& b);
