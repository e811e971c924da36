#pragma once

#include "questionnairerevisions.h"

#include <QString>

// A file's questionnaire revision against the program's, with the sentences the window and the
// command line say about it.
struct RevisionCheck
{
    QString path;
    FileRevision file;
    int programRevision = 0; // 0: the program knows no revisions

    bool isOlder() const { return file.kind == FileRevision::Kind::Older; }
    bool isNewer() const { return file.kind == FileRevision::Kind::Newer; }
    bool isUnknown() const { return file.kind == FileRevision::Kind::Unknown; }

    // The question the window asks before bringing an older file up to date.
    QString updateQuestion() const;
    // What the window says when an older file is kept as it is: opened read-only.
    QString readOnlyNotice() const;
    // Why a newer file is not written to.
    QString newerRefusal() const;
    // The warning for an unstamped file of no known questionnaire.
    QString unknownWarning() const;
    // "вопросник 2", "вопросник 1 (программа знает вопросник 2)" or "вопросник неизвестен".
    QString describe() const;
};

// Reads the stamp of the assessment file at path (read-only: not a byte changes) against the
// questionnaire database at contentPath. Throws StoreError when either cannot be read.
RevisionCheck checkRevision(const QString& contentPath, const QString& path);

// What bringing a file up to date did.
struct RevisionUpdateResult
{
    QString copyPath;     // the file as it was, beside it
    int fromRevision = 0; // the revision the file was made with
    int toRevision = 0;
    int movedRatings = 0;   // ratings other than 0 carried to their skills' rows
    int retiredRatings = 0; // ratings other than 0 of skills the current questionnaire no longer has

    // The sentence the window shows when it is done.
    QString notice() const;
};

// The name the copy of an older file takes: "<name> (вопросник N).tlv" beside it, with " (2)",
// " (3)"… when that name is taken. Never an existing file.
QString revisionCopyName(const QString& path, int revision);

// Brings a file of an earlier revision up to date: copies it beside itself first (created
// exclusively, owner-only), then in one transaction moves every rating to the row its key takes
// in the current questionnaire (a skill new to it, or one never rated, is left without a value:
// not rated; a skill that two old skills of its field were merged into takes the higher of their
// ratings, QuestionnaireRevisions::carriedRating), makes the yes rows those of the current questions (a
// question stays answered, and a question with a carried rating counts as answered) and stamps the file.
// Comments and the profile stay as they are. Throws StoreError, leaving the file as it was, when
// any step fails; the copy then stays too.
RevisionUpdateResult updateToCurrentRevision(const QString& contentPath, const QString& path);
