#pragma once

#include "contentproblem.h"
#include "questionnaire.h"

// The labels of the question screen and the rating view that show the questionnaire's texts,
// in pixels: the key label (bold), the one-line statement label (bold), the word-wrapped
// question label and the one-line skill label of a field panel (W - 180 with W = 721).
constexpr int QuidLabelWidth = 33;
constexpr int StatementLabelWidth = 714;
constexpr int QuestionLabelWidth = 753;
constexpr int QuestionLabelHeight = 55;
constexpr int SkillLabelWidth = 541;

// Measures every text in the window font, as the program shows it, and reports each one that
// would be cut off. Needs a QGuiApplication (tests and the build tool run offscreen).
ContentProblems checkTextFits(const Questionnaire& questionnaire);
