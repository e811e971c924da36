#pragma once

#include "contentproblem.h"
#include "questionnaire.h"
#include "questionnairevalidator.h"

#include <QList>
#include <QString>

// A questionnaire revision as published: the full source of revision N, kept for good in
// content/revisions/questionnaire-N.txt, so that files made with it can be read by key.
struct PublishedRevision
{
    int number = 0;
    QString path;
    Questionnaire questionnaire;
};

struct PublishedRevisions
{
    QList<PublishedRevision> revisions; // by number, from 1
    ContentProblems problems;           // each names its file
};

// The name of revision N's file in the revisions folder.
QString publishedRevisionFileName(int number);

// Reads every questionnaire-N.txt of folder, in the order of N. Published revisions predate
// the wording checks of later ones, so only their syntax and keys are checked here: each has
// "Revision: N" equal to its file's number, every skill a key, no key twice; the numbers run
// 1, 2, … without a gap. A folder that does not exist holds no revision.
PublishedRevisions readPublishedRevisions(const QString& folder);

// The keys of the source against the published revisions: every skill has a key and no key
// stands twice; the source names its revision, which is either the last published one (then
// its rows carry exactly that revision's keys, in its order) or the one after it; and no key
// retired by a revision (present in an earlier one, absent from a later one) comes back, in the
// source or in a later published revision. A "Merged:" line joins a retired key to a skill of
// the source in the field the retired key last had, each retired key once, and the next revision
// repeats every merge of the last published one. Each problem names its line. A draft may leave out
// keys and the revision line, so that an author can try a questionnaire in the program.
ContentProblems checkSkillKeys(const Questionnaire& source, const QList<PublishedRevision>& published,
                               ValidationScope scope = ValidationScope::Complete);
