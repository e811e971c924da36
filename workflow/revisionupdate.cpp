#include "revisionupdate.h"

#include "contentstore.h"
#include "dbconnection.h"
#include "dbquery.h"
#include "outputfile.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

namespace {

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QJsonArray jsonRows(DbQuery& query, const QString& sql)
{
    // A read keeps only the first fetch batch of rows: the rows come as one row of JSON.
    query.open(sql, {});
    return QJsonDocument::fromJson(query.text(0, QStringLiteral("list")).toUtf8()).array();
}

// What does not fit between the rating rows of a file and the rows of its revision, in words
// ("строк оценки 289, а навыков в этой редакции 282"); empty when every row is a skill's.
QString rowsMisfit(DbQuery& query, const QVector<RevisionSkill>& skills)
{
    query.open(QStringLiteral("SELECT group_concat(rowid) AS list, count(*) AS n FROM User"), {});
    const int rows = query.integer(0, QStringLiteral("n"));
    QSet<qint64> fileRows;
    for (const QStringView id :
         QStringView(query.text(0, QStringLiteral("list"))).split(QLatin1Char(','), Qt::SkipEmptyParts))
        fileRows.insert(id.toLongLong());
    QSet<qint64> skillRows;
    for (const RevisionSkill& skill : skills)
        skillRows.insert(skill.row);
    const qsizetype missing = (skillRows - fileRows).size();
    const qsizetype extra = (fileRows - skillRows).size();
    if (missing == 0 && extra == 0)
        return {};
    return QStringLiteral("строк оценки в нём %1, а навыков в этой редакции %2 (навыков без строки — %3, "
                          "строк без навыка — %4)")
        .arg(rows)
        .arg(skills.size())
        .arg(missing)
        .arg(extra);
}

// The update itself, on a file held exclusively by the caller's transaction.
RevisionUpdateResult updateHeldFile(const QuestionnaireRevisions& revisions, const QJsonArray& questions,
                                    DbConnection& file, DbQuery& query, const QString& path)
{
    const FileRevision revision = revisions.identify(readFileStamp(file));
    if (revision.kind == FileRevision::Kind::Current && revisions.known()) {
        // Brought up to date since it was asked about: by another window, most likely.
        RevisionUpdateResult current;
        current.alreadyCurrent = true;
        current.path = path;
        current.fromRevision = revision.revision;
        current.toRevision = revision.revision;
        return current;
    }
    if (revision.kind != FileRevision::Kind::Older)
        throw StoreError(
            QStringLiteral("Файл «%1» не из прежней редакции вопросника, которую программа знает: "
                           "обновлять нечего.")
                .arg(shown(path)));
    // Rows the revision does not have would be left behind without a word.
    if (const QString misfit = rowsMisfit(query, revisions.skills(revision.revision)); !misfit.isEmpty())
        throw StoreError(QStringLiteral("Файл «%1» не обновлён: он помечен вопросником редакции %2, но %3. "
                                        "Перенести оценки по такому файлу нельзя, не потеряв их; файл не "
                                        "изменён.")
                             .arg(shown(path))
                             .arg(revision.revision)
                             .arg(misfit));

    RevisionUpdateResult result;
    result.path = path;
    result.fromRevision = revision.revision;
    result.toRevision = revisions.current();
    result.copyPath = revisionCopyName(path, revision.revision);
    QString cause;
    // Through the update's own connection: the file is never opened anew while it is held.
    if (!file.copyFileTo(result.copyPath, &cause)) {
        if (cause.isEmpty())
            cause = QStringLiteral("копия записана не целиком");
        throw RevisionCopyError(QStringLiteral("Файл «%1» не обновлён: не удалось сохранить его копию «%2» — "
                                               "%3. Файл не изменён.")
                                    .arg(shown(path), shown(result.copyPath), cause),
                                cause);
    }
    // Rows that hold no rating yet are left out: their skills stay unrated.
    QHash<int, int> oldValues;
    for (const QJsonValue& row : jsonRows(query, QStringLiteral("SELECT json_group_array(json_array(rowid, "
                                                                "Value)) AS list FROM User "
                                                                "WHERE Value IS NOT NULL")))
        oldValues.insert(row.toArray().at(0).toInt(), row.toArray().at(1).toInt());
    QHash<QString, int> oldYes;
    for (const QJsonValue& row :
         jsonRows(query, QStringLiteral("SELECT json_group_array(json_array(QUID, State)) AS list FROM Yes")))
        oldYes.insert(row.toArray().at(0).toString(), row.toArray().at(1).toInt());

    const QVector<RevisionSkill> current = revisions.skills(revisions.current());
    QSet<QString> carriedKeys;
    QSet<QString> ratedQuestions;
    const auto oldValue = [&oldValues](int row) {
        return oldValues.contains(row) ? std::optional<int>(oldValues.value(row)) : std::nullopt;
    };
    query.execute(QStringLiteral("DELETE FROM User"), {});
    for (const RevisionSkill& skill : current) {
        carriedKeys.insert(skill.key);
        for (const QString& merged : revisions.keysMergedInto(skill.key))
            carriedKeys.insert(merged);
        // A skill new in this revision, or one never rated, keeps no value; a skill that two
        // old ones became takes the higher of their ratings.
        const std::optional<int> value = revisions.carriedRating(revision.revision, skill.key, oldValue);
        // «Не используется» is a rating carried like any other.
        if (value)
            ++result.movedRatings;
        if (value.value_or(0) != 0)
            ratedQuestions.insert(skill.quid);
        query.execute(QStringLiteral("INSERT INTO User (rowid, Value) VALUES (?, ?)"),
                      {skill.row, value ? QVariant(*value) : QVariant()});
    }
    for (const RevisionSkill& skill : revisions.skills(revision.revision))
        if (!carriedKeys.contains(skill.key) && oldValues.contains(skill.row))
            ++result.retiredRatings;

    query.execute(QStringLiteral("DELETE FROM Yes"), {});
    int questionRow = 0;
    for (const QJsonValue& value : questions) {
        const QString quid = value.toString();
        const int state = oldYes.value(quid, 0) == 1 || ratedQuestions.contains(quid) ? 1 : 0;
        query.execute(QStringLiteral("INSERT INTO Yes (rowid, QUID, State) VALUES (?, ?, ?)"),
                      {++questionRow, quid, state});
    }
    // Both live in the file's header page and so change with the transaction.
    query.execute(QStringLiteral("PRAGMA application_id = %1").arg(AssessmentApplicationId), {});
    query.execute(QStringLiteral("PRAGMA user_version = %1").arg(revisions.current()), {});
    return result;
}

} // namespace

QString RevisionCheck::updateQuestion() const
{
    return QStringLiteral("Файл «%1» создан с прежним вопросником (редакция %2), а программа работает с "
                          "вопросником редакции %3: навыки в нём пронумерованы иначе.\n\n"
                          "Обновить файл? Программа сначала сохранит его копию рядом, затем перенесёт "
                          "каждую оценку к её навыку в нынешнем вопроснике. Профиль и комментарии не "
                          "меняются.\n\n"
                          "Если не обновлять, файл откроется только для чтения: в него ничего не будет "
                          "записано.")
        .arg(shown(path))
        .arg(file.revision)
        .arg(programRevision);
}

QString RevisionCheck::readOnlyNotice() const
{
    return QStringLiteral("Файл «%1» открыт только для чтения: он создан с вопросником редакции %2, и в "
                          "него ничего не записывается. Оценки показаны у тех же навыков нынешнего "
                          "вопросника. Чтобы продолжить оценку, откройте файл снова и согласитесь "
                          "обновить его.")
        .arg(shown(path))
        .arg(file.revision);
}

QString RevisionCheck::notWritableNotice(const QString& writeProblem) const
{
    return QStringLiteral("Файл «%1» открыт только для чтения: он создан с вопросником редакции %2, а "
                          "обновить его там, где он лежит, нельзя. %3\n\nВ файл ничего не записывается; "
                          "оценки показаны у тех же навыков нынешнего вопросника. Чтобы продолжить оценку, "
                          "скопируйте файл в папку, где у вас есть право на запись, и откройте копию: "
                          "программа предложит её обновить.")
        .arg(shown(path))
        .arg(file.revision)
        .arg(writeProblem);
}

QString RevisionCheck::copyFailedNotice(const QString& cause) const
{
    return QStringLiteral("Файл «%1» не обновлён и открыт только для чтения: перед обновлением программа "
                          "сохраняет рядом с ним копию файла в прежнем виде, а сохранить её не удалось — "
                          "%2.\n\nФайл не изменён, и в него ничего не записывается; оценки показаны у тех "
                          "же навыков нынешнего вопросника. Чтобы обновить его, устраните причину (или "
                          "скопируйте файл в папку, где у вас есть право на запись и хватает места) и "
                          "откройте файл снова.")
        .arg(shown(path), cause);
}

QString RevisionCheck::newerRefusal() const
{
    return QStringLiteral("Файл «%1» создан более новой версией программы (вопросник редакции %2, а эта "
                          "программа знает редакции до %3). Записывать в него эта программа не будет, "
                          "чтобы не сохранить оценки не у тех навыков: обновите программу.")
        .arg(shown(path))
        .arg(file.revision)
        .arg(programRevision);
}

QString RevisionCheck::unknownWarning() const
{
    if (file.stamped)
        return QStringLiteral("Для файла «%1» вопросник неизвестен: файл помечен программой, но номер "
                              "редакции вопросника в нём неверный. Оценки читаются по номерам строк, как "
                              "записаны.")
            .arg(shown(path));
    if (file.foreign)
        return QStringLiteral("Для файла «%1» вопросник неизвестен: файл помечен другой программой. Оценки "
                              "читаются по номерам строк, как записаны.")
            .arg(shown(path));
    return QStringLiteral("Для файла «%1» вопросник неизвестен: файл не помечен программой, а число его "
                          "навыков не совпадает ни с одной известной редакцией. Оценки читаются по "
                          "номерам строк, как записаны.")
        .arg(shown(path));
}

QString RevisionCheck::describe() const
{
    if (programRevision == 0)
        return {};
    switch (file.kind) {
    case FileRevision::Kind::Current:
        return revisionName(file.revision);
    case FileRevision::Kind::Older:
        return QStringLiteral("%1, старше вопросника программы (%2)")
            .arg(revisionName(file.revision), revisionName(programRevision));
    case FileRevision::Kind::Newer:
        return QStringLiteral("%1, новее вопросника программы (%2): обновите программу")
            .arg(revisionName(file.revision), revisionName(programRevision));
    case FileRevision::Kind::Unknown:
        break;
    }
    return QStringLiteral("вопросник неизвестен");
}

RevisionCheck checkRevision(const QString& contentPath, const QString& path)
{
    QuestionnaireRevisions revisions;
    try {
        ContentStore content;
        content.connect(contentPath);
        revisions = QuestionnaireRevisions::read(content);
    } catch (const StoreError&) {
        // Without the questionnaire no revision is known; its first read reports the fault.
    }
    DbConnection file(DbConnection::uniqueName(QStringLiteral("revision")), DbConnection::Access::ReadOnly,
                      1);
    file.openFile(path);
    RevisionCheck check;
    check.path = path;
    check.programRevision = revisions.current();
    check.file = revisions.identify(readFileStamp(file));
    return check;
}

QString RevisionUpdateResult::notice() const
{
    if (alreadyCurrent)
        return QStringLiteral("Файл «%1» уже обновлён до вопросника редакции %2 (например, в другом окне "
                              "программы): переносить нечего, и копия не сделана.")
            .arg(shown(path))
            .arg(toRevision);
    QString text = QStringLiteral("Файл обновлён до вопросника редакции %1: перенесено оценок — %2. Копия "
                                  "файла в прежнем виде сохранена как «%3».")
                       .arg(toRevision)
                       .arg(movedRatings)
                       .arg(shown(copyPath));
    if (retiredRatings > 0)
        text += QStringLiteral(" Не перенесено оценок навыков, которых в нынешнем вопроснике нет: %1; "
                               "они остались в копии.")
                    .arg(retiredRatings);
    return text;
}

QString revisionCopyName(const QString& path, int revision)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // A long name is shortened so that the copy's name, with its mark and a number, still fits
    // the 255 bytes a file system takes.
    const QString mark = QStringLiteral(" (%1)").arg(revisionName(revision));
    constexpr qsizetype MaxNameBytes = 255;
    constexpr qsizetype NumberBytes = 8; // " (12345)"
    QString stem = info.completeBaseName();
    while (!stem.isEmpty() && (stem + mark + suffix).toUtf8().size() + NumberBytes > MaxNameBytes)
        stem.chop(stem.size() >= 2 && stem.at(stem.size() - 1).isLowSurrogate() ? 2 : 1);
    const QString base = info.dir().filePath(stem + mark);
    for (int attempt = 1;; ++attempt) {
        const QString name =
            attempt == 1 ? base + suffix : QStringLiteral("%1 (%2)%3").arg(base).arg(attempt).arg(suffix);
        // A link at the name, a dangling one too, takes the name as much as a file does.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

RevisionUpdateResult updateToCurrentRevision(const QString& contentPath, const QString& path)
{
    ContentStore content;
    content.connect(contentPath);
    const QuestionnaireRevisions revisions = QuestionnaireRevisions::read(content);
    DbQuery contentQuery(content.connection());
    const QJsonArray questions =
        jsonRows(contentQuery, QStringLiteral("SELECT json_group_array(QUID) AS list FROM "
                                              "(SELECT QUID FROM Questions ORDER BY rowid)"));

    DbConnection file(DbConnection::uniqueName(QStringLiteral("revisionupdate")),
                      DbConnection::Access::ReadWrite, 1);
    file.openFile(path);
    DbQuery query(file);
    // The file is held from before its stamp is read until it is stamped anew: no other
    // program reads it half moved, and a second update (another window that asked the same
    // question) finds it current and moves nothing. The copy is made while it is held too, so
    // it is the file as its last save left it.
    query.execute(QStringLiteral("BEGIN EXCLUSIVE"), {});
    try {
        RevisionUpdateResult result = updateHeldFile(revisions, questions, file, query, path);
        query.execute(result.alreadyCurrent ? QStringLiteral("ROLLBACK") : QStringLiteral("COMMIT"), {});
        return result;
    } catch (...) {
        try {
            query.execute(QStringLiteral("ROLLBACK"), {});
        } catch (const StoreError&) {
        }
        throw;
    }
}
