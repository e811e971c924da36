#pragma once

#include "assessmentrecord.h"

#include <functional>

// Hand-made assessments for the document tests, the benchmark and the README pictures. Every
// field has three skills (rowids num * 100 + 1..3) rated so that the field's value is the
// highest rating: value v gives the ratings v, min(v, 1) and 0.
namespace documentfixture {

// Иванов Петр, born 12.03.2019, assessed 20.06.2024 by Петрова Анна Сергеевна.
ProfileRecord profile();

// Each field's value from valueOf(num); no comments.
AssessmentRecord record(const std::function<int(int num)>& valueOf,
                        const ProfileRecord& profile = documentfixture::profile());

// Sets the field's value and its skills' ratings as record() does.
void setValue(FieldRecord& field, int value);

AssessmentRecord noneRated();
AssessmentRecord allMastered();
// Values 0, 1, 2 in turn by field number (field 1 is 1, field 2 is 2, field 3 is 0...), and a
// comment on some fields.
AssessmentRecord mixed();

// A comment of about length characters in lines of a few sentences, with blank lines between
// paragraphs; every line starts with a numbered marker ("[12]") tests can search for.
QString longComment(int length);

// An assessment as a clinician fills it in, with comments in several levels: the README's.
AssessmentRecord sample();
// The same child half a year later, with gains and one loss.
AssessmentRecord sampleLater();

} // namespace documentfixture
