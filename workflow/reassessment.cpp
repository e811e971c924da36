/*
 * Starts a new assessment from an earlier one and keeps track of the ratings brought over.
 * createReassessment first reads the source into plain values (profile, ratings by row, answered
 * questions) and matches them to the skills of today's questionnaire; only then does it create the
 * target and fill it in one transaction. Each rating written there gets a mark, which
 * carriedRatings reads back, clearCarriedRatings takes off and summarizeCarried reduces to a count
 * and a date. These functions hold no state between calls: what they share is in the files.
 */
#include "reassessment.h"

#include "assessmentsession.h"
#include "contentstore.h"
#include "dbconnection.h"
#include "dbquery.h"
#include "filename.h"
#include "profiledates.h"
#include "questionnairerevisions.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The rating rows of a file that hold a value, by row.
QHash<int, int> storedValues(DbConnection& connection)
{
    // One row holding them all: a read keeps only the first fetch batch of rows.
    DbQuery query(connection);
    // The list reads like "3:2,7:0": row 3 holds 2 and row 7 holds 0. Rows without a value are
    // left out, so a row missing from the hash is unrated, which differs from a rating of 0.
    query.open(QStringLiteral("SELECT group_concat(rowid || ':' || Value) AS list FROM User "
                              "WHERE Value IS NOT NULL"),
               {});
    QHash<int, int> values;
    for (const QStringView item :
         QStringView(query.text(0, QStringLiteral("list"))).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        bool rowOk = false, valueOk = false;
        const int row = item.left(colon).toInt(&rowOk);
        const int value = item.mid(colon + 1).toInt(&valueOk);
        // An item whose row or value is not a whole number is dropped instead of being stored as
        // 0.
        if (rowOk && valueOk)
            values.insert(row, value);
    }
    return values;
}

QStringList answeredYes(DbConnection& connection)
{
    DbQuery query(connection);
    // Joined by the control character 31, not a comma, so that a QUID with a comma in it would not
    // be split in two.
    query.open(QStringLiteral("SELECT group_concat(QUID, char(31)) AS list FROM Yes WHERE State = 1"), {});
    return query.text(0, QStringLiteral("list")).split(QChar(31), Qt::SkipEmptyParts);
}

// A skill of today's questionnaire and where its rating stood in the earlier file.
struct Carried
{
    int row = 0; // in the new file
    // Empty, like quid, when the questionnaire has no known revisions; the row alone then names
    // the skill.
    QString key;
    QString quid;
    int value = 0;
};

} // namespace

QString reassessmentFileName(const QString& sourcePath, const QString& childSurname, const QString& childName,
                             const QDate& date)
{
    // The outer simplified() removes the space that join leaves at one end when the surname or the
    // name is empty.
    const QString stem =
        QStringList{childSurname.simplified(), childName.simplified()}.join(QLatin1Char(' ')).simplified();
    const QString dateText = date.toString(QStringLiteral("dd.MM.yyyy"));
    const QDir folder = QFileInfo(sourcePath).absoluteDir();
    for (int attempt = 1;; ++attempt) {
        // For 5 March 2024 the first attempt ends in " 05.03.2024.tlv" and the second in "
        // 05.03.2024 (2).tlv". An invalid date formats as empty text and leaves out the date with
        // its space.
        const QString ending = (dateText.isEmpty() ? QString() : QLatin1Char(' ') + dateText) +
                               (attempt == 1 ? QString() : QStringLiteral(" (%1)").arg(attempt)) +
                               QStringLiteral(".tlv");
        const QString path = folder.filePath(Files::proposedName(stem, ending, QStringLiteral("Оценка")));
        // A link left at the name, even a broken one, counts as taken.
        if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
            return path;
    }
}

// Everything that can refuse the source runs before the target is created, so a refusal up to that
// point leaves nothing at targetPath.
ReassessmentResult createReassessment(const QString& contentPath, const QString& templatePath,
                                      const QString& sourcePath, const QString& targetPath,
                                      const QDate& assessmentDate, const QString& shortDateFormat)
{
    if (!ProfileDates::inRange(assessmentDate))
        throw StoreError(
            QStringLiteral("Дата оценки «%1» невозможна: укажите дату %2. Новая оценка не создана.")
                .arg(assessmentDate.toString(QStringLiteral("dd.MM.yyyy")), ProfileDates::rangeText()));

    // The earlier file: checked as every read is, read-only, not a byte of it changes.
    AssessmentSession source(contentPath, templatePath, shortDateFormat);
    source.openReadOnly(sourcePath);
    if (const QString finding = source.ratingRowsFinding(); !finding.isEmpty())
        throw StoreError(finding +
                         QStringLiteral(" Его оценки нельзя перенести: они попали бы не к тем навыкам."));
    const std::optional<ProfileRecord> profile = source.readProfile();
    if (!profile)
        throw StoreError(QStringLiteral("В файле «%1» нет профиля: новую оценку начинают с оценки, в "
                                        "которой профиль заполнен.")
                             .arg(shown(sourcePath)));
    // Taken while the session still has the file open; it decides below whether ratings are
    // matched by key or by row.
    const FileRevision revision = source.fileRevision();
    source.closeFile();

    ContentStore content;
    content.connect(contentPath);
    const QuestionnaireRevisions revisions = QuestionnaireRevisions::read(content);
    QVector<RevisionSkill> skills;
    if (revisions.known()) {
        skills = revisions.skills(revisions.current());
    } else {
        // A questionnaire without keys: its rows are the only names its skills have.
        for (int row : content.allSkillRowIds())
            skills.append({row, QString(), QString(), 0, 0, QString()});
    }

    ReassessmentResult result;
    result.path = targetPath;
    result.from = profile->assessmentDate;
    QVector<Carried> carried;
    QSet<QString> questions;
    {
        DbConnection earlier(DbConnection::uniqueName(QStringLiteral("reassessment-source")),
                             DbConnection::Access::ReadOnly, 1);
        earlier.openFile(sourcePath);
        DbQuery query(earlier);
        // One transaction around both reads, so that the ratings and the yes answers come from the
        // same state of the file even if another program saves to it in between.
        query.execute(QStringLiteral("BEGIN"), {});
        const QHash<int, int> values = storedValues(earlier);
        for (const QString& quid : answeredYes(earlier))
            questions.insert(quid);
        query.execute(QStringLiteral("COMMIT"), {});

        // Only a file of an older revision needs its skills looked up by key; for the others the
        // row numbers are used as they stand.
        const bool byKey = revision.kind == FileRevision::Kind::Older;
        const auto valueOfRow = [&values](int row) {
            const auto value = values.constFind(row);
            return value == values.constEnd() ? std::nullopt : std::optional<int>(*value);
        };
        // Keys that live on today, under their own name or merged into another. If a and b became
        // c, all three go in, so neither a nor b counts as retired below.
        QSet<QString> currentKeys;
        for (const RevisionSkill& skill : std::as_const(skills)) {
            currentKeys.insert(skill.key);
            for (const QString& merged : revisions.keysMergedInto(skill.key))
                currentKeys.insert(merged);
            // A skill new to today's questionnaire, or one never rated, stays unrated; one that
            // two earlier skills became takes the higher of their ratings.
            const std::optional<int> value =
                byKey ? revisions.carriedRating(revision.revision, skill.key, valueOfRow)
                      : valueOfRow(skill.row);
            // Tests for a missing value, not for zero: a rating of 0 is carried and marked like
            // any other, and its question counts as answered.
            if (!value)
                continue;
            carried.append({skill.row, skill.key, skill.quid, *value});
            if (!skill.quid.isEmpty())
                questions.insert(skill.quid);
        }
        // An old skill whose key is not in the set adds 1 if it was rated 2, but nothing if it was
        // rated 0 or not at all.
        if (byKey)
            for (const RevisionSkill& skill : revisions.skills(revision.revision))
                if (!currentKeys.contains(skill.key) && values.value(skill.row, 0) != 0)
                    ++result.retiredRatings;
    }

    // The new file: the template copied, never over an existing file, and checked.
    AssessmentSession made(contentPath, templatePath, shortDateFormat);
    // Stays outside the try below: if creation fails because the name is taken, the handler's
    // remove would delete a file that is not ours.
    made.createFromTemplate(targetPath);

    try {
        // Declared inside the try, so the connection and its query are destroyed before the
        // handler removes the file.
        DbConnection file(DbConnection::uniqueName(QStringLiteral("reassessment")),
                          DbConnection::Access::ReadWrite, 1);
        file.openFile(targetPath);
        DbQuery query(file);
        // Takes the write lock at once, so a locked file fails here and not after some of the rows
        // are written.
        query.execute(QStringLiteral("BEGIN IMMEDIATE"), {});
        try {
            query.execute(QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, "
                                         "AsSurname, AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                          {profile->assessorSurname, profile->assessorName, profile->assessorPatronymic,
                           ProfileDates::format(assessmentDate), profile->childSurname, profile->childName,
                           ProfileDates::format(profile->birthDate)});
            // A QSet has no fixed order; sorting makes the updates run in the same order each
            // time.
            QStringList sorted(questions.cbegin(), questions.cend());
            std::sort(sorted.begin(), sorted.end());
            for (const QString& quid : std::as_const(sorted))
                result.carriedAnswers +=
                    query.execute(QStringLiteral("UPDATE Yes SET State = 1 WHERE QUID = ?"), {quid}) > 0 ? 1
                                                                                                         : 0;
            CarriedRatings::createTable(file);
            for (const Carried& rating : std::as_const(carried)) {
                // No row updated means the new file has no place for this rating: it gets neither
                // a mark nor a count, so carriedRatings equals the number of ratings written.
                if (query.execute(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"),
                                  {rating.value, rating.row}) == 0)
                    continue;
                CarriedRatings::mark(file, {rating.row, rating.key, result.from});
                ++result.carriedRatings;
            }
            query.execute(QStringLiteral("COMMIT"), {});
        } catch (...) {
            // A rollback that fails as well must not replace the first error, which tells the user
            // the cause.
            try {
                query.execute(QStringLiteral("ROLLBACK"), {});
            } catch (const StoreError&) {
            }
            throw;
        }
    } catch (const StoreError& error) {
        // The file is ours and half made: it must not pass for an assessment.
        QFile::remove(targetPath);
        throw StoreError(
            QStringLiteral("Новая оценка «%1» не создана: %2").arg(shown(targetPath), error.message()));
    }
    return result;
}

QVector<CarriedRatings::Mark> carriedRatings(const QString& path)
{
    DbConnection file(DbConnection::uniqueName(QStringLiteral("carried")), DbConnection::Access::ReadOnly, 1);
    file.openFile(path);
    return CarriedRatings::read(file);
}

int clearCarriedRatings(const QString& path, const QVector<int>& rows)
{
    // With nothing to clear, the file is not even opened for writing.
    if (rows.isEmpty())
        return 0;
    DbConnection file(DbConnection::uniqueName(QStringLiteral("carried")), DbConnection::Access::ReadWrite,
                      1);
    file.openFile(path);
    return CarriedRatings::clear(file, rows);
}

// Marks without a valid date count but do not affect the date: marks of 1 March 2024, no date and
// 1 February 2024 give a count of 3 and 1 February 2024. If no mark has a valid date, from stays
// invalid.
CarriedSummary summarizeCarried(const QVector<CarriedRatings::Mark>& marks)
{
    CarriedSummary summary;
    summary.count = int(marks.size());
    for (const CarriedRatings::Mark& mark : marks)
        if (mark.from.isValid() && (!summary.from.isValid() || mark.from < summary.from))
            summary.from = mark.from;
    return summary;
}

void addCarriedSummary(AssessmentRecord& record)
{
    const CarriedSummary summary = summarizeCarried(carriedRatings(record.file));
    record.carriedUnchecked = summary.count;
    record.carriedFrom = summary.from;
}
