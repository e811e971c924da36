#pragma once

#include "contentproblem.h"
#include "questionnaire.h"

// Reads the text source of the questionnaire (format in content/README.md): question blocks
// opened by "QUID:", with "Key: value" lines and skill lines "Key | FieldNum | Skill | Text",
// after an optional "Revision: N" line.
// Links left out get their defaults: Next the following question ("C!" after the last),
// Previous the preceding one ("A_" before the first), NoJump the same as Next.
// Only the syntax is checked here; the content rules belong to the validator.
struct ParsedQuestionnaire
{
    Questionnaire questionnaire;
    ContentProblems problems; // syntax problems; the questionnaire is usable only when empty
};

ParsedQuestionnaire parseQuestionnaire(const QString& text);

// Reads a UTF-8 file (a byte order mark is allowed) and parses it.
ParsedQuestionnaire readQuestionnaireFile(const QString& path);

// Whether text is a skill key: "s" followed by three or more digits ("s001").
bool isSkillKey(const QString& text);
