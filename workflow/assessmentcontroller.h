#pragma once

#include "assessmentrecord.h"
#include "ratinghistory.h"
#include "reassessment.h"
#include "sessiontypes.h"
#include "skillsearch.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <optional>

class AssessmentFileLock;
class AssessmentSession;
class AssessorMessages;
class CommentAutosave;

// The assessment as the assessor works on it, below every widget: the one thing a window (or
// any other view of the same assessment) talks to. It opens and creates files, asking through
// the messages what only the assessor can decide, stores the profile, the yes answers, ratings
// and comments, moves through the questionnaire and writes the report; it signals what changed
// and the views show it.
//
// Comments typed and not yet stored are drafts held here the moment they change; every command
// that needs the stored comments stores the drafts first, so no caller can forget. Showing never
// writes: a question answered yes earlier, a rebuilt view, an opened file and a document only
// read. A file opened read-only can be walked and reported on; only edits are refused.
//
// Commands throw UserError with the sentence the assessor reads; the edits that come straight
// from a control (a rating, a comment box left, the autosave) say a failure through the
// messages themselves, since no command is there to catch it.
class AssessmentController : public QObject
{
    Q_OBJECT

public:
    enum class Move { Next, No, Previous };

    AssessmentController(const QString& contentPath, const QString& templatePath,
                         const QString& shortDateFormat, AssessorMessages& messages,
                         QObject* parent = nullptr);
    ~AssessmentController() override;

    QString contentPath() const;
    QString templatePath() const;
    QString shortDateFormat() const;

    // ---- files ------------------------------------------------------------------------------

    bool isFileOpen() const;
    bool isReadOnly() const;
    QString filePath() const;
    // The open file was made from the template just now (its profile is to be filled in).
    bool isNewFile() const;
    // How long a statement waits for a lock another program holds on the assessment file.
    void setBusyTimeoutMs(int ms);
    // How long a save the assessor waits for (the save command, the autosave while typing) waits
    // for such a lock: short, so that the window answers at once with who holds the file.
    static constexpr int InteractiveBusyTimeoutMs = 250;
    // Why the questionnaire database cannot serve, in a sentence; empty when it can.
    QString questionnaireProblem() const;

    // Makes a new assessment file at path from the template (never over an existing file) and
    // opens it; the drafts of the file in use are stored first. Throws UserError.
    void createFile(const QString& path);
    // Opens an existing file: the drafts of the file in use are stored first, a file held by
    // another window or of an older questionnaire asks the assessor, a file that cannot serve is
    // refused with the reason told. Returns the warnings to show once the file's profile is on
    // screen, or nothing when the file was not opened (told or declined).
    std::optional<QStringList> openFile(const QString& path);
    // Stores the drafts and closes the file. Throws UserError when a draft cannot be stored;
    // the file then stays open.
    void closeFile(const QString& whatStops = {});
    // All five names given (blanks count as given; dates always are).
    static bool profileComplete(const ProfileRecord& profile);
    // The stored profile; nothing when the file has none.
    std::optional<ProfileRecord> storedProfile() const;
    // Stores the profile (a read-only file takes the profile it holds); startQuestionnaire()
    // follows once the question screen is shown.
    void saveProfile(const ProfileRecord& profile);

    // ---- the questionnaire --------------------------------------------------------------------

    // Question 1, the buttons reset, and its view when it was answered yes. Behind a profile
    // not stored yet (withView false) the question shows without its view.
    void startQuestionnaire(bool withView = true);
    QuestionOnScreen question() const { return m_question; }
    QuestionButtons buttons() const;
    // The last next or no move met the questionnaire's end.
    bool atEnd() const;
    // Stores the drafts (the move does not happen when they cannot be stored), then moves.
    void move(Move move);
    // The assessor's yes to the question on screen: stored, and its view shown.
    void answerYes();
    // Whether the question on screen was answered yes (its view shows).
    bool isAnsweredYes() const { return m_answeredYes; }

    // ---- the rating view ----------------------------------------------------------------------

    // The view of the question on screen when it was answered yes, each field with its draft
    // where the assessor typed one; empty otherwise.
    QVector<ViewField> ratingView() const { return m_view; }
    // Stores a rating picked in the view (an index 0..2; anything else is no rating). Told when
    // refused, and ratingShown() then gives what the file holds.
    void setRating(int rowId, int index);
    // What a skill's control shows: the stored rating 0..2, -1 for one never set or unreadable.
    int shownRating(int rowId) const;
    // How many of the skills asked (those of the questions answered yes) are rated, of how many.
    RatedCount ratedCount() const { return m_ratedCount; }
    // The comment box of a field now holds text: held as the field's draft until stored.
    void editComment(int fieldNum, const QString& text);
    // A comment box was left: its draft is stored soon.
    void commentBoxLeft();
    // The draft of a field, or the stored comment when it has none.
    QString commentOf(int fieldNum) const;
    bool hasDrafts() const { return !m_drafts.isEmpty(); }
    // Stores every draft; a stored draft is no draft any more. Throws UserError, naming the
    // field and saying that the text stays on screen; whatStops (a sentence and a blank) says
    // what did not happen because of it.
    void storeDrafts(const QString& whatStops = {});
    // The save command: the drafts stored at once, waiting only a moment for a file another
    // program holds. Throws UserError saying who holds the file; the drafts stay, and the
    // autosave does not say the same again. False when the failure was said already (the file
    // was replaced, and the assessor was asked what to do).
    bool saveNow();
    // Tells when typed drafts are due to be stored; tests shorten its delays.
    CommentAutosave& autosave() { return *m_autosave; }

    // ---- ratings carried from the assessment before --------------------------------------------

    // The carried ratings of the open file the assessor has not looked at yet: how many, and the
    // date of the assessment they came from.
    CarriedSummary carriedSummary() const;
    bool isCarried(int rowId) const;
    // The assessor looked at the carried rating of a skill and keeps it: its mark goes. Told
    // when refused (a file opened read-only), and the mark then stays. Setting a rating takes its
    // mark off as well.
    void confirmCarried(int rowId);
    // Every carried rating of a field of the view on screen is kept at once.
    void confirmCarriedOfField(int fieldNum);
    // ---- commands over the ratings --------------------------------------------------------------

    // What a rating command did: the sentence for the status line, and the skill to bring into
    // sight (0: none).
    struct CommandResult
    {
        QString message;
        int rowId = 0;
    };
    // Rates «Не используется» every skill of field fieldNum in the view that was never rated,
    // and leaves every rated one as it is: one transaction, one step of the history. Throws
    // UserError (nothing is stored then).
    CommandResult rateRestOfField(int fieldNum);

    // The rating history of the open file: each rating picked, and each command that rated
    // several skills, is one step. Undo and redo store what they put back at once, as any
    // rating change; a step of another question shows that question first (its drafts stored,
    // as a move stores them). Moving between questions keeps the history; it ends when the
    // file is closed or another file is opened or created. Both throw UserError, and the step
    // then stays where it was.
    bool canUndo() const { return m_history.canUndo(); }
    bool canRedo() const { return m_history.canRedo(); }
    CommandResult undo();
    CommandResult redo();

    // A skill found by the find line.
    struct FoundSkill
    {
        // Nothing matched (or nothing was typed): only the message says something.
        bool found = false;
        QString quid;
        int rowId = 0;
        // Its question was answered yes: its view shows and the skill can be focused.
        bool answeredYes = false;
        QString message;
    };
    // The next skill of the whole questionnaire whose text holds the words of query: after the
    // last one found while its question is on screen and the query is the same, otherwise from
    // the first skill of the question on screen, going round to the start after the last. Its
    // question is shown (drafts stored first). Throws UserError.
    FoundSkill findSkill(const QString& query);

    // ---- report and documents -----------------------------------------------------------------

    // The report command: drafts stored, field values computed from the ratings (and stored in a
    // writable file), the image written to imagePath.
    ReportResult writeReport(const QString& imagePath);
    // The open assessment as plain values, the drafts stored first.
    AssessmentRecord record(const QString& whatStops = {});
    // Another assessment file read as plain values, read-only. Throws UserError.
    AssessmentRecord readOtherAssessment(const QString& path) const;

signals:
    // A file was opened or closed, or its access changed.
    void fileStateChanged();
    // The question on screen, its place or the buttons changed.
    void questionShown();
    // The rating view is to be built again from ratingView().
    void viewReset();
    // What the skill's control must show again: after a refused rating, an undo or redo, a
    // command over several skills.
    void ratingShown(int rowId, int index);
    // What can be undone or done again changed.
    void historyChanged();
    void ratedCountChanged();
    // A carried rating was set or confirmed, or another file came: the marks and their count
    // are to be shown again.
    void carriedChanged();
    // A change went into the open file.
    void changeStored();
    // One line of the trace.
    void trace(const QString& line);
    // Another record was moved to the open file's name, and the assessor chose to open that
    // file: the window opens it as «Открыть» does, once the event under way is over.
    void reopenRequested(const QString& path);

private:
    // claim: this window's mark on path, taken before it asked anything, to become the open
    // file's mark.
    void switchTo(const QString& path, bool created, AssessmentFileLock* claim = nullptr);
    // Asks to bring a file of an earlier questionnaire revision up to date and does so on yes;
    // gives what the assessor must be told, empty when nothing. writeProblem: why the file
    // cannot be written where it lies (nothing is asked then), empty when it can.
    QString settleQuestionnaireRevision(const QString& path, const QString& writeProblem);
    bool opensReadOnlyAnyway(const QString& path) const;
    // The view of the question on screen from the file; nothing is written.
    void showCurrentQuestion(bool withView = true);
    void showDrafts();
    void leaveView();
    void countRated();
    void autosaveDue();
    // The marks of the open file read again; nothing when it has none or cannot be read.
    void readCarried();
    // The skills of the view carry their marks.
    void markCarried();
    void confirmRows(QVector<int> rows);
    // After a refused write (refusal: what the assessor is told): when another record took the
    // open file's name, says so once with the question whether to open that file, and gives
    // true; false when the refusal is still to be said.
    bool askAboutReplacement(const QString& refusal);
    // What the assessor is told about a write that failed: who holds a busy file, where that can
    // be told.
    QString writeFailure(const std::exception& error) const;
    // Shows the question with key quid in place of the one on screen, the drafts stored first
    // (whatStops says what did not happen when they cannot be).
    void showQuestionOf(const QString& quid, const QString& whatStops);
    // The view's copy of a skill's rating follows what the file holds, and its control shows it.
    void showHeld(int rowId, const std::optional<HeldRating>& held);
    // Undo (toBefore) or redo of a step.
    void applyStep(const RatingStep& step, bool toBefore, const QString& whatStops);
    // The skill's text as a message names it, shortened.
    QString skillNamed(int rowId) const;
    void endHistory();

    std::unique_ptr<AssessmentSession> m_session;
    AssessorMessages& m_messages;
    CommentAutosave* m_autosave = nullptr;
    QuestionOnScreen m_question;
    bool m_answeredYes = false;
    QVector<ViewField> m_view;
    RatedCount m_ratedCount;
    // Field number → the text typed and not yet stored.
    QHash<int, QString> m_drafts;
    // The last autosave failed and said so: said again only after one succeeded.
    bool m_autosaveFailureShown = false;
    // Rating row → the date of the assessment its carried rating came from.
    QHash<int, QDate> m_carried;
    int m_busyTimeoutMs;
    // The assessor was asked about the record that replaced the open file.
    bool m_replacementAsked = false;
    RatingHistory m_history;
    // The questionnaire's skills as the find line searches them, read at the first find.
    SkillSearch m_search;
    QString m_lastQuery;
    qsizetype m_lastFound = -1;
};
