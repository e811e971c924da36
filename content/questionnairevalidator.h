#pragma once

#include "contentproblem.h"
#include "questionnaire.h"

// How much the validator demands. A complete questionnaire covers every report field and uses
// every skill category; a draft only has to hold together, so an author can try it in the program.
enum class ValidationScope { Complete, Draft };

// Every rule the program relies on when it walks the questionnaire and builds the rating
// view, plus the coverage a complete questionnaire needs. Text widths are checked apart
// (textfitcheck.h), since measuring them needs the window font.
ContentProblems validateQuestionnaire(const Questionnaire& questionnaire,
                                      ValidationScope scope = ValidationScope::Complete);

// Each report field needs at least this many skills for its value to mean something.
constexpr int MinSkillsPerField = 3;

// The report level (1..7) of a field, 0 for a number out of range.
int fieldLevel(int fieldNum);

// Whether skills of a category belong in a field of that level: levels 1 and 2 take body
// movements, early sounds, facial expressions and visual behaviour (1..4), level 3 adds simple
// gestures (1..5); from level 4 on the level is defined by its means, so each takes one
// category: standard gestures and vocal sounds (6), concrete symbols (7), abstract symbols (8),
// language (9).
bool categoryFitsLevel(int category, int level);
