#include "caseload.h"

#include "assessmentfilecheck.h"
#include "contentstore.h"
#include "dbconnection.h"
#include "dbquery.h"
#include "fieldvalues.h"
#include "profiledates.h"
#include "questionnairerevisions.h"
#include "recordcomparison.h"
#include "reportfields.h"
#include "revisionupdate.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The rating rows of a file: every row, and the value of each that holds one.
struct FileRatings
{
    QVector<int> rows;
    QHash<int, int> values;
    bool plausible = true; // every value a rating 0, 1 or 2
};

FileRatings readRatings(DbConnection& connection)
{
    // One row holding them all ("rowid:value,..."): a read keeps only its first rows.
    DbQuery query(connection);
    query.open(QStringLiteral("SELECT group_concat(rowid || ':' || ifnull(Value, '')) AS list FROM User"),
               {});
    const QString list = query.text(0, QStringLiteral("list"));
    FileRatings ratings;
    for (const QStringView item : QStringView(list).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        bool ok = false;
        const int row = item.left(colon).toInt(&ok);
        if (!ok)
            continue;
        ratings.rows.append(row);
        const QStringView value = item.mid(colon + 1);
        if (value.isEmpty())
            continue;
        bool isNumber = false;
        const int rating = value.toInt(&isNumber);
        if (!isNumber || rating < 0 || rating > 2)
            ratings.plausible = false;
        ratings.values.insert(row, rating);
    }
    return ratings;
}

// Whether the file starts as an SQLite database in a journal mode the program uses: a WAL file,
// or anything else, is left to the full check to name.
bool looksLikeOurDatabase(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = file.read(100);
    return header.size() == 100 && header.startsWith(QByteArrayLiteral("SQLite format 3\0")) &&
           header.at(18) == 1 && header.at(19) == 1;
}

QString comparable(const QString& text)
{
    QString result = text.simplified().toLower();
    result.replace(QChar(0x0451), QChar(0x0435)); // ё as е
    return result;
}

} // namespace

QStringList caseloadFiles(const QStringList& arguments)
{
    QStringList files;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            files << argument;
            continue;
        }
        const QDir folder(argument);
        // By name, so that the list and its reasons come in an order a person can follow; the
        // extension in any case, as a file manager shows it.
        QStringList names;
        for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name))
            if (name.endsWith(QLatin1String(".tlv"), Qt::CaseInsensitive))
                names << name;
        for (const QString& name : std::as_const(names))
            files << folder.filePath(name);
    }
    return files;
}

CaseloadReader::CaseloadReader(const QString& contentPath, const QString& shortDateFormat)
    : m_shortDateFormat(shortDateFormat), m_revisions(std::make_unique<QuestionnaireRevisions>())
{
    ContentStore content;
    content.connect(contentPath);
    *m_revisions = QuestionnaireRevisions::read(content);
    // Today's skills as the report counts them: by field, as the questionnaire lists them.
    m_current.rowsOfField.resize(ReportFieldCount + 1);
    for (int field = 1; field <= ReportFieldCount; ++field)
        m_current.rowsOfField[field] = content.skillRowIdsOfField(field);
    m_current.rows = content.allSkillRowIds();
    // Earlier revisions by their own skills, at most a read's worth per field, as the session
    // reads a file of one.
    for (int revision = 1; revision < m_revisions->current(); ++revision) {
        if (!m_revisions->knows(revision))
            continue;
        Skills skills;
        skills.rowsOfField.resize(ReportFieldCount + 1);
        for (const RevisionSkill& skill : m_revisions->skills(revision)) {
            skills.rows.append(skill.row);
            if (skill.fieldNum >= 1 && skill.fieldNum <= ReportFieldCount &&
                skills.rowsOfField[skill.fieldNum].size() < ContentStore::ReadLimit)
                skills.rowsOfField[skill.fieldNum].append(skill.row);
        }
        m_older.insert(revision, skills);
    }
}

CaseloadReader::~CaseloadReader() = default;

const CaseloadReader::Skills* CaseloadReader::skillsOf(int revision) const
{
    const auto found = m_older.constFind(revision);
    return found == m_older.constEnd() ? &m_current : &*found;
}

CaseloadEntry CaseloadReader::read(const QString& file) const
{
    CaseloadEntry entry;
    entry.file = file;
    try {
        readInto(entry);
    } catch (const StoreError& error) {
        entry.problem = error.message();
    } catch (const std::exception& error) {
        entry.problem =
            QStringLiteral("Файл «%1» не прочитан (%2).").arg(shown(file), QString::fromUtf8(error.what()));
    }
    if (!entry.problem.isEmpty()) {
        CaseloadEntry failed;
        failed.file = file;
        failed.problem = entry.problem;
        return failed;
    }
    return entry;
}

void CaseloadReader::readInto(CaseloadEntry& entry) const
{
    // Most files are sound: they are read at once, and only for what the list shows. A file the
    // quick read stumbles on, or finds something in that no sound file holds, gets the full
    // check every read makes, whose sentence says what is wrong with it.
    try {
        if (quickRead(entry))
            return;
    } catch (const StoreError&) {
    }
    AssessmentFileCheck check(entry.file, m_shortDateFormat, nullptr, AssessmentFileCheck::Access::ReadOnly);
    if (!check.run()) {
        entry.problem = check.problem();
        return;
    }
    // Sound after all (a window was saving it a moment ago): read again, and say what fails now.
    const QString file = entry.file;
    entry = CaseloadEntry();
    entry.file = file;
    if (!quickRead(entry) && entry.problem.isEmpty())
        entry.problem =
            QStringLiteral("Файл «%1» не удалось прочитать: откройте его в окне программы.").arg(shown(file));
}

bool CaseloadReader::quickRead(CaseloadEntry& entry) const
{
    const QString& file = entry.file;
    if (!looksLikeOurDatabase(file))
        return false;
    DbConnection connection(DbConnection::uniqueName(QStringLiteral("caseload")),
                            DbConnection::Access::ReadOnly, 1);
    connection.setBusyTimeoutMs(DbConnection::DefaultBusyTimeoutMs);
    connection.openFile(file);
    DbQuery query(connection);
    // One read transaction: a window saving meanwhile cannot mix two states into one line.
    query.execute(QStringLiteral("BEGIN"), {});

    const FileRevision revision = m_revisions->identify(readFileStamp(connection));
    if (revision.kind == FileRevision::Kind::Newer) {
        entry.problem = RevisionCheck{file, revision, m_revisions->current()}.newerRefusal();
        return true;
    }
    entry.revision = revision.revision;

    query.open(
        QStringLiteral("SELECT (SELECT count(*) FROM Profile) AS n, AsSurname, AsName, Research, AsBirthday "
                       "FROM Profile ORDER BY rowid LIMIT 1"),
        {});
    if (query.rowCount() > 0) {
        if (query.integer(0, QStringLiteral("n")) > 1)
            return false;
        entry.hasProfile = true;
        entry.childSurname = query.text(0, QStringLiteral("AsSurname"));
        entry.childName = query.text(0, QStringLiteral("AsName"));
        entry.assessmentDate =
            ProfileDates::parse(query.text(0, QStringLiteral("Research")), m_shortDateFormat);
        entry.birthDate = ProfileDates::parse(query.text(0, QStringLiteral("AsBirthday")), m_shortDateFormat);
        if (!entry.assessmentDate.isValid() || !entry.birthDate.isValid())
            return false;
    }

    const FileRatings ratings = readRatings(connection);
    query.execute(QStringLiteral("COMMIT"), {});
    if (!ratings.plausible)
        return false;

    const bool ownRevision = revision.kind == FileRevision::Kind::Older;
    const Skills& skills = ownRevision ? *skillsOf(revision.revision) : m_current;
    if (!ownRevision) {
        // Rows that do not fit the questionnaire would count ratings of other skills: refused,
        // as by every other command.
        const QSet<int> fileRows(ratings.rows.cbegin(), ratings.rows.cend());
        const QSet<int> skillRows(skills.rows.cbegin(), skills.rows.cend());
        const qsizetype missing = (skillRows - fileRows).size();
        const qsizetype extra = (fileRows - skillRows).size();
        if (missing > 0 || extra > 0) {
            QStringList found;
            if (missing > 0)
                found << QStringLiteral("нет строк оценки для навыков вопросника: %1").arg(missing);
            if (extra > 0)
                found
                    << QStringLiteral("есть строки оценки навыков, которых в вопроснике нет: %1").arg(extra);
            entry.problem = QStringLiteral("В файле «%1» %2. Файл, вероятно, создан для другой версии "
                                           "вопросника.")
                                .arg(shown(file), found.join(QStringLiteral("; ")));
            return true;
        }
    }

    QVector<int> values;
    values.reserve(ReportFieldCount);
    for (int field = 1; field <= ReportFieldCount; ++field) {
        QVector<int> fieldRatings;
        for (int row : skills.rowsOfField.at(field))
            fieldRatings.append(ratings.values.value(row, 0));
        values.append(FieldValues::valueOf(fieldRatings));
    }
    entry.points = FieldValues::pointsOf(values);
    entry.askedSkills = int(skills.rows.size());
    for (int row : skills.rows)
        if (ratings.values.contains(row))
            ++entry.ratedSkills;
    return true;
}

void sortCaseload(QList<CaseloadEntry>& entries)
{
    // Lower-case Cyrillic stands in alphabetical order in Unicode once "ё" is read as "е", so a
    // plain comparison sorts the same on every machine, whatever its locale.
    const auto rank = [](const CaseloadEntry& entry) {
        return !entry.readable() ? 2 : entry.hasProfile ? 0 : 1;
    };
    std::stable_sort(entries.begin(), entries.end(), [&](const CaseloadEntry& a, const CaseloadEntry& b) {
        if (rank(a) != rank(b))
            return rank(a) < rank(b);
        if (rank(a) == 0) {
            if (const int order = comparable(a.childSurname).compare(comparable(b.childSurname)))
                return order < 0;
            if (const int order = comparable(a.childName).compare(comparable(b.childName)))
                return order < 0;
            if (a.birthDate != b.birthDate)
                return a.birthDate < b.birthDate;
            if (a.assessmentDate != b.assessmentDate)
                return a.assessmentDate < b.assessmentDate;
        }
        return a.file < b.file;
    });
}

QList<CaseloadEntry> assessmentsOfChild(const QList<CaseloadEntry>& entries, const QString& surname,
                                        const QString& name, const QDate& birth)
{
    ProfileRecord child;
    child.childSurname = surname;
    child.childName = name;
    child.birthDate = birth;
    QList<CaseloadEntry> found;
    for (const CaseloadEntry& entry : entries) {
        if (!entry.readable() || !entry.hasProfile)
            continue;
        ProfileRecord other;
        other.childSurname = entry.childSurname;
        other.childName = entry.childName;
        other.birthDate = entry.birthDate;
        if (sameChild(child, other))
            found << entry;
    }
    sortCaseload(found);
    return found;
}
