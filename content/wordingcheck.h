#pragma once

#include "contentproblem.h"
#include "questionnaire.h"

#include <QStringList>

// The wording rules an assessor relies on when rating: no field lists the same skill twice,
// no level lists it in two fields, no text talks down to an older child or uses a phrase
// that was retired because it misleads, and one level treats the forms of a word (spoken,
// signed, written, on a device) the same way in every field. What the filing rules let a
// machine see is refused too: a word on level 5, an invitation filed as a new action or an
// offer, a hug asked for outside affection.
ContentProblems checkWording(const Questionnaire& questionnaire);

// The text as the duplicate check compares it: lower case, «ё» read as «е», every
// punctuation mark and symbol a space, runs of spaces as one, no space at the ends.
QString comparableText(const QString& text);

// The words of a text that are diminutive or fit only an infant («ножками», «кроватке»),
// as written in the text, in their order.
QStringList childishWordsIn(const QString& text);

// A phrase no text may use any more, and what to write instead.
struct RetiredPhrase
{
    QString phrase;
    QString instead;
    QString why;
};
const QList<RetiredPhrase>& retiredPhrases();

// The retired phrases a text holds, as listed in retiredPhrases(), in that order.
QList<RetiredPhrase> retiredPhrasesIn(const QString& text);

// The forms of a word that a skill text names, in a fixed order: «устно», «на жестовом
// языке», «письменно», «на коммуникаторе». A text that names two or more folds them.
QStringList wordFormsNamedIn(const QString& text);
