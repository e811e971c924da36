#include "assessmentcontroller.h"

#include "assessmentfilelock.h"
#include "assessmentsession.h"
#include "assessormessages.h"
#include "commentautosave.h"
#include "dbconnection.h"
#include "errormessage.h"
#include "fileidentity.h"
#include "heldfile.h"
#include "ratingnames.h"
#include "recordreader.h"
#include "reportfields.h"
#include "revisionupdate.h"
#include "storeerror.h"

#include <QDir>
#include <QLocale>

namespace {

const QString Attention = QStringLiteral("Внимание");

// How long a skill's text may be where a message names it.
constexpr int SkillTextInMessage = 60;

// A field as the assessor knows it from the report: its code ("A1"), or its number.
QString fieldCode(int fieldNum)
{
    const QString code = cellText(fieldNum).code;
    return code.isEmpty() ? QString::number(fieldNum) : code;
}

// "навыку" after 1, 21, 31…, "навыкам" after any other number.
QString skillsDative(qsizetype count)
{
    return count % 10 == 1 && count % 100 != 11 ? QStringLiteral("навыку") : QStringLiteral("навыкам");
}

// "навыка" after 1, 21, 31…, "навыков" after any other number (after «для»).
QString skillsGenitive(qsizetype count)
{
    return count % 10 == 1 && count % 100 != 11 ? QStringLiteral("навыка") : QStringLiteral("навыков");
}

QString heldName(const HeldRating& held)
{
    if (!held.rated)
        return QStringLiteral("не оценено");
    const QString name = RatingNames::of(held.value);
    return name.isEmpty() ? QString::number(held.value) : name;
}

// Says that the file state changed once a switch or a close is over, also when it failed
// half-way: the window must never show one file while another is connected.
struct FileStateSignal
{
    AssessmentController* controller;
    ~FileStateSignal() { emit controller->fileStateChanged(); }
};

// A save the assessor waits for waits only a moment for another program's lock, and the usual
// wait comes back after it.
class ShortBusyWait
{
public:
    ShortBusyWait(AssessmentSession& session, int usualMs) : m_session(session), m_usualMs(usualMs)
    {
        m_session.setBusyTimeoutMs(AssessmentController::InteractiveBusyTimeoutMs);
    }
    ~ShortBusyWait() { m_session.setBusyTimeoutMs(m_usualMs); }
    ShortBusyWait(const ShortBusyWait&) = delete;
    ShortBusyWait& operator=(const ShortBusyWait&) = delete;

private:
    AssessmentSession& m_session;
    int m_usualMs;
};

} // namespace

AssessmentController::AssessmentController(const QString& contentPath, const QString& templatePath,
                                           const QString& shortDateFormat, AssessorMessages& messages,
                                           QObject* parent)
    : QObject(parent),
      m_session(std::make_unique<AssessmentSession>(contentPath, templatePath, shortDateFormat)),
      m_messages(messages), m_busyTimeoutMs(DbConnection::DefaultBusyTimeoutMs)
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
    m_busyTimeoutMs = ms;
    m_session->setBusyTimeoutMs(ms);
}

bool AssessmentController::saveNow()
{
    if (!m_session->isFileOpen())
        return true;
    const ShortBusyWait wait(*m_session, m_busyTimeoutMs);
    try {
        storeDrafts();
        m_autosaveFailureShown = false;
        return true;
    } catch (const std::exception& error) {
        // This failure is being said now: the autosave due after the box keeps quiet about it.
        m_autosaveFailureShown = true;
        if (askAboutReplacement(ErrorMessage::of(error)))
            return false;
        throw;
    }
}

QString AssessmentController::writeFailure(const std::exception& error) const
{
    // Another program holding the file: who it is, where that can be told.
    const auto* store = dynamic_cast<const StoreError*>(&error);
    return store && store->kind() == StoreError::Kind::Busy ? HeldFile::busySentence(m_session->filePath())
                                                            : ErrorMessage::of(error);
}

bool AssessmentController::askAboutReplacement(const QString& refusal)
{
    if (m_session->replacement().isEmpty() || m_replacementAsked)
        return false;
    m_replacementAsked = true;
    QString question = refusal + QStringLiteral("\n\nОткрыть файл, который теперь лежит под этим именем? "
                                                "Окно покажет его профиль.");
    if (!m_drafts.isEmpty()) {
        QStringList fields;
        QList<int> numbers = m_drafts.keys();
        std::sort(numbers.begin(), numbers.end());
        for (int field : std::as_const(numbers))
            fields << QString::number(field);
        question +=
            QStringLiteral(" Набранные и не сохраненные комментарии (поля %1) в него не перейдут: если "
                           "они нужны, нажмите «Отмена» и скопируйте их.")
                .arg(fields.join(QStringLiteral(", ")));
    }
    question += QStringLiteral(" Если не открывать, окно останется на прежней записи и ничего не будет "
                               "записывать в файл.");
    if (m_messages.AskToProceed(question, Attention, QStringLiteral("Открыть"))) {
        // The assessor was told what the drafts are and chose: they belong to the record that is gone.
        m_autosave->cancel();
        m_drafts.clear();
        emit reopenRequested(m_session->filePath());
    }
    return true;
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

QString AssessmentController::settleQuestionnaireRevision(const QString& path, const QString& writeProblem)
{
    const RevisionCheck check = checkRevision(m_session->contentPath(), path);
    if (check.isNewer())
        return check.newerRefusal();
    if (check.isUnknown())
        return check.unknownWarning();
    if (!check.isOlder())
        return {};
    // Where nothing can be written, neither can the update: nothing to ask.
    if (!writeProblem.isEmpty())
        return check.notWritableNotice(writeProblem);
    if (!m_messages.AskToProceed(check.updateQuestion(), Attention, QStringLiteral("Обновить")))
        return check.readOnlyNotice();
    try {
        return updateToCurrentRevision(m_session->contentPath(), path).notice();
    } catch (const RevisionCopyError& error) {
        // Nothing changed: the file is shown as it is, and the assessor told why it was not updated.
        return check.copyFailedNotice(error.cause());
    }
}

// An older file that cannot be written where it lies still opens, read-only, as one the
// assessor chose not to update; whether path is such a file.
bool AssessmentController::opensReadOnlyAnyway(const QString& path) const
{
    if (!m_session->problemWith(path, AssessmentSession::Access::ReadOnly).isEmpty())
        return false;
    try {
        return checkRevision(m_session->contentPath(), path).isOlder();
    } catch (const StoreError&) {
        return false;
    }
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
    if (!problem.isEmpty() && !opensReadOnlyAnyway(path)) {
        m_messages.ShowError(problem + QStringLiteral(" Выберите другой файл."));
        return std::nullopt;
    }
    // The file is marked as this window's before anything is asked about it: another window
    // opening it meanwhile is told, and does not ask about the same update.
    // A file this window has open for writing carries its mark already.
    const bool markedHere =
        m_session->isFileOpen() && !m_session->isReadOnly() && Files::sameFile(m_session->filePath(), path);
    AssessmentFileLock claim;
    if (problem.isEmpty() && !markedHere)
        claim.acquire(path);
    // A file made with another questionnaire revision is brought up to date first, when the
    // assessor agrees; otherwise it opens read-only.
    const QString revisionNotice = settleQuestionnaireRevision(path, problem);
    switchTo(path, false, &claim);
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
void AssessmentController::switchTo(const QString& path, bool created, AssessmentFileLock* claim)
{
    const FileStateSignal fileState{this};
    m_autosave->cancel();
    m_replacementAsked = false;
    endHistory();
    m_drafts.clear();
    m_view.clear();
    m_answeredYes = false;
    m_session->closeFile();
    emit viewReset();
    m_carried.clear();
    m_session->openFile(path,
                        created ? AssessmentSession::Origin::Created : AssessmentSession::Origin::Opened,
                        claim ? std::move(*claim) : AssessmentFileLock());
    readCarried();
}

void AssessmentController::closeFile(const QString& whatStops)
{
    storeDrafts(whatStops);
    const FileStateSignal fileState{this};
    m_autosave->cancel();
    endHistory();
    m_view.clear();
    m_answeredYes = false;
    m_session->closeFile();
    m_carried.clear();
    emit viewReset();
    emit carriedChanged();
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
    markCarried();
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
    markCarried();
    // The question's skills are asked from now on.
    countRated();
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
            count = m_session->askedRatedCount();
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
    // What the file held before is what an undo puts back; unreadable, the change is stored
    // but cannot be undone.
    std::optional<HeldRating> before;
    try {
        before = m_session->heldRating(rowId);
    } catch (const StoreError&) {
    }
    try {
        // Picked by the assessor, who waits for it: a file another program holds is said at once.
        const ShortBusyWait wait(*m_session, m_busyTimeoutMs);
        m_session->setRating(rowId, index);
    } catch (const std::exception& error) {
        if (!askAboutReplacement(writeFailure(error)))
            m_messages.ShowError(writeFailure(error));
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
    // A rating set is a rating looked at.
    if (m_carried.contains(rowId))
        confirmRows({rowId});
    if (before) {
        const HeldRating after{index, true};
        m_history.record({m_question.QUID,
                          QStringLiteral("оценка «%1» навыка «%2»").arg(heldName(after), skillNamed(rowId)),
                          {{rowId, *before, after}}});
        emit historyChanged();
    }
}

// ---- commands over the ratings --------------------------------------------------------------

QString AssessmentController::skillNamed(int rowId) const
{
    for (const ViewField& field : m_view)
        for (const ViewBlock& block : field.blocks)
            for (const ViewSkill& skill : block.skills)
                if (skill.rowId == rowId) {
                    const QString text = skill.text.simplified();
                    return text.size() > SkillTextInMessage
                               ? text.left(SkillTextInMessage - 1).trimmed() + QStringLiteral("…")
                               : text;
                }
    return QString::number(rowId);
}

void AssessmentController::showHeld(int rowId, const std::optional<HeldRating>& held)
{
    const int shown = held && held->rated && held->value >= 0 && held->value <= 2 ? held->value : -1;
    for (ViewField& field : m_view)
        for (ViewBlock& block : field.blocks)
            for (ViewSkill& skill : block.skills) {
                if (skill.rowId != rowId || !skill.rating)
                    continue;
                skill.rating = held ? held->value : 0;
                skill.unrated = !held || !held->rated;
            }
    emit ratingShown(rowId, shown);
}

void AssessmentController::endHistory()
{
    m_history.clear();
    m_lastFound = -1;
    m_lastQuery.clear();
    emit historyChanged();
}

void AssessmentController::showQuestionOf(const QString& quid, const QString& whatStops)
{
    storeDrafts(whatStops);
    m_session->showQuestion(quid);
    leaveView();
    showCurrentQuestion();
}

AssessmentController::CommandResult AssessmentController::rateRestOfField(int fieldNum)
{
    QVector<int> rowIds;
    bool shown = false;
    for (const ViewField& field : std::as_const(m_view)) {
        if (field.num != fieldNum)
            continue;
        shown = true;
        for (const ViewBlock& block : field.blocks)
            for (const ViewSkill& skill : block.skills)
                if (skill.rating && !rowIds.contains(skill.rowId))
                    rowIds.append(skill.rowId);
    }
    if (!shown)
        throw UserError(QStringLiteral("Поставьте курсор на навык или комментарий поля, остальные навыки "
                                       "которого нужно оценить, и повторите команду."));
    const QString code = fieldCode(fieldNum);
    const QString rating = RatingNames::of(0);
    // The file decides what was never rated: a skill rated since the view was built (in another
    // window, say) stays as it is.
    QVector<int> set;
    try {
        set = m_session->rateUnrated(rowIds, 0);
    } catch (const std::exception& error) {
        throw UserError(QStringLiteral("Навыки поля %1 не оценены, в файле ничего не изменено. %2")
                            .arg(code, ErrorMessage::of(error)));
    }
    RatingStep step{m_question.QUID,
                    QStringLiteral("«%1» для %2 %3 поля %4")
                        .arg(rating, QString::number(set.size()), skillsGenitive(set.size()), code),
                    {}};
    for (int rowId : std::as_const(set))
        step.changes.append({rowId, HeldRating{0, false}, HeldRating{0, true}});
    for (int rowId : std::as_const(rowIds)) {
        std::optional<HeldRating> held;
        try {
            held = m_session->heldRating(rowId);
        } catch (const StoreError&) {
            held = set.contains(rowId) ? std::optional<HeldRating>(HeldRating{0, true}) : std::nullopt;
        }
        showHeld(rowId, held);
    }
    countRated();
    if (set.isEmpty())
        return {QStringLiteral("В поле %1 все навыки уже оценены: ничего не изменено.").arg(code), 0};
    m_history.record(step);
    emit historyChanged();
    return {QStringLiteral("Поле %1: «%2» поставлено %3 %4 без оценки.")
                .arg(code, rating, QString::number(set.size()), skillsDative(set.size())),
            set.constFirst()};
}

void AssessmentController::applyStep(const RatingStep& step, bool toBefore, const QString& whatStops)
{
    if (step.quid != m_question.QUID)
        showQuestionOf(step.quid, whatStops);
    try {
        m_session->restoreRatings(step.changes, toBefore);
    } catch (const std::exception& error) {
        // Nothing was stored: each control shows what the file holds.
        for (const RatingChange& change : step.changes) {
            std::optional<HeldRating> held;
            try {
                held = m_session->heldRating(change.rowId);
            } catch (const StoreError&) {
            }
            showHeld(change.rowId, held);
        }
        throw UserError(whatStops + ErrorMessage::of(error));
    }
    for (const RatingChange& change : step.changes)
        showHeld(change.rowId, toBefore ? change.before : change.after);
    countRated();
}

AssessmentController::CommandResult AssessmentController::undo()
{
    if (!m_history.canUndo())
        return {QStringLiteral("Отменять нечего."), 0};
    const RatingStep step = m_history.toUndo();
    applyStep(step, true, QStringLiteral("Отмена не выполнена. "));
    m_history.undone();
    emit historyChanged();
    QString message = QStringLiteral("Отменено: ") + step.what;
    if (step.changes.size() == 1)
        message += QStringLiteral("; снова «%1».").arg(heldName(step.changes.constFirst().before));
    else
        message += QStringLiteral("; они снова не оценены.");
    return {message, step.changes.constFirst().rowId};
}

AssessmentController::CommandResult AssessmentController::redo()
{
    if (!m_history.canRedo())
        return {QStringLiteral("Повторять нечего."), 0};
    const RatingStep step = m_history.toRedo();
    applyStep(step, false, QStringLiteral("Повтор не выполнен. "));
    m_history.redone();
    emit historyChanged();
    return {QStringLiteral("Повторено: ") + step.what + QLatin1Char('.'), step.changes.constFirst().rowId};
}

AssessmentController::FoundSkill AssessmentController::findSkill(const QString& query)
{
    FoundSkill result;
    const QString words = query.simplified();
    if (words.isEmpty()) {
        result.message = QStringLiteral("Введите слова из текста навыка.");
        return result;
    }
    if (m_search.isEmpty()) {
        try {
            m_search = SkillSearch(m_session->questionnaireSkills());
        } catch (const std::exception& error) {
            throw UserError(QStringLiteral("Навыки вопросника не прочитаны, поиск не выполнен. ") +
                            ErrorMessage::of(error));
        }
    }
    qsizetype from = m_search.firstOf(m_question.QUID);
    if (words == m_lastQuery && m_lastFound >= 0 && m_lastFound < m_search.size() &&
        m_search.at(m_lastFound).quid == m_question.QUID)
        from = m_lastFound + 1;
    const qsizetype index = m_search.find(words, from);
    m_lastQuery = words;
    m_lastFound = index;
    if (index < 0) {
        result.message = QStringLiteral("Навык со словами «%1» не найден.").arg(words);
        return result;
    }
    const SearchedSkill skill = m_search.at(index);
    if (skill.quid != m_question.QUID)
        showQuestionOf(skill.quid, QStringLiteral("Переход к найденному навыку не выполнен. "));
    result.found = true;
    result.quid = skill.quid;
    result.rowId = skill.rowId;
    result.answeredYes = m_answeredYes && m_question.QUID == skill.quid;
    // The place first: in a narrow window the end of the line may be cut.
    const QString count =
        QStringLiteral("найдено %1 из %2").arg(m_search.placeOf(words, index)).arg(m_search.count(words));
    result.message = result.answeredYes
                         ? QStringLiteral("Вопрос %1: %2.").arg(skill.quid, count)
                         : QStringLiteral("Вопрос %1 (на него не ответили «Да»): %2. Навык можно оценить "
                                          "после ответа «Да».")
                               .arg(skill.quid, count);
    return result;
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
            const QString reason = writeFailure(error);
            throw UserError(
                QStringLiteral("Комментарий к полю %1 не сохранен. %2Текст комментария остался на "
                               "экране: когда причина будет устранена, повторите, и он будет "
                               "сохранен. %3")
                    .arg(QString::number(field), whatStops, reason));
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
        // The assessor is typing: a file another program holds must not stop the window.
        const ShortBusyWait wait(*m_session, m_busyTimeoutMs);
        storeDrafts();
        m_autosaveFailureShown = false;
    } catch (const std::exception& error) {
        // Said once: a box every second while the disk stays full would stop the typing.
        if (!m_autosaveFailureShown) {
            m_autosaveFailureShown = true;
            if (!askAboutReplacement(ErrorMessage::of(error)))
                m_messages.ShowError(ErrorMessage::of(error));
        }
    }
}

// ---- ratings carried from the assessment before ----------------------------------------------

void AssessmentController::readCarried()
{
    m_carried.clear();
    // Only a help to the eye: a file that cannot be read says so when it is written or read.
    try {
        for (const CarriedRatings::Mark& mark : m_session->carriedRatings())
            m_carried.insert(mark.row, mark.from);
    } catch (const StoreError&) {
        m_carried.clear();
    }
    emit carriedChanged();
}

void AssessmentController::markCarried()
{
    for (ViewField& field : m_view)
        for (ViewBlock& block : field.blocks)
            for (ViewSkill& skill : block.skills)
                skill.carried = skill.rating && m_carried.contains(skill.rowId);
}

CarriedSummary AssessmentController::carriedSummary() const
{
    CarriedSummary summary;
    summary.count = int(m_carried.size());
    for (auto mark = m_carried.cbegin(); mark != m_carried.cend(); ++mark)
        if (mark->isValid() && (!summary.from.isValid() || *mark < summary.from))
            summary.from = *mark;
    return summary;
}

bool AssessmentController::isCarried(int rowId) const
{
    return m_carried.contains(rowId);
}

void AssessmentController::confirmCarried(int rowId)
{
    confirmRows({rowId});
}

void AssessmentController::confirmCarriedOfField(int fieldNum)
{
    QVector<int> rows;
    for (const ViewField& field : std::as_const(m_view))
        if (field.num == fieldNum)
            for (const ViewBlock& block : field.blocks)
                for (const ViewSkill& skill : block.skills)
                    if (m_carried.contains(skill.rowId) && !rows.contains(skill.rowId))
                        rows.append(skill.rowId);
    confirmRows(rows);
}

void AssessmentController::confirmRows(QVector<int> rows)
{
    rows.removeIf([this](int row) { return !m_carried.contains(row); });
    if (rows.isEmpty())
        return;
    try {
        m_session->confirmCarried(rows);
    } catch (const std::exception& error) {
        m_messages.ShowError(ErrorMessage::of(error));
        return;
    } catch (...) {
        m_messages.ShowError(ErrorMessage::unknown());
        return;
    }
    for (int row : std::as_const(rows))
        m_carried.remove(row);
    markCarried();
    emit carriedChanged();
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
    AssessmentRecord record = m_session->record();
    // The report says how many ratings were carried over and not looked at since.
    const CarriedSummary carried = carriedSummary();
    record.carriedUnchecked = carried.count;
    record.carriedFrom = carried.from;
    return record;
}

AssessmentRecord AssessmentController::readOtherAssessment(const QString& path) const
{
    return readAssessmentRecord(m_session->contentPath(), path, m_session->shortDateFormat());
}
