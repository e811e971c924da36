#pragma once

// Assessment files damaged in the ways a file from elsewhere can be: each one is made by
// code from a good template, so no broken file is ever kept in the repository. The window
// tests open them, and the fuzzer starts from them.

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

namespace BadAssessmentFiles {

// What the program must do with the file.
enum class Outcome {
    Refused, // opening shows one error box and changes nothing, the file included
    Works,   // a whole session runs without an error box
    Errors,  // the session runs; some steps end in a clear error box
};

struct Damage
{
    QString name;
    Outcome outcome;
    // Whether a rating given to a skill of question 1 and a comment typed for field 1 can
    // come back from the file (a file without rows for them keeps neither, as designed).
    bool ratingKept = true;
    bool commentKept = true;
    // Turns the copy of the template at path into the damaged file; may add files beside it
    // (a journal) or put something else at path.
    std::function<void(const QString& path)> apply;
    // After a session on the file: what is wrong with what it holds, or empty.
    std::function<QString(const QString& path)> verify = {};
    // A file the program lets in but must say something about: words of the one warning box
    // that opening it shows. Empty: opening shows no box.
    QString openWarning = {};
};

// The damage's name as part of a file name: lower case, every other run of characters a dash.
QString fileStem(const Damage& damage);

// Every damage; the template must have the 80 Fields rows, one Yes row per question and
// one User row per skill, as the shipped one does.
QVector<Damage> all();

// Other things under the names of the files that lie beside an assessment file: a journal or
// a lock that is a named pipe, a device or a link. Made only where the system has them (none on
// Windows), and kept apart from all(), whose files are also copied and fuzzed as bytes.
QVector<Damage> specialFiles();

// A header that lies about the rows under it: a revision stamp that does not fit the rating
// rows, a stamp of no revision, another program's application id. Each is made from the shipped
// template (of the program's own revision) by statements.
struct LyingStamp
{
    QString name;
    QStringList statements;
    // True: the rows do not fit the revision the stamp names, and every reader refuses the file
    // with both counts. False: the questionnaire is unknown, and the warning says why.
    bool rowsMisfit = false;
    // Words of the refusal or of the warning.
    QString words;
};
QVector<LyingStamp> lyingStamps();

// Runs statements on a file through a connection of its own, closed before returning.
void runSql(const QString& path, const QStringList& statements);

// Leaves path as a crash in the middle of a write leaves it: the writes of a transaction begun
// after setup partly in the file, the original pages in a hot journal beside it.
void cutOffMidWrite(const QString& path, const QStringList& setup, const QStringList& writes);

// A small template of the program's shape made from nothing: questions "1".."questions",
// skillsPerQuestion skills each, the 80 fields. Used where the shipped one is not at hand.
void writeSmallTemplate(const QString& path, int questions = 3, int skillsPerQuestion = 4);

} // namespace BadAssessmentFiles
