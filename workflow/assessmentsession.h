#pragma once

#include "assessmentfilelock.h"
#include "assessmentrecord.h"
#include "assessmentstore.h"
#include "carriedratings.h"
#include "contentstore.h"
#include "questionnairerevisions.h"
#include "ratinghistory.h"
#include "records.h"
#include "sessiontypes.h"
#include "skillsearch.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <optional>

class PreparedReportArtwork;

// The one assessment in progress, without any widget: the questionnaire database, one
// assessment file, the question on screen and the button states the moves imply. The window
// reads its widgets, calls this and fills its widgets; the command line makes one per file.
//
// Failures leave as StoreError (database faults and refusals) or ReportImageError (the report
// image), each carrying a Russian sentence that names the file. Trace lines leave through
// trace(). The reading calls are const: they change nothing in either file.
class AssessmentSession : public QObject
{
    Q_OBJECT

public:
    using Access = AssessmentStore::Access;
    // How the open file came to be: made from the template just now (its profile is inserted)
    // or opened (its profile row is updated, or inserted when it has none).
    enum class Origin { Created, Opened };
    enum class Move { Next, No, Previous };

    // contentPath: the questionnaire database (Talvenor.db); templatePath: the empty assessment
    // that create copies (Template.dat); shortDateFormat: the locale's, for the profile dates.
    // Nothing is opened yet.
    AssessmentSession(const QString& contentPath, const QString& templatePath,
                      const QString& shortDateFormat = QStringLiteral("dd.MM.yyyy"),
                      QObject* parent = nullptr);
    ~AssessmentSession() override;

    QString contentPath() const { return m_contentPath; }
    QString templatePath() const { return m_templatePath; }
    QString shortDateFormat() const { return m_shortDateFormat; }

    // ---- files ------------------------------------------------------------------------

    // Copies the template to path, created exclusively (an existing file is never
    // overwritten), readable by its owner only and synced; false when it cannot, and then
    // nothing is left at path and reason (when given) says why.
    bool copyTemplate(const QString& path, QString* reason = nullptr) const;
    // Why path cannot serve as an assessment file opened with access, in a sentence for the
    // user; empty when it can. A check for writing of the file this session shows read-only
    // through an older revision's map ends the session's snapshot of it (the file is about to be
    // opened anew, perhaps updated), and takes it again when the file is refused. Changes nothing
    // in the file, except that a check for writing
    // first plays back a write that a crash cut off, after keeping a copy of the file and its
    // journal beside it: recoveryNotice (when given) then tells the assessor where they lie,
    // and is empty otherwise.
    QString problemWith(const QString& path, Access access = Access::ReadWrite,
                        QString* recoveryNotice = nullptr) const;
    // Copies the template to path and checks the copy. Throws StoreError: "Не удалось создать
    // новую матрицу!" and the reason on the next line when no copy could be made, or the
    // template's fault (the copy is removed again). Opens nothing.
    void createFromTemplate(const QString& path) const;
    // Connects path for reading and writing; the caller has checked it and asked about any
    // other owner. A file of another questionnaire revision than the program's (an older one
    // not brought up to date, or a newer one) is connected read-only instead: writing would
    // store ratings under the wrong skills; an older one is read in one snapshot held while it is
    // open, so that an update another window makes meanwhile waits for it (and is told the file
    // is busy) rather than being read through the old row map. A file open before is closed first. The file
    // is marked as in use by this process (a lock that cannot be written only leaves it unmarked); a claim
    // taken on path before (while the assessor was asked about it) becomes that mark. The path
    // is kept even when connecting fails, so that reconnect() names it.
    void openFile(const QString& path, Origin origin, AssessmentFileLock claim = {});
    // Checks path and connects it read-only: every change is refused, and not a byte of the
    // file changes (a file whose last write was cut off is refused, not recovered). Every read
    // until the file is closed is one snapshot: a file saved or updated meanwhile is read as it
    // was last saved, never as rows of two saves. Throws StoreError with the refusal.
    void openReadOnly(const QString& path);
    // Connects the questionnaire database without moving to any question: enough for the
    // field values, the report and the record of a file opened read-only.
    void openQuestionnaire();
    // Why the questionnaire database (and the template made for it) cannot serve, in a
    // sentence for the user; empty when it can. Connects it at the first call; a later call
    // repeats what the last connection found.
    QString questionnaireProblem() const;
    // Runs SQLite's full integrity check over the open file (slower than the check when it is
    // opened: every page and index is read). Throws StoreError naming the file and the
    // engine's findings when any. Changes nothing.
    void checkIntegrity() const;
    // Connects the open file again, so that a file removed or moved since shows at once; a file
    // read through an older revision's map has its stamp read anew.
    void reconnect();
    // Disconnects the file and removes the mark that it is in use.
    void closeFile();
    bool isFileOpen() const;
    bool isReadOnly() const { return m_access == Access::ReadOnly; }
    // The questionnaire revision of the open file against the program's; read through its
    // revision's row-to-key map when older.
    FileRevision fileRevision() const { return m_fileRevision; }
    int programRevision() const { return m_revisions.current(); }
    QString filePath() const { return m_filePath; }
    Origin origin() const { return m_origin; }
    // How long a statement waits for a lock another program holds on the assessment file.
    void setBusyTimeoutMs(int ms);
    // What tells the file now at the open file's name from the record this session holds, in
    // words, when the last write was refused because another record was moved to that name;
    // empty otherwise.
    QString replacement() const { return m_replacement; }
    // How many of the questionnaire's skills have no rating row in the open file: their
    // ratings are shown but cannot be stored.
    int skillsWithoutRatingRow() const;
    // What does not fit between the open file's rating rows and the questionnaire's skills:
    // skills without a row (their ratings cannot be stored) and rows of no skill (ratings of
    // another questionnaire), each with its count, in a sentence naming the file; empty when
    // every skill has its row and every row its skill.
    QString ratingRowsFinding() const;

    // ---- profile ----------------------------------------------------------------------

    // All five names given (blanks count as given; dates always are).
    static bool profileComplete(const ProfileRecord& profile);
    // The stored profile; nullopt when the file has no profile row. Throws StoreError when a
    // stored date cannot be read.
    std::optional<ProfileRecord> readProfile() const;
    // Inserts the profile into a created file; updates the opened file's profile row that was
    // read, or inserts it when there is none. Dates are stored as dd.MM.yyyy.
    void saveProfile(const ProfileRecord& profile);

    // ---- questionnaire ----------------------------------------------------------------

    // Connects the questionnaire database and makes question 1 (rowid 1) current with the
    // buttons reset: yes, no and next enabled, previous disabled.
    void startQuestionnaire();
    QuestionRow currentQuestion() const { return m_question; }
    QuestionButtons buttons() const { return m_buttons; }
    // Follows the current question's link. At the end mark ("C!" for next and no, "A_" for
    // previous, compared exactly) nothing moves, the move's button is disabled (next for next
    // and no) and the result is false. Otherwise the target becomes current (a link that
    // leads nowhere gives an empty question), a forward move enables previous, a move back
    // enables next, and the result is true: the caller then tears the view down.
    bool move(Move move);
    // Whether the last next or no move stopped at the end mark: the questionnaire is walked
    // through. The start and every move that moves clear it.
    bool atEnd() const { return m_atEnd; }
    // Where the current question stands in the questionnaire's order (its rows as stored) and
    // how many questions there are; the place is 0 for a question that was not found.
    QuestionPlace questionPlace() const;
    // Makes the question with key quid current, as the find line and an undo show it: previous
    // is enabled unless the question is the first, next is enabled. Throws StoreError when the
    // questionnaire has no such question; nothing changes then.
    void showQuestion(const QString& quid);
    // Every skill of the questionnaire, question by question in stored order, each question's in
    // the order its view shows them.
    QVector<SearchedSkill> questionnaireSkills() const;

    // ---- yes state and the rating view -------------------------------------------------

    // Answers the current question yes: its Yes row gets State 1; yes disabled, no enabled.
    void answerYes();
    // Whether the current question was answered yes; yes is disabled when it was, enabled when
    // not. The caller then shows the view (answerYes() and ratingView()).
    bool checkYesState();
    // The skills of the current question as the rating view shows them: one field per run of
    // equal field numbers, one block per run of equal categories among the field's skills,
    // each skill with its stored rating and each field with its stored comment. Empty when the
    // question lists no skills.
    QVector<ViewField> ratingView() const;

    // ---- ratings and comments -----------------------------------------------------------

    // The stored rating of a skill; nullopt when the file has no rating row for it.
    std::optional<int> rating(int rowId) const;
    // Whether the skill's rating was ever set: false while its row holds no value (a file made
    // from the template) and when the file has no row for it. A file made before rows were left
    // empty holds 0 in every row, and there every skill counts as rated.
    bool isRated(int rowId) const;
    // How many skills of the program's questionnaire the open file rates, of how many the
    // questionnaire lists; a file of an earlier revision is read by key (a skill its revision
    // lacks is not rated), one of a later revision rates none.
    RatedCount ratedCount() const;
    // The same over the skills asked: those of the questions answered yes. A child whose every
    // asked skill is rated counts rated == total, whatever the questions answered no list.
    RatedCount askedRatedCount() const;
    // Stores what a rating selector shows: an index 0..2 as the rating (traced). Anything else
    // (a selector showing no item) is no rating and changes nothing.
    void setRating(int rowId, int shownIndex);
    // The rating of a skill as the file holds it; nullopt when the file has no row for it.
    std::optional<HeldRating> heldRating(int rowId) const;
    // Puts ratings back as they were held, all in one transaction (traced); nothing is stored
    // when one of them cannot be.
    void restoreRatings(const QVector<RatingChange>& changes, bool toBefore);
    // Sets shownIndex (0..2) on every skill of rowIds that was never rated, in one transaction,
    // and leaves the rated ones as they are; gives the skills it set.
    QVector<int> rateUnrated(const QVector<int>& rowIds, int shownIndex);
    // A field's comment, lines separated by "\n"; empty when the field has none.
    QString fieldComment(int fieldNum) const;
    // Stores a field's comment; the file keeps its lines separated by CR LF.
    void setFieldComment(int fieldNum, const QString& comment);
    // The teardown of the view on screen: traces every panel with its value, stores every
    // panel's comment, and throws the first failure once all were tried.
    void leaveView(const QVector<LeftPanel>& panels);
    // The ratings carried over from an earlier assessment that the assessor has not looked at
    // since, by rating row; empty for a file without them.
    QVector<CarriedRatings::Mark> carriedRatings() const;
    // Takes the carried marks of rows off: the assessor set or confirmed those ratings. Gives
    // how many were taken off; refused (StoreError) on a file that takes no changes.
    int confirmCarried(const QVector<int>& rows);

    // ---- values, points, report and record ---------------------------------------------

    // The 80 field values computed from the ratings, in field order: each the highest rating
    // among the field's skills (the first 50 the questionnaire lists), 0 without any. Nothing
    // is stored.
    QVector<int> fieldValues() const;
    // The report command: the field values computed from the ratings; on a file open for
    // writing they are stored in Fields and the sheet is painted from the values as the file
    // then holds them (at most 80 rows, in row order); read-only they are only computed. The
    // sheet is saved to imagePath (under a temporary name, renamed when complete). The embedded
    // artwork is checked before anything is computed. With prepared artwork (decoded once for
    // many reports) it is painted from that instead.
    ReportResult writeReport(const QString& imagePath, const PreparedReportArtwork* prepared = nullptr);
    // The whole assessment as plain values: the profile, and the 80 fields with the values
    // fieldValues() gives, the comments and every skill that has a rating row.
    AssessmentRecord record() const;

signals:
    // One line of the trace ("ComboBoxChange: DB_rowid=17", "ResortInternalOutput: ...").
    void trace(const QString& line);
    // A change went into the open file: the profile, a yes answer, a rating, a comment that
    // differs from the one stored, or the field values of the report.
    void changeStored();

private:
    // The questionnaire database, connected at the first need when the questionnaire was
    // never started (the command line reads values and records without it).
    ContentStore& content() const;
    // Connects and checks the questionnaire, keeping why it cannot serve; throws StoreError then.
    void connectQuestionnaire() const;
    // Every write starts here: the file must be open for writing and still be in its place.
    void requireWritable();
    // A file removed, renamed or moved away keeps taking writes through the open connection on
    // some systems, and they would be lost without a word: such writes are refused, and once the
    // same record is back at the path the connection goes to it. Another record moved to the
    // path (another child's file) is refused with every write, and the connection stays.
    void requireFileInPlace();
    // What tells the file now at path from the record the connection holds, in words ("в нём
    // профиль другого ребёнка («Петров Вася»)"); empty when it is the same record (a copy put
    // back). Only reads.
    QString replacedBy(const QString& path) const;
    // Begins a read transaction on the assessment connection and takes its snapshot: every read
    // until the connection closes sees the file as one save left it.
    void holdSnapshot() const;
    // ratingRowsFinding() for a file of an earlier revision: its rows against that revision's.
    QString olderRowsFinding() const;
    int valueOfField(int fieldNum) const;
    // Reads the file's stamp and the revisions the questionnaire knows.
    void identifyRevision();
    // The file's rating of a skill of the current questionnaire: under the row its key takes in
    // the file's revision; nullopt when that revision lacks the skill.
    std::optional<int> storedRating(int rowId) const;
    // The row in the open file that holds the rating of a skill of the current questionnaire;
    // 0 when the file's revision lacks the skill or cannot be read.
    int fileRowOf(int rowId) const;
    bool readsOwnRevision() const { return m_fileRevision.kind == FileRevision::Kind::Older; }
    // The skills of the file's own (older) revision, by field: at most a read's worth each.
    QVector<RevisionSkill> ownRevisionSkillsOfField(int fieldNum) const;

    QString m_contentPath;
    QString m_templatePath;
    QString m_shortDateFormat;
    QString m_filePath;
    Access m_access = Access::ReadWrite;
    Origin m_origin = Origin::Created;
    // Which file the connection holds (device and inode); empty where it cannot be told.
    QByteArray m_fileIdentity;
    // Set by the last write refused because another record took the file's name.
    QString m_replacement;
    QuestionRow m_question;
    QuestionButtons m_buttons;
    bool m_atEnd = false;
    // Reads keep their last result in the stores' statements: reading changes no file.
    mutable ContentStore m_content;
    mutable bool m_contentTried = false;
    mutable QString m_contentProblem;
    mutable AssessmentStore m_assessment;
    AssessmentFileLock m_lock;
    QuestionnaireRevisions m_revisions;
    FileRevision m_fileRevision;
};
