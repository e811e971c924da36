#include "assessmentsession.h"

#include "assessmentfilecheck.h"
#include "commenttext.h"
#include "dbquery.h"
#include "fieldvalues.h"
#include "fileidentity.h"
#include "outputfile.h"
#include "profiledates.h"
#include "reportimage.h"
#include "revisionupdate.h"
#include "skillgrouping.h"
#include "sqlitereasons.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const QString NextEndMark = QStringLiteral("C!");
const QString PreviousEndMark = QStringLiteral("A_");

} // namespace

AssessmentSession::AssessmentSession(const QString& contentPath, const QString& templatePath,
                                     const QString& shortDateFormat, QObject* parent)
    : QObject(parent), m_contentPath(contentPath), m_templatePath(templatePath),
      m_shortDateFormat(shortDateFormat)
{
}

AssessmentSession::~AssessmentSession() = default;

// ---- files ------------------------------------------------------------------------------

bool AssessmentSession::copyTemplate(const QString& path, QString* reason) const
{
    if (!QFileInfo(m_templatePath).isFile()) {
        if (reason)
            *reason = QStringLiteral("В папке программы нет шаблона «%1»: переустановите программу.")
                          .arg(QDir::toNativeSeparators(m_templatePath));
        return false;
    }
    // Never over an existing file, readable by its owner only.
    return Files::copyNew(m_templatePath, path, reason);
}

QString AssessmentSession::problemWith(const QString& path, Access access, QString* recoveryNotice) const
{
    // A connected questionnaire names the skill whose stored rating is refused.
    questionnaireProblem();
    // The file this session shows read-only through an older revision's map, checked for
    // writing, is about to be opened anew and perhaps updated: its snapshot would keep that
    // update waiting on this very session. It ends here, and is taken again when the check
    // refuses the file (the window then keeps showing it).
    const bool heldHere = access == Access::ReadWrite && isReadOnly() && isFileOpen() &&
                          m_fileRevision.kind == FileRevision::Kind::Older &&
                          Files::sameFile(path, m_filePath);
    if (heldHere)
        m_assessment.connect(m_filePath, Access::ReadOnly);
    AssessmentFileCheck check(path, m_shortDateFormat, m_content.isConnected() ? &m_content : nullptr,
                              access == Access::ReadOnly ? AssessmentStore::Access::ReadOnly
                                                         : AssessmentStore::Access::ReadWrite);
    check.run();
    if (recoveryNotice)
        *recoveryNotice = check.recoveryNotice();
    if (heldHere && !check.problem().isEmpty())
        holdSnapshot();
    return check.problem();
}

void AssessmentSession::createFromTemplate(const QString& path) const
{
    // No file is made for a questionnaire that cannot serve.
    if (const QString problem = questionnaireProblem(); !problem.isEmpty())
        throw StoreError(problem);
    QString reason;
    if (!copyTemplate(path, &reason))
        throw StoreError(QStringLiteral("Не удалось создать новую матрицу!\n") + reason);
    const QString problem = problemWith(path);
    if (!problem.isEmpty()) {
        // The copy is ours and useless: a broken template must not leave broken files.
        QFile::remove(path);
        throw StoreError(
            QStringLiteral("Шаблон Template.dat повреждён, новая матрица не создана. %1").arg(problem));
    }
}

void AssessmentSession::openFile(const QString& path, Origin origin, AssessmentFileLock claim)
{
    closeFile();
    m_filePath = path;
    m_origin = origin;
    m_access = Access::ReadWrite;
    m_fileIdentity = FileIdentity::of(path).key();
    m_assessment.connect(path, Access::ReadOnly);
    // The stamp and the rows it maps are read in one snapshot.
    holdSnapshot();
    identifyRevision();
    if (m_fileRevision.kind == FileRevision::Kind::Older) {
        // Read through the revision's row map: the snapshot stays, so that an update made
        // meanwhile by another window is never read through the old map. That window waits
        // for it and is told the file is busy.
        m_access = Access::ReadOnly;
        return;
    }
    if (m_fileRevision.kind == FileRevision::Kind::Newer) {
        // Nothing of it is read by row here; a newer program may go on writing it.
        m_access = Access::ReadOnly;
        m_assessment.connect(path, Access::ReadOnly);
        return;
    }
    // The mark only warns a second window; a file whose folder takes no lock is still used.
    if (claim.isHeld() && claim.lockPath() == AssessmentFileLock::lockPathOf(path))
        m_lock = std::move(claim);
    else
        m_lock.acquire(path);
    m_assessment.connect(path);
}

void AssessmentSession::identifyRevision()
{
    m_fileRevision = FileRevision();
    m_revisions = QuestionnaireRevisions();
    try {
        m_revisions = QuestionnaireRevisions::read(content());
    } catch (const StoreError&) {
        // Without the questionnaire no revision is known; its reads report the fault.
        return;
    }
    m_fileRevision = m_revisions.identify(readFileStamp(m_assessment.connection()));
}

void AssessmentSession::openReadOnly(const QString& path)
{
    // The file is read by the questionnaire's skills: one that cannot serve ends here.
    QString problem = questionnaireProblem();
    if (problem.isEmpty())
        problem = problemWith(path, Access::ReadOnly);
    if (!problem.isEmpty())
        throw StoreError(problem);
    closeFile();
    m_filePath = path;
    m_origin = Origin::Opened;
    m_access = Access::ReadOnly;
    m_assessment.connect(path, Access::ReadOnly);
    // Every read of the session is one snapshot, from the stamp to the last comment: a file
    // being saved or updated meanwhile is read as it was last saved.
    holdSnapshot();
    identifyRevision();
    if (m_fileRevision.kind == FileRevision::Kind::Newer) {
        RevisionCheck check;
        check.path = path;
        check.file = m_fileRevision;
        check.programRevision = m_revisions.current();
        closeFile();
        // Nothing of a later revision can be matched by key: its rows are unknown here.
        throw StoreError(check.newerRefusal());
    }
}

void AssessmentSession::openQuestionnaire()
{
    connectQuestionnaire();
}

void AssessmentSession::connectQuestionnaire() const
{
    m_contentTried = true;
    m_contentProblem.clear();
    try {
        m_content.connect(m_contentPath, m_templatePath);
    } catch (const StoreError& error) {
        m_contentProblem = error.message();
        throw;
    }
}

QString AssessmentSession::questionnaireProblem() const
{
    if (!m_contentTried) {
        try {
            connectQuestionnaire();
        } catch (const StoreError&) {
        }
    }
    return m_contentProblem;
}

void AssessmentSession::checkIntegrity() const
{
    const QStringList findings = m_assessment.integrityFindings();
    if (findings.isEmpty())
        return;
    // The first findings are enough to tell; a badly damaged file can give hundreds.
    const qsizetype shown = std::min<qsizetype>(findings.size(), 3);
    throw StoreError(QStringLiteral("Файл «%1» повреждён: проверка целостности SQLite нашла в нём ошибки. "
                                    "Восстановите файл из резервной копии%2.")
                         .arg(QDir::toNativeSeparators(m_filePath),
                              SqliteReasons::bracketed(findings.mid(0, shown).join(QStringLiteral("; ")))));
}

void AssessmentSession::reconnect()
{
    m_fileIdentity = FileIdentity::of(m_filePath).key();
    m_assessment.connect(m_filePath, m_access);
    if (isReadOnly() && m_fileRevision.kind == FileRevision::Kind::Older) {
        // The file may have been brought up to date meanwhile: its map is read anew.
        holdSnapshot();
        identifyRevision();
    }
}

void AssessmentSession::holdSnapshot() const
{
    DbQuery query(m_assessment.connection());
    query.execute(QStringLiteral("BEGIN"), {});
    // The read that starts the snapshot: it lasts until the connection closes.
    query.open(QStringLiteral("SELECT count(*) AS n FROM sqlite_master"), {});
}

void AssessmentSession::closeFile()
{
    m_replacement.clear();
    m_assessment.disconnect();
    m_lock.release();
}

bool AssessmentSession::isFileOpen() const
{
    return m_assessment.isConnected();
}

void AssessmentSession::setBusyTimeoutMs(int ms)
{
    m_assessment.setBusyTimeoutMs(ms);
}

ContentStore& AssessmentSession::content() const
{
    // Once tried, a failed connection keeps its reason, which every later read repeats.
    if (!m_contentTried)
        connectQuestionnaire();
    return m_content;
}

int AssessmentSession::skillsWithoutRatingRow() const
{
    // A file of another known revision is read through its map, as the window told already.
    if (m_fileRevision.kind == FileRevision::Kind::Older || m_fileRevision.kind == FileRevision::Kind::Newer)
        return 0;
    return m_assessment.skillsWithoutRatingRow(m_content);
}

QString AssessmentSession::ratingRowsFinding() const
{
    // A newer file is not read by row at all, as the window told already.
    if (m_fileRevision.kind == FileRevision::Kind::Newer)
        return {};
    if (m_fileRevision.kind == FileRevision::Kind::Older)
        return olderRowsFinding();
    const QVector<int> skills = content().allSkillRowIds();
    const int missing = m_assessment.skillsWithoutRatingRow(skills);
    const int extra = m_assessment.ratingRowsWithoutSkill(skills);
    if (missing == 0 && extra == 0)
        return {};
    QStringList found;
    if (missing > 0)
        found << QStringLiteral("нет строк оценки для навыков вопросника: %1").arg(missing);
    if (extra > 0)
        found << QStringLiteral("есть строки оценки навыков, которых в вопроснике нет: %1").arg(extra);
    return QStringLiteral("В файле «%1» %2. Файл, вероятно, создан для другой версии вопросника.")
        .arg(QDir::toNativeSeparators(m_filePath), found.join(QStringLiteral("; ")));
}

QString AssessmentSession::olderRowsFinding() const
{
    // Its stamp names the revision whose map it is read through: rows beyond that map, or
    // missing from it, would drop or misplace ratings without a word.
    QVector<int> rows;
    for (const RevisionSkill& skill : m_revisions.skills(m_fileRevision.revision))
        rows.append(skill.row);
    const int missing = m_assessment.skillsWithoutRatingRow(rows);
    const int extra = m_assessment.ratingRowsWithoutSkill(rows);
    if (missing == 0 && extra == 0)
        return {};
    QStringList found;
    if (missing > 0)
        found << QStringLiteral("нет строк оценки для навыков: %1").arg(missing);
    if (extra > 0)
        found << QStringLiteral("есть строки оценки навыков, которых в ней нет: %1").arg(extra);
    return QStringLiteral("Файл «%1» помечен вопросником редакции %2, но его строки оценки ей не "
                          "соответствуют (%3). Файл, вероятно, изменён другой программой.")
        .arg(QDir::toNativeSeparators(m_filePath))
        .arg(m_fileRevision.revision)
        .arg(found.join(QStringLiteral("; ")));
}

void AssessmentSession::requireWritable()
{
    if (isReadOnly() && m_fileRevision.kind == FileRevision::Kind::Newer)
        throw StoreError(RevisionCheck{m_filePath, m_fileRevision, m_revisions.current()}.newerRefusal());
    if (isReadOnly())
        throw StoreError(QStringLiteral("Файл «%1» открыт только для чтения: изменения в него не "
                                        "записываются.")
                             .arg(QDir::toNativeSeparators(m_filePath)));
    requireFileInPlace();
}

void AssessmentSession::requireFileInPlace()
{
    m_replacement.clear();
    if (!isFileOpen())
        return;
    if (!QFileInfo::exists(m_filePath))
        throw StoreError(QStringLiteral("Файл «%1» не найден: он удалён, переименован или перемещён, и "
                                        "записать в него нельзя. Верните файл на место и повторите.")
                             .arg(QDir::toNativeSeparators(m_filePath)));
    const QByteArray identity = FileIdentity::of(m_filePath).key();
    if (identity != m_fileIdentity) {
        // Another file has the name now. Put back as a copy, it is the same record, and the
        // connection (which still holds the file taken away) goes to it; another record (a
        // file moved over this one) is never written to, nor read as this one.
        if (const QString other = replacedBy(m_filePath); !other.isEmpty()) {
            m_replacement = other;
            throw StoreError(
                QStringLiteral("Файл «%1» заменён другим файлом: %2. Чтобы не записать оценки в чужой "
                               "файл, программа в него больше не пишет; оценки и комментарии, сохраненные "
                               "до замены, остались в прежнем файле. Откройте нужный файл снова (меню "
                               "«Файл»).")
                    .arg(QDir::toNativeSeparators(m_filePath), other));
        }
        m_assessment.connect(m_filePath);
        m_fileIdentity = identity;
    }
}

QString AssessmentSession::replacedBy(const QString& path) const
{
    // The record held (the file taken away stays readable through the open connection) against
    // the one now at the name, by profile and questionnaire stamp.
    std::optional<ProfileRow> held;
    FileStamp heldStamp;
    try {
        held = m_assessment.readProfile();
        heldStamp = readFileStamp(m_assessment.connection());
    } catch (const StoreError&) {
        return QStringLiteral("прежний файл больше не читается, и сравнить их нельзя");
    }
    std::optional<ProfileRow> found;
    FileStamp foundStamp;
    try {
        AssessmentStore other;
        other.connect(path, Access::ReadOnly);
        found = other.readProfile();
        foundStamp = readFileStamp(other.connection());
    } catch (const StoreError&) {
        return QStringLiteral("то, что теперь лежит под этим именем, не читается как файл оценки");
    }
    const auto child = [](const std::optional<ProfileRow>& row) {
        return row ? QStringLiteral("%1 %2").arg(row->AsSurname, row->AsName).simplified() : QString();
    };
    const bool sameProfile =
        held.has_value() == found.has_value() &&
        (!held || (held->ResSurname == found->ResSurname && held->ResName == found->ResName &&
                   held->ResPatronymic == found->ResPatronymic && held->Research == found->Research &&
                   held->AsSurname == found->AsSurname && held->AsName == found->AsName &&
                   held->AsBirthday == found->AsBirthday));
    if (!sameProfile)
        return child(found).isEmpty()
                   ? QStringLiteral("в нём другой профиль")
                   : QStringLiteral("в нём профиль другого ребёнка («%1»)").arg(child(found).left(80));
    if (heldStamp.applicationId != foundStamp.applicationId ||
        heldStamp.userVersion != foundStamp.userVersion)
        return QStringLiteral("он помечен другой редакцией вопросника");
    return {};
}

// ---- profile ----------------------------------------------------------------------------

bool AssessmentSession::profileComplete(const ProfileRecord& profile)
{
    for (const QString* text : {&profile.assessorSurname, &profile.assessorName, &profile.assessorPatronymic,
                                &profile.childSurname, &profile.childName}) {
        if (text->isEmpty())
            return false;
    }
    return true;
}

std::optional<ProfileRecord> AssessmentSession::readProfile() const
{
    const std::optional<ProfileRow> row = m_assessment.readProfile();
    if (!row)
        return std::nullopt;
    const auto date = [this](const QString& column, const QString& text) {
        const QDate parsed = ProfileDates::parse(text, m_shortDateFormat);
        if (!parsed.isValid())
            throw StoreError(QStringLiteral("В файле «%1» в поле %2 записана дата, которую нельзя "
                                            "прочитать: «%3».")
                                 .arg(QDir::toNativeSeparators(m_filePath), column, text.left(40)));
        return parsed;
    };
    ProfileRecord profile;
    profile.assessorSurname = row->ResSurname;
    profile.assessorName = row->ResName;
    profile.assessorPatronymic = row->ResPatronymic;
    profile.assessmentDate = date(QStringLiteral("Research"), row->Research);
    profile.childSurname = row->AsSurname;
    profile.childName = row->AsName;
    profile.birthDate = date(QStringLiteral("AsBirthday"), row->AsBirthday);
    return profile;
}

void AssessmentSession::saveProfile(const ProfileRecord& profile)
{
    // A file opened read-only takes the profile it holds: there is nothing to write.
    if (isReadOnly() && isFileOpen()) {
        const std::optional<ProfileRecord> stored = readProfile();
        if (stored && stored->assessorSurname == profile.assessorSurname &&
            stored->assessorName == profile.assessorName &&
            stored->assessorPatronymic == profile.assessorPatronymic &&
            stored->assessmentDate == profile.assessmentDate &&
            stored->childSurname == profile.childSurname && stored->childName == profile.childName &&
            stored->birthDate == profile.birthDate)
            return;
    }
    requireWritable();
    // A mistyped year (1024 for 2024) is caught before it is stored; nothing is changed then.
    for (const auto& [date, what] : {std::pair{profile.assessmentDate, QStringLiteral("Дата оценки")},
                                     std::pair{profile.birthDate, QStringLiteral("Дата рождения")}}) {
        if (!ProfileDates::inRange(date))
            throw StoreError(
                QStringLiteral("%1 «%2» невозможна: укажите дату %3. Профиль не сохранен.")
                    .arg(what, date.toString(QStringLiteral("dd.MM.yyyy")), ProfileDates::rangeText()));
    }
    ProfileRow row;
    row.ResSurname = profile.assessorSurname;
    row.ResName = profile.assessorName;
    row.ResPatronymic = profile.assessorPatronymic;
    row.Research = ProfileDates::format(profile.assessmentDate);
    row.AsSurname = profile.childSurname;
    row.AsName = profile.childName;
    row.AsBirthday = ProfileDates::format(profile.birthDate);
    if (m_origin == Origin::Created) {
        m_assessment.insertProfile(row);
        emit changeStored();
        return;
    }
    // The row updated is the one the file holds, also when the caller did not read it first.
    int updated = m_assessment.updateProfile(row);
    if (updated == 0 && m_assessment.readProfile())
        updated = m_assessment.updateProfile(row);
    // An opened file that never got a profile row gets one now instead of losing it.
    if (updated == 0)
        m_assessment.insertProfile(row);
    emit changeStored();
}

// ---- questionnaire ----------------------------------------------------------------------

void AssessmentSession::startQuestionnaire()
{
    // Until question 1 is read, no question is current: a failed start leaves none behind.
    m_question = QuestionRow();
    openQuestionnaire();
    m_question = m_content.firstQuestion();
    m_buttons = QuestionButtons();
    m_atEnd = false;
}

bool AssessmentSession::move(Move move)
{
    const QString link = move == Move::Next ? m_question.Next
                         : move == Move::No ? m_question.NoJump
                                            : m_question.Previous;
    if (link == (move == Move::Previous ? PreviousEndMark : NextEndMark)) {
        (move == Move::Previous ? m_buttons.previous : m_buttons.next) = false;
        if (move != Move::Previous)
            m_atEnd = true;
        return false;
    }
    m_question = content().questionByKey(link);
    // Each way is open again once the other was taken: a question reached by moving back has
    // a next one, and one reached by moving on a previous one.
    if (move == Move::Previous)
        m_buttons.next = true;
    else
        m_buttons.previous = true;
    m_atEnd = false;
    return true;
}

QuestionPlace AssessmentSession::questionPlace() const
{
    return content().placeOf(m_question.found ? m_question.QUID : QString());
}

void AssessmentSession::showQuestion(const QString& quid)
{
    const QuestionRow row = content().questionByKey(quid);
    if (!row.found)
        throw StoreError(QStringLiteral("В вопроснике нет вопроса «%1».").arg(quid));
    m_question = row;
    m_buttons.previous = row.Previous != PreviousEndMark;
    m_buttons.next = true;
    m_atEnd = false;
}

QVector<SearchedSkill> AssessmentSession::questionnaireSkills() const
{
    QVector<SearchedSkill> skills;
    for (const QString& quid : content().questionKeys()) {
        const QVector<TMainDBSkills> rows = content().skillsOfQuestion(quid);
        for (const FieldPanelPlan& plan : groupSkills(rows))
            for (const SkillBlockPlan& block : plan.blocks)
                for (int index : block.rows)
                    skills.append({quid, rows.at(index).RowID, rows.at(index).Text});
    }
    return skills;
}

// ---- yes state and the rating view ---------------------------------------------------------

void AssessmentSession::answerYes()
{
    requireWritable();
    // A question answered yes before is set again each time its view is shown: no change.
    bool before = false;
    try {
        before = m_assessment.yesState(m_question.QUID) == 1;
    } catch (const StoreError&) {
        // Unreadable, the answer counts as a change; the write below says what is wrong.
    }
    m_assessment.setYes(m_question.QUID);
    m_buttons.yes = false;
    m_buttons.no = true;
    if (!before)
        emit changeStored();
}

bool AssessmentSession::checkYesState()
{
    const bool answered = m_assessment.yesState(m_question.QUID) == 1;
    m_buttons.yes = !answered;
    return answered;
}

QVector<ViewField> AssessmentSession::ratingView() const
{
    const QVector<TMainDBSkills> rows = content().skillsOfQuestion(m_question.QUID);
    QVector<ViewField> fields;
    for (const FieldPanelPlan& plan : groupSkills(rows)) {
        ViewField field;
        field.num = plan.Num;
        for (const SkillBlockPlan& blockPlan : plan.blocks) {
            ViewBlock block;
            block.category = blockPlan.intCat;
            for (int index : blockPlan.rows) {
                const TMainDBSkills& row = rows.at(index);
                const int fileRow = fileRowOf(row.RowID);
                const std::optional<AssessmentStore::StoredRating> stored =
                    fileRow > 0 ? m_assessment.readRating(fileRow) : std::nullopt;
                block.skills.append({row.RowID, row.Text,
                                     stored ? std::optional<int>(stored->value) : std::nullopt,
                                     stored && !stored->rated});
            }
            field.blocks.append(block);
        }
        field.comment = fieldComment(plan.Num);
        fields.append(field);
    }
    return fields;
}

// ---- ratings and comments -------------------------------------------------------------------

std::optional<int> AssessmentSession::rating(int rowId) const
{
    return storedRating(rowId);
}

bool AssessmentSession::isRated(int rowId) const
{
    const int row = fileRowOf(rowId);
    if (row == 0)
        return false;
    const std::optional<AssessmentStore::StoredRating> stored = m_assessment.readRating(row);
    return stored && stored->rated;
}

RatedCount AssessmentSession::ratedCount() const
{
    QVector<RevisionSkill> skills;
    if (m_revisions.known()) {
        skills = m_revisions.skills(m_revisions.current());
    } else {
        for (int rowId : content().allSkillRowIds())
            skills.append({rowId, QString(), QString(), 0, 0, QString()});
    }
    RatedCount count;
    count.total = int(skills.size());
    if (m_fileRevision.kind == FileRevision::Kind::Newer)
        return count;
    const QSet<int> rated = m_assessment.ratedRowIds();
    for (const RevisionSkill& skill : std::as_const(skills)) {
        const int row =
            readsOwnRevision() ? m_revisions.rowOf(m_fileRevision.revision, skill.key) : skill.row;
        if (row > 0 && rated.contains(row))
            ++count.rated;
    }
    return count;
}

RatedCount AssessmentSession::askedRatedCount() const
{
    const QSet<QString> asked = m_assessment.answeredYes();
    // A file of a later revision has no row this program can read (fileRowOf() gives 0).
    const QSet<int> rated = m_assessment.ratedRowIds();
    RatedCount count;
    for (const QString& quid : asked) {
        for (const TMainDBSkills& skill : content().skillsOfQuestion(quid)) {
            ++count.total;
            const int row = fileRowOf(skill.RowID);
            if (row > 0 && rated.contains(row))
                ++count.rated;
        }
    }
    return count;
}

int AssessmentSession::fileRowOf(int rowId) const
{
    switch (m_fileRevision.kind) {
    case FileRevision::Kind::Current:
    case FileRevision::Kind::Unknown:
        return rowId;
    case FileRevision::Kind::Newer:
        return 0;
    case FileRevision::Kind::Older:
        break;
    }
    const QVector<RevisionSkill> current = m_revisions.skills(m_revisions.current());
    QString key;
    for (const RevisionSkill& skill : current)
        if (skill.row == rowId) {
            key = skill.key;
            break;
        }
    return m_revisions.rowOf(m_fileRevision.revision, key);
}

std::optional<int> AssessmentSession::storedRating(int rowId) const
{
    const int row = fileRowOf(rowId);
    if (row == 0)
        return std::nullopt;
    return m_assessment.readValue(row);
}

QVector<RevisionSkill> AssessmentSession::ownRevisionSkillsOfField(int fieldNum) const
{
    QVector<RevisionSkill> skills;
    for (const RevisionSkill& skill : m_revisions.skills(m_fileRevision.revision))
        if (skill.fieldNum == fieldNum && skills.size() < ContentStore::ReadLimit)
            skills.append(skill);
    return skills;
}

void AssessmentSession::setRating(int rowId, int shownIndex)
{
    requireWritable();
    // A selector that shows no item says nothing about the skill.
    if (shownIndex < 0 || shownIndex > 2)
        return;
    emit trace(QStringLiteral("ComboBoxChange: DB_rowid=") + QString::number(rowId));
    m_assessment.setValue(rowId, shownIndex);
    emit changeStored();
}

std::optional<HeldRating> AssessmentSession::heldRating(int rowId) const
{
    const int row = fileRowOf(rowId);
    if (row == 0)
        return std::nullopt;
    const std::optional<AssessmentStore::StoredRating> stored = m_assessment.readRating(row);
    if (!stored)
        return std::nullopt;
    return HeldRating{stored->value, stored->rated};
}

void AssessmentSession::restoreRatings(const QVector<RatingChange>& changes, bool toBefore)
{
    requireWritable();
    QVector<AssessmentStore::ValueWrite> writes;
    for (const RatingChange& change : changes) {
        const HeldRating& held = toBefore ? change.before : change.after;
        emit trace(QStringLiteral("RatingRestore: DB_rowid=") + QString::number(change.rowId));
        writes.append({change.rowId, held.rated ? std::optional<int>(held.value) : std::nullopt});
    }
    if (writes.isEmpty())
        return;
    m_assessment.setValues(writes);
    emit changeStored();
}

QVector<int> AssessmentSession::rateUnrated(const QVector<int>& rowIds, int shownIndex)
{
    requireWritable();
    if (shownIndex < 0 || shownIndex > 2)
        return {};
    const QVector<int> set = m_assessment.setValueWhereUnrated(rowIds, shownIndex);
    for (int rowId : set)
        emit trace(QStringLiteral("RateUnrated: DB_rowid=") + QString::number(rowId));
    if (!set.isEmpty())
        emit changeStored();
    return set;
}

QString AssessmentSession::fieldComment(int fieldNum) const
{
    return CommentForBox(m_assessment.readFieldComment(fieldNum));
}

void AssessmentSession::setFieldComment(int fieldNum, const QString& comment)
{
    // Leaving a view of a file opened read-only stores nothing that did not change.
    if (isReadOnly() && isFileOpen() && fieldComment(fieldNum) == comment)
        return;
    requireWritable();
    // Leaving a view stores every comment again: only one that differs is a change.
    bool changed = true;
    try {
        changed = fieldComment(fieldNum) != comment;
    } catch (const StoreError&) {
        // Unreadable, the comment counts as changed; the write below says what is wrong.
    }
    m_assessment.setFieldComment(fieldNum, CommentForStore(comment));
    if (changed)
        emit changeStored();
}

QVector<CarriedRatings::Mark> AssessmentSession::carriedRatings() const
{
    if (!isFileOpen())
        return {};
    return CarriedRatings::read(m_assessment.connection());
}

int AssessmentSession::confirmCarried(const QVector<int>& rows)
{
    if (rows.isEmpty())
        return 0;
    requireWritable();
    const int cleared = CarriedRatings::clear(m_assessment.connection(), rows);
    if (cleared > 0)
        emit changeStored();
    return cleared;
}

void AssessmentSession::leaveView(const QVector<LeftPanel>& panels)
{
    emit trace(QStringLiteral("ClearSkillsAway: lenArr=") + QString::number(panels.size()));
    std::optional<StoreError> firstFailure;
    for (int j = 0; j < panels.size(); ++j) {
        const LeftPanel& panel = panels.at(j);
        emit trace(QStringLiteral("ClearSkillsAway: DB_FieldNum=") + QString::number(panel.num));
        const int value = FieldValues::valueOf(panel.shownRatings);
        emit trace(QStringLiteral("ClearSkilsAway: j|FieldNum|FieldVal|MaxNum: %1|%2|%3|%4")
                       .arg(j)
                       .arg(panel.num)
                       .arg(value)
                       .arg(value));
        // Every comment is tried, also after one failed; the first failure is reported at the end.
        try {
            if (panel.comment)
                setFieldComment(panel.num, *panel.comment);
        } catch (const StoreError& error) {
            if (!firstFailure)
                firstFailure = error;
        }
    }
    if (firstFailure)
        throw *firstFailure;
}

// ---- values, points, report and record ------------------------------------------------------

int AssessmentSession::valueOfField(int fieldNum) const
{
    QVector<int> ratings;
    // A file of an earlier revision counts the skills it was rated on.
    if (readsOwnRevision()) {
        for (const RevisionSkill& skill : ownRevisionSkillsOfField(fieldNum))
            ratings.append(m_assessment.readValue(skill.row).value_or(0));
        return FieldValues::valueOf(ratings);
    }
    for (int rowId : content().skillRowIdsOfField(fieldNum))
        ratings.append(m_assessment.readValue(rowId).value_or(0));
    return FieldValues::valueOf(ratings);
}

QVector<int> AssessmentSession::fieldValues() const
{
    QVector<int> values;
    values.reserve(ReportFieldCount);
    for (int field = 1; field <= ReportFieldCount; ++field)
        values.append(valueOfField(field));
    return values;
}

ReportResult AssessmentSession::writeReport(const QString& imagePath, const PreparedReportArtwork* prepared)
{
    // Missing artwork ends the command before any value is computed.
    const EncodedReportArtwork artwork =
        prepared ? EncodedReportArtwork() : EncodedReportArtwork::fromResources();

    // By field number: the rows of a file need not be in field order.
    QMap<int, int> byField;
    if (isReadOnly()) {
        const QVector<int> computed = fieldValues();
        for (int i = 0; i < computed.size(); ++i)
            byField.insert(i + 1, computed.at(i));
    } else {
        // The values go into the file that was opened, never into one put in its place.
        requireWritable();
        for (int field = 1; field <= ReportFieldCount; ++field)
            m_assessment.setFieldVal(field, valueOfField(field));
        emit changeStored();
        // The sheet shows what the file now holds.
        byField = m_assessment.readFieldValues();
    }

    ReportResult result;
    result.imagePath = imagePath;
    result.fields = FieldValues::paintedCells({});
    if (!byField.isEmpty())
        emit trace(QStringLiteral("ResortInternalOutput: cntRepFields=") + QString::number(byField.size()));
    for (auto field = byField.cbegin(); field != byField.cend(); ++field) {
        emit trace(QStringLiteral("Field[i=%1].Val=%2").arg(field.key() - 1).arg(field.value()));
        result.values.append(field.value());
        result.fields[std::size_t(field.key() - 1)].Val = FieldValues::stateOf(field.value());
    }
    result.points = FieldValues::pointsOf(result.values);
    if (prepared)
        writeReportImage(*prepared, result.fields, imagePath);
    else
        writeReportImage(artwork, result.fields, imagePath);
    return result;
}

AssessmentRecord AssessmentSession::record() const
{
    AssessmentRecord record;
    record.file = m_filePath;
    record.revision = m_fileRevision.revision;
    record.programRevision = m_revisions.current();
    if (const std::optional<ProfileRecord> profile = readProfile())
        record.profile = *profile;
    const QSet<QString> asked = m_assessment.answeredYes();
    const QVector<int> values = fieldValues();
    for (int num = 1; num <= ReportFieldCount; ++num) {
        FieldRecord field;
        field.num = num;
        field.value = values.at(num - 1);
        field.comment = fieldComment(num);
        const auto add = [&field, &asked](const RatedSkill& skill,
                                          const std::optional<AssessmentStore::StoredRating>& stored) {
            if (!stored)
                return;
            RatedSkill rated = skill;
            rated.rating = stored->value;
            rated.rated = stored->rated;
            rated.asked = asked.contains(skill.question);
            field.skills.append(rated);
        };
        if (readsOwnRevision()) {
            // Every rating with the skill it was given to, in the words of the file's revision.
            for (const RevisionSkill& skill : ownRevisionSkillsOfField(num))
                add({skill.row, skill.quid, skill.category, skill.text, 0, skill.key},
                    m_assessment.readRating(skill.row));
        } else {
            const QVector<RevisionSkill> keyed = m_revisions.skills(m_revisions.current());
            for (const TMainDBSkills& skill : content().skillsOfField(num)) {
                const QString key = skill.RowID >= 1 && skill.RowID <= keyed.size() &&
                                            keyed.at(skill.RowID - 1).row == skill.RowID
                                        ? keyed.at(skill.RowID - 1).key
                                        : QString();
                add({skill.RowID, skill.QUID, skill.Skill, skill.Text, 0, key},
                    m_assessment.readRating(skill.RowID));
            }
        }
        record.fields.append(field);
    }
    return record;
}
