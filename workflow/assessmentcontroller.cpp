#include "assessmentcontroller.h"

#include "assessmentfilelock.h"
#include "assessmentsession.h"
#include "assessormessages.h"
#include "commentautosave.h"
#include "errormessage.h"
#include "recordreader.h"
#include "revisionupdate.h"
#include "storeerror.h"

#include <QDir>
#include <QLocale>

namespace {

const QString Attention = QStringLiteral("Внимание");

// Says that the file state changed once a switch or a close is over, also when it failed
// half-way: the window must never show one file while another is connected.
struct FileStateSignal
{
    AssessmentController* controller;
    ~FileStateSignal() { emit controller->fileStateChanged(); }
};

} // namespace

AssessmentController::AssessmentController(const QString& contentPath, const QString& templatePath,
                                           const QString& shortDateFormat, AssessorMessages& messages,
                                           QObject* parent)
    : QObject(parent),
      m_session(std::make_unique<AssessmentSession>(contentPath, templatePath, shortDateFormat)),
      m_messages(messages)
{
    setObjectName(QStringLiteral("controller"));
    connect(m_session.get(), &AssessmentSession::trace, this, &AssessmentController::trace);
    connect(m_session.get(), &AssessmentSession::changeStored, this, &AssessmentController::changeStored);
    m_autosave = new CommentAutosave(this);
    m_autosave->setObjectName(QStringLiteral("commentAutosave"));
    connect(m_autosave, &CommentAutosave::due, this, &AssessmentController::autosaveDue);
}

AssessmentController::~AssessmentController() = default;

QString AssessmentController::contentPath() const
{
    return m_session->contentPath();
}

QString AssessmentController::templatePath() const
{
    return m_session->templatePath();
}

QString AssessmentController::shortDateFormat() const
{
    return m_session->shortDateFormat();
}

// ---- files ----------------------------------------------------------------------------------

bool AssessmentController::isFileOpen() const
{
    return m_session->isFileOpen();
}

bool AssessmentController::isReadOnly() const
{
    return m_session->isReadOnly();
}

QString AssessmentController::filePath() const
{
    return m_session->isFileOpen() ? m_session->filePath() : QString();
}

bool AssessmentController::isNewFile() const
{
    return m_session->origin() == AssessmentSession::Origin::Created;
}

void AssessmentController::setBusyTimeoutMs(int ms)
{
    m_session->setBusyTimeoutMs(ms);
}

QString AssessmentController::questionnaireProblem() const
{
    return m_session->questionnaireProblem();
}

void AssessmentController::createFile(const QString& path)
{
    // The comments typed for the file in use go into it before anything else happens.
    storeDrafts(QStringLiteral("Новая матрица не создана. "));
    m_session->createFromTemplate(path);
    switchTo(path, true);
}

QString AssessmentController::settleQuestionnaireRevision(const QString& path)
{
    const RevisionCheck check = checkRevision(m_session->contentPath(), path);
    if (check.isNewer())
        return check.newerRefusal();
    if (check.isUnknown())
        return check.unknownWarning();
    if (!check.isOlder())
        return {};
    if (!m_messages.AskToProceed(check.updateQuestion(), Attention, QStringLiteral("Обновить")))
        return check.readOnlyNotice();
    return updateToCurrentRevision(m_session->contentPath(), path).notice();
}

std::optional<QStringList> AssessmentController::openFile(const QString& path)
{
    storeDrafts(QStringLiteral("Другой файл не открыт. "));
    // A questionnaire that cannot serve would read and write ratings by the wrong skills.
    if (const QString problem = m_session->questionnaireProblem(); !problem.isEmpty()) {
        m_messages.ShowError(problem);
        return std::nullopt;
    }
    // Two windows writing one file would overwrite each other's work.
    if (const std::optional<AssessmentFileLock::Owner> owner = AssessmentFileLock::otherOwnerOf(path)) {
        const QString question =
            QStringLiteral("Файл «%1» уже открыт в другом окне программы: его открыл пользователь %2 %3. "
                           "Если открыть файл и здесь, оценки и комментарии двух окон будут записываться "
                           "поверх друг друга. Открыть файл всё равно?")
                .arg(QDir::toNativeSeparators(path), owner->describe(),
                     QLocale(QLocale::Russian)
                         .toString(owner->since.toLocalTime(), QStringLiteral("dd.MM.yyyy в HH:mm")));
        if (!m_messages.AskToProceed(question, Attention, QStringLiteral("Открыть")))
            return std::nullopt;
    }
    // A file that is not an assessment file is refused before anything switches.
    QString recoveryNotice;
    const QString problem =
        m_session->problemWith(path, AssessmentSession::Access::ReadWrite, &recoveryNotice);
    if (!problem.isEmpty()) {
        m_messages.ShowError(problem + QStringLiteral(" Выберите другой файл."));
        return std::nullopt;
    }
    // A file made with another questionnaire revision is brought up to date first, when the
    // assessor agrees; otherwise it opens read-only.
    const QString revisionNotice = settleQuestionnaireRevision(path);
    switchTo(path, false);
    QStringList warnings;
    if (!recoveryNotice.isEmpty())
        warnings << recoveryNotice;
    if (!revisionNotice.isEmpty())
        warnings << revisionNotice;
    if (const QString finding = m_session->ratingRowsFinding(); !finding.isEmpty())
        warnings << finding + QStringLiteral(
                                  " Оценки навыков без строки видны, но не сохраняются, а лишние строки не "
                                  "входят ни в отчет, ни в экспорт; создайте новую матрицу для этой "
                                  "версии вопросника.");
    return warnings;
}

// The file in use is closed before the next one is connected; nothing of its view may act on
// the new file.
void AssessmentController::switchTo(const QString& path, bool created)
{
    const FileStateSignal fileState{this};
    m_autosave->cancel();
    m_drafts.clear();
    m_view.clear();
    m_answeredYes = false;
    m_session->closeFile();
    emit viewReset();
    m_session->openFile(path,
                        created ? AssessmentSession::Origin::Created : AssessmentSession::Origin::Opened);
}

void AssessmentController::closeFile(const QString& whatStops)
{
    storeDrafts(whatStops);
    const FileStateSignal fileState{this};
    m_autosave->cancel();
    m_view.clear();
    m_answeredYes = false;
    m_session->closeFile();
    emit viewReset();
}

bool AssessmentController::profileComplete(const ProfileRecord& profile)
{
    return AssessmentSession::profileComplete(profile);
}

std::optional<ProfileRecord> AssessmentController::storedProfile() const
{
    return m_session->readProfile();
}

void AssessmentController::saveProfile(const ProfileRecord& profile)
{
    m_session->saveProfile(profile);
    // The question screen follows as a teardown of no view would: the design's trace.
    emit trace(QStringLiteral("ClearSkillsAway: lenArr=0"));
}

// ---- the questionnaire ----------------------------------------------------------------------

void AssessmentController::startQuestionnaire(bool withView)
{
    m_view.clear();
    m_answeredYes = false;
    m_question = QuestionOnScreen();
    try {
        m_session->startQuestionnaire();
    } catch (...) {
        emit questionShown();
        emit viewReset();
        throw;
    }
    showCurrentQuestion(withView);
}

QuestionButtons AssessmentController::buttons() const
{
    return m_session->buttons();
}

bool AssessmentController::atEnd() const
{
    return m_session->atEnd();
}

// Reads the question on screen, whether it was answered yes and its view; writes nothing.
void AssessmentController::showCurrentQuestion(bool withView)
{
    const QuestionRow row = m_session->currentQuestion();
    m_question = QuestionOnScreen{row.QUID, row.Statement, row.Question, 0, 0};
    // Only a help to the eye: a questionnaire that cannot be read says so through the move.
    try {
        const QuestionPlace place = m_session->questionPlace();
        m_question.number = place.number;
        m_question.count = place.count;
    } catch (const StoreError&) {
    }
    m_view.clear();
    m_answeredYes = false;
    try {
        if (m_session->isFileOpen() && withView) {
            m_answeredYes = m_session->checkYesState();
            if (m_answeredYes)
                m_view = m_session->ratingView();
        }
        countRated();
    } catch (...) {
        emit questionShown();
        emit viewReset();
        throw;
    }
    showDrafts();
    emit questionShown();
    emit viewReset();
}

// A field the assessor typed into shows the draft, not the stored comment.
void AssessmentController::showDrafts()
{
    for (ViewField& field : m_view) {
        if (const auto draft = m_drafts.constFind(field.num); draft != m_drafts.cend())
            field.comment = *draft;
    }
}

// The design's teardown trace of the view being left; its comments are stored already.
void AssessmentController::leaveView()
{
    QVector<LeftPanel> panels;
    for (const ViewField& field : std::as_const(m_view)) {
        LeftPanel panel;
        panel.num = field.num;
        for (const ViewBlock& block : field.blocks)
            for (const ViewSkill& skill : block.skills)
                panel.shownRatings.append(skill.unrated || !skill.rating ? -1 : *skill.rating);
        panels.append(panel);
    }
    m_session->leaveView(panels);
    m_view.clear();
}

void AssessmentController::move(Move move)
{
    // The comments typed on this question are stored before it is left: when they cannot be,
    // the move does not happen and they stay on screen for another try.
    storeDrafts(QStringLiteral("Переход к другому вопросу не выполнен. "));
    const bool moved = m_session->move(move == Move::Next ? AssessmentSession::Move::Next
                                       : move == Move::No ? AssessmentSession::Move::No
                                                          : AssessmentSession::Move::Previous);
    if (!moved) {
        emit questionShown();
        return;
    }
    leaveView();
    showCurrentQuestion();
}

void AssessmentController::answerYes()
{
    m_session->answerYes();
    m_answeredYes = true;
    m_view = m_session->ratingView();
    showDrafts();
    emit questionShown();
    emit viewReset();
}

// ---- the rating view ------------------------------------------------------------------------

void AssessmentController::countRated()
{
    // Only a help to the eye: a file that cannot be read says so when it is written or read.
    RatedCount count;
    try {
        if (m_session->isFileOpen())
            count = m_session->ratedCount();
    } catch (const StoreError&) {
    }
    m_ratedCount = count;
    emit ratedCountChanged();
}

int AssessmentController::shownRating(int rowId) const
{
    try {
        const std::optional<int> value = m_session->rating(rowId);
        if (value && *value >= 0 && *value <= 2 && m_session->isRated(rowId))
            return *value;
    } catch (const StoreError&) {
    }
    return -1;
}

void AssessmentController::setRating(int rowId, int index)
{
    // A control that shows no item says nothing about the skill.
    if (index < 0 || index > 2)
        return;
    try {
        m_session->setRating(rowId, index);
    } catch (const std::exception& error) {
        m_messages.ShowError(ErrorMessage::of(error));
        emit ratingShown(rowId, shownRating(rowId));
        return;
    } catch (...) {
        m_messages.ShowError(ErrorMessage::unknown());
        emit ratingShown(rowId, shownRating(rowId));
        return;
    }
    bool counted = false;
    for (ViewField& field : m_view)
        for (ViewBlock& block : field.blocks)
            for (ViewSkill& skill : block.skills) {
                if (skill.rowId != rowId)
                    continue;
                if (skill.unrated && !counted) {
                    ++m_ratedCount.rated;
                    counted = true;
                }
                skill.rating = index;
                skill.unrated = false;
            }
    if (counted)
        emit ratedCountChanged();
}

void AssessmentController::editComment(int fieldNum, const QString& text)
{
    // A file that takes no changes holds no draft: said at once, not at the next command.
    if (m_session->isReadOnly()) {
        try {
            m_session->setFieldComment(fieldNum, text);
        } catch (const std::exception& error) {
            m_messages.ShowError(ErrorMessage::of(error));
        }
        return;
    }
    for (ViewField& field : m_view)
        if (field.num == fieldNum)
            field.comment = text;
    // A text back to what the file holds is no draft: nothing to store.
    QString stored;
    bool readable = true;
    try {
        stored = m_session->fieldComment(fieldNum);
    } catch (const StoreError&) {
        readable = false;
    }
    if (readable && stored == text)
        m_drafts.remove(fieldNum);
    else
        m_drafts.insert(fieldNum, text);
    if (!m_drafts.isEmpty())
        m_autosave->typed();
}

void AssessmentController::commentBoxLeft()
{
    if (!m_drafts.isEmpty())
        m_autosave->boxLeft();
}

QString AssessmentController::commentOf(int fieldNum) const
{
    if (const auto draft = m_drafts.constFind(fieldNum); draft != m_drafts.cend())
        return *draft;
    return m_session->fieldComment(fieldNum);
}

void AssessmentController::storeDrafts(const QString& whatStops)
{
    if (m_drafts.isEmpty())
        return;
    QList<int> fields = m_drafts.keys();
    std::sort(fields.begin(), fields.end());
    for (int field : std::as_const(fields)) {
        const QString text = m_drafts.value(field);
        try {
            m_session->setFieldComment(field, text);
        } catch (const std::exception& error) {
            throw UserError(
                QStringLiteral("Комментарий к полю %1 не сохранен. %2Текст комментария остался на "
                               "экране: когда причина будет устранена, повторите, и он будет "
                               "сохранен. %3")
                    .arg(QString::number(field), whatStops, ErrorMessage::of(error)));
        }
        m_drafts.remove(field);
    }
    m_autosave->cancel();
}

void AssessmentController::autosaveDue()
{
    // Behind a message box the assessor cannot see what happens: try again once it is gone.
    if (m_messages.IsWaitingForAnswer()) {
        m_autosave->retryLater();
        return;
    }
    try {
        storeDrafts();
        m_autosaveFailureShown = false;
    } catch (const std::exception& error) {
        // Said once: a box every second while the disk stays full would stop the typing.
        if (!m_autosaveFailureShown) {
            m_autosaveFailureShown = true;
            m_messages.ShowError(ErrorMessage::of(error));
        }
    }
}

// ---- report and documents -------------------------------------------------------------------

ReportResult AssessmentController::writeReport(const QString& imagePath)
{
    emit trace(QStringLiteral("btnReport.Click"));
    // The report shows what the file holds: the comments typed go in first, and the command stops
    // when they cannot.
    storeDrafts(QStringLiteral("Отчет не составлен. "));
    emit trace(QStringLiteral("InitArrFields..."));
    return m_session->writeReport(imagePath);
}

AssessmentRecord AssessmentController::record(const QString& whatStops)
{
    storeDrafts(whatStops);
    return m_session->record();
}

AssessmentRecord AssessmentController::readOtherAssessment(const QString& path) const
{
    return readAssessmentRecord(m_session->contentPath(), path, m_session->shortDateFormat());
}
