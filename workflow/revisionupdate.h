#pragma once

#include "questionnairerevisions.h"
#include "storeerror.h"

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
    // What the window says when an older file that cannot be written where it lies (writeProblem
    // says why: a folder or a file that takes no writes) is opened read-only without asking.
    QString notWritableNotice(const QString& writeProblem) const;
    // What the window says when the assessor agreed to the update but the copy of the file as it
    // was could not be made (cause says why): nothing changed, and the file opens read-only.
    QString copyFailedNotice(const QString& cause) const;
    // "вопросник 2", "вопросник 1 (программа знает вопросник 2)" or "вопросник неизвестен".
    QString describe() const;
};

// Reads the stamp of the assessment file at path (read-only: not a byte changes) against the
// questionnaire database at contentPath. Throws StoreError when either cannot be read.
RevisionCheck checkRevision(const QString& contentPath, const QString& path);

// What bringing a file up to date did.
struct RevisionUpdateResult
{
    QString path;     // the file brought up to date
    QString copyPath; // the file as it was, beside it
    // The file was of the current revision already when it was held for the update (another
    // window updated it after the question was asked): nothing moved, no copy was made.
    bool alreadyCurrent = false;
    int fromRevision = 0; // the revision the file was made with
    int toRevision = 0;
    int movedRatings = 0; // ratings carried to their skills' rows, 0 («Не используется») included
    int retiredRatings = 0; // ratings, 0 included, of skills the current questionnaire no longer has

    // The sentence the window shows when it is done.
    QString notice() const;
};

// The update stopped before anything changed: the copy of the file as it was could not be made
// beside it. The message names the file and the copy; cause() says what went wrong, without
// advice, for a sentence of the caller's own.
class RevisionCopyError : public StoreError
{
public:
    RevisionCopyError(const QString& message, const QString& cause) : StoreError(message), m_cause(cause) {}
    QString cause() const { return m_cause; }

private:
    QString m_cause;
};

// The name the copy of an older file takes: "<name> (вопросник N).tlv" beside it, with " (2)",
// " (3)"… when that name is taken. Never an existing file.
QString revisionCopyName(const QString& path, int revision);

// Brings a file of an earlier revision up to date. The file is held exclusively (no other
// program reads or writes it meanwhile) from before its stamp is read until it is stamped anew:
// a file found current by then (another window updated it since the question) is left as it is
// and the result says alreadyCurrent. Otherwise it is copied beside itself first (written under
// a temporary name and given its own only when whole, owner-only), then in the same transaction
// every rating moves to the row its key takes in the current questionnaire (a skill new to it,
// or one never rated, is left without a value: not rated; a skill that two old skills of its field
// were merged into takes the higher of their ratings, QuestionnaireRevisions::carriedRating), the
// yes rows become those of the current questions (a question stays answered, and a question with
// a carried rating counts as answered) and the file is stamped. Comments and the profile stay as they are. A
// file whose rating rows do not fit its revision is refused before any copy. Throws StoreError, leaving the
// file as it was, when any step fails (another program holding the file past the wait included); a copy
// already made then stays. A copy that cannot be made throws RevisionCopyError.
RevisionUpdateResult updateToCurrentRevision(const QString& contentPath, const QString& path);
