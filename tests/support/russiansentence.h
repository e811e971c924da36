#pragma once

#include <QString>

// What keeps a message from reading as one Russian sentence (or a few) with the engine's or
// the system's own words in brackets at most once; empty when nothing does. Names in «» and
// text in brackets may be in any language; the rest must be Russian. Brackets never nest or
// double, and no stop stands inside a bracket that a stop follows («(words.).», «(…)).»).
QString russianSentenceProblem(const QString& text);
