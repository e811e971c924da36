#pragma once

#include <QList>
#include <QObject>
#include <QString>

// One fault found in a questionnaire source: what kind it is (tests match on that),
// the source line it concerns (0 for the questionnaire as a whole) and a Russian message.
struct ContentProblem
{
    Q_GADGET

public:
    enum class Kind {
        Syntax,             // a line the parser cannot read
        EmptyText,          // a QUID, Statement, Question or skill text left empty
        NoQuestions,        // the source holds no question
        DuplicateQuid,      // two questions share a key
        ReservedQuid,       // a key equal to an end mark
        DanglingLink,       // Next, NoJump or Previous names no question and no end mark
        NextWalk,           // the Next chain from question 1 loops or misses a question
        PreviousWalk,       // Previous does not lead back along the Next chain to "A_"
        NoJumpBackward,     // a no move would go back, so the questionnaire could loop
        NoSkills,           // a question without skills
        TooManySkills,      // more skills than one read returns
        FieldNumRange,      // FieldNum outside 1..80
        CategoryRange,      // Skill outside 1..9
        GroupOrder,         // skills of a question not grouped by field, then category
        CategoryLevel,      // a category that does not fit the level of its field
        FieldUncovered,     // a report field without any skill
        FieldTooFewSkills,  // a report field with fewer than three skills
        FieldTooManySkills, // a report field with more skills than one read returns
        CategoryUnused,     // a skill category that no skill uses
        QuidTooWide,        // the key does not fit its label
        StatementTooWide,   // the statement does not fit its one-line label
        QuestionTooTall,    // the question does not fit its wrapped label
        SkillTextTooWide,   // a skill text does not fit its one-line label
        DuplicateSkillText, // two skills of one field read the same
        SameTextTwoFields,  // two fields of one level hold a skill that reads the same
        ChildishWording,    // a diminutive or infant-only word
        WordFormsMixed,     // one level both folds and splits the forms of a word
        RetiredPhrase,      // a phrase the author's guide has retired («для чего угодно»)
        FunctionMisfiled,   // a text the filing rules place in another field or level
        RevisionMissing,    // a source without its "Revision:" line, or a published file whose number differs
        RevisionOrder,      // a revision number that does not follow the published revisions
        KeyMissing,         // a skill line without its key
        DuplicateKey,       // two skills of one source share a key
        RetiredKeyReused,   // a key that an earlier revision retired comes back
        KeysChanged,        // the source keeps a published revision's number but not its rows
        KeyMergeInvalid,    // a "Merged:" line that does not join a retired key to a skill of its field
    };
    Q_ENUM(Kind)

    ContentProblem() = default;
    ContentProblem(Kind problemKind, int problemLine, const QString& text, const QString& otherFile = {})
        : kind(problemKind), line(problemLine), message(text), file(otherFile)
    {
    }

    Kind kind = Kind::Syntax;
    int line = 0;
    QString message;
    QString file; // another source than the one checked (a published revision); empty for that one
};

using ContentProblems = QList<ContentProblem>;

// "source:line: message", or "source: message" for a problem of the whole questionnaire; a
// problem of another file names that file instead.
QString formatProblem(const QString& sourceName, const ContentProblem& problem);

// The enumerator's name ("DanglingLink"), for test output.
QString problemKindName(ContentProblem::Kind kind);
