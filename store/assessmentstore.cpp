#include "assessmentstore.h"

#include "profiledates.h"
#include "storeerror.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace {

const QStringList ProfileColumns = {
    QStringLiteral("ResSurname"), QStringLiteral("ResName"), QStringLiteral("ResPatronymic"),
    QStringLiteral("Research"),   QStringLiteral("AsSurname"), QStringLiteral("AsName"),
    QStringLiteral("AsBirthday")};

QVariantList profileValues(const ProfileRow& p)
{
    return {p.ResSurname, p.ResName, p.ResPatronymic, p.Research, p.AsSurname, p.AsName, p.AsBirthday};
}

// Any read on a connection that may write plays a hot journal back, restoring the last
// committed state; a journal that is not hot (its writer still runs) is left alone. A file
// that cannot even be read is left to the check that follows.
void rollBackInterruptedWrite(const QString& path)
{
    DbConnection recovery(DbConnection::uniqueName(QStringLiteral("recovery")),
                          DbConnection::Access::ReadWrite, 1);
    // A journal whose writer still holds the file is no crash: do not wait for it here, the
    // check that follows waits and reports the busy file.
    recovery.setBusyTimeoutMs(0);
    recovery.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    try {
        recovery.open();
        DbQuery(recovery).open(QStringLiteral("SELECT count(*) FROM sqlite_master"), {});
    } catch (const StoreError&) {
    }
}

} // namespace

AssessmentStore::AssessmentStore()
    : dbUserConn(DbConnection::uniqueName(QStringLiteral("dbUserConn")),
                 DbConnection::Access::ReadWrite, ReadLimit),
      dbUserPQuery(dbUserConn), dbUserYQuery(dbUserConn), dbUserUQuery(dbUserConn),
      dbUserFQuery(dbUserConn)
{
}

void AssessmentStore::connect(const QString& path, Access access)
{
    disconnect();
    dbUserConn.setAccess(access);
    dbUserConn.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    dbUserConn.open();
}

void AssessmentStore::disconnect()
{
    dbUserPQuery.close();
    dbUserYQuery.close();
    dbUserUQuery.close();
    dbUserFQuery.close();
    dbUserConn.close();
}

QString AssessmentStore::problemWith(const QString& path, const QString& shortDateFormat,
                                     Access access)
{
    const QString shown = QDir::toNativeSeparators(path);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        return QStringLiteral("Файл «%1» не найден.").arg(shown);
    if (!info.isFile())
        return QStringLiteral("«%1» не является файлом.").arg(shown);
    if (!info.isReadable())
        return QStringLiteral("Нет доступа к файлу «%1».").arg(shown);
    const QString journal = path + QStringLiteral("-journal");
    if (access == Access::ReadOnly) {
        // Playing the journal back would change the file: a reader leaves that to the window.
        if (QFileInfo(journal).size() > 0)
            return QStringLiteral("Последняя запись в файл «%1» не была завершена (рядом лежит "
                                  "«%2»). Откройте файл в окне программы, чтобы восстановить "
                                  "его, и повторите.")
                .arg(shown, QDir::toNativeSeparators(journal));
        // A file in WAL mode is read through a private copy (WalSnapshot): nothing appears
        // beside it.
    } else {
        if (!info.isWritable())
            return QStringLiteral("Файл «%1» доступен только для чтения: оценки в нём нельзя "
                                  "сохранить. Снимите защиту от записи или скопируйте файл.")
                .arg(shown);
        if (!QFileInfo(info.absolutePath()).isWritable())
            return QStringLiteral("Папка файла «%1» недоступна для записи: оценки нельзя будет "
                                  "сохранить. Переместите файл в другую папку.")
                .arg(shown);
        // A write cut off by a crash leaves a journal that only a connection allowed to write
        // may play back; the read-only probe below would refuse the file because of it.
        if (QFileInfo::exists(journal))
            rollBackInterruptedWrite(path);
    }

    DbConnection probe(DbConnection::uniqueName(QStringLiteral("probe")),
                       DbConnection::Access::ReadOnly, ReadLimit);
    probe.setBusyTimeoutMs(DbConnection::DefaultBusyTimeoutMs);
    probe.setParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("Database=") + path});
    try {
        probe.open();
        DbQuery query(probe);
        query.open(QStringLiteral("PRAGMA quick_check"), {});
        if (query.rowCount() == 0 || query.text(0, QStringLiteral("quick_check")) != QLatin1String("ok"))
            return QStringLiteral("Файл «%1» повреждён.").arg(shown);

        const QList<QPair<QString, QStringList>> required = {
            {QStringLiteral("Profile"), ProfileColumns},
            {QStringLiteral("Yes"), {QStringLiteral("QUID"), QStringLiteral("State")}},
            {QStringLiteral("User"), {QStringLiteral("Value")}},
            {QStringLiteral("Fields"),
             {QStringLiteral("FieldNum"), QStringLiteral("FieldVal"), QStringLiteral("FieldComment")}}};
        for (const auto& [table, columns] : required) {
            query.open(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table});
            if (query.rowCount() == 0)
                return QStringLiteral("Файл «%1» не является файлом оценки: нет таблицы %2.")
                    .arg(shown, table);
            QSet<QString> present;
            for (int i = 0; i < query.rowCount(); ++i)
                present.insert(query.text(i, QStringLiteral("name")).toLower());
            for (const QString& column : columns) {
                if (!present.contains(column.toLower()))
                    return QStringLiteral("Файл «%1» не является файлом оценки: в таблице %2 нет "
                                          "столбца %3.")
                        .arg(shown, table, column);
            }
        }

        query.open(QStringLiteral("SELECT Research, AsBirthday FROM Profile"), {});
        if (query.rowCount() > 0) {
            for (const QString& column : {QStringLiteral("Research"), QStringLiteral("AsBirthday")}) {
                const QString stored = query.text(0, column);
                if (!ProfileDates::parse(stored, shortDateFormat).isValid())
                    return QStringLiteral("В файле «%1» записана дата, которую нельзя прочитать "
                                          "(%2: «%3»).")
                        .arg(shown, column, stored.left(40));
            }
        }
    } catch (const StoreError& error) {
        if (error.kind() == StoreError::Kind::Busy)
            return error.message();
        return QStringLiteral("Файл «%1» не является файлом оценки или повреждён (%2).")
            .arg(shown, error.message());
    }
    return {};
}

QStringList AssessmentStore::integrityFindings()
{
    // A query of its own: the check must not drop what the other statements keep.
    DbQuery query(dbUserConn);
    query.open(QStringLiteral("PRAGMA integrity_check"), {});
    QStringList findings;
    for (int i = 0; i < query.rowCount(); ++i) {
        const QString line = query.text(i, QStringLiteral("integrity_check"));
        if (line != QLatin1String("ok"))
            findings.append(line);
    }
    return findings;
}

std::optional<ProfileRow> AssessmentStore::readProfile()
{
    dbUserPQuery.open(QStringLiteral("SELECT * FROM Profile"), {});
    if (dbUserPQuery.rowCount() == 0)
        return std::nullopt;
    ProfileRow p;
    p.ResSurname = dbUserPQuery.text(0, ProfileColumns[0]);
    p.ResName = dbUserPQuery.text(0, ProfileColumns[1]);
    p.ResPatronymic = dbUserPQuery.text(0, ProfileColumns[2]);
    p.Research = dbUserPQuery.text(0, ProfileColumns[3]);
    p.AsSurname = dbUserPQuery.text(0, ProfileColumns[4]);
    p.AsName = dbUserPQuery.text(0, ProfileColumns[5]);
    p.AsBirthday = dbUserPQuery.text(0, ProfileColumns[6]);
    return p;
}

void AssessmentStore::insertProfile(const ProfileRow& profile)
{
    dbUserPQuery.execute(QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, "
                                        "Research, AsSurname, AsName, AsBirthday) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         profileValues(profile));
}

int AssessmentStore::updateProfile(const ProfileRow& profile)
{
    QVariantList values = profileValues(profile);
    values.append(1);
    return dbUserPQuery.execute(QStringLiteral("UPDATE Profile SET ResSurname = ?, ResName = ?, "
                                               "ResPatronymic = ?, Research = ?, AsSurname = ?, "
                                               "AsName = ?, AsBirthday = ? WHERE rowid = ?"),
                                values);
}

void AssessmentStore::setYes(const QString& quid)
{
    dbUserYQuery.execute(QStringLiteral("UPDATE Yes SET State = 1 WHERE QUID = ?"), {quid});
}

int AssessmentStore::yesState(const QString& quid)
{
    dbUserYQuery.open(QStringLiteral("SELECT State FROM Yes WHERE QUID = ?"), {quid});
    return dbUserYQuery.integer(0, QStringLiteral("State"));
}

std::optional<int> AssessmentStore::readValue(int rowId)
{
    dbUserUQuery.open(QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId});
    if (dbUserUQuery.rowCount() == 0)
        return std::nullopt;
    return dbUserUQuery.integer(0, QStringLiteral("Value"));
}

void AssessmentStore::setValue(int rowId, int value)
{
    dbUserUQuery.execute(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"), {value, rowId});
}

QString AssessmentStore::readFieldComment(int fieldNum)
{
    dbUserFQuery.open(QStringLiteral("SELECT * FROM Fields WHERE FieldNum = ?"), {fieldNum});
    return dbUserFQuery.text(0, QStringLiteral("FieldComment"));
}

void AssessmentStore::setFieldComment(int fieldNum, const QString& comment)
{
    dbUserFQuery.execute(QStringLiteral("UPDATE Fields SET FieldComment = ? WHERE FieldNum = ?"),
                         {comment, fieldNum});
}

void AssessmentStore::setFieldVal(int fieldNum, int value)
{
    dbUserFQuery.execute(QStringLiteral("UPDATE Fields SET FieldVal = ? WHERE FieldNum = ?"),
                         {value, fieldNum});
}

QVector<int> AssessmentStore::readFieldVals()
{
    dbUserFQuery.open(QStringLiteral("SELECT FieldVal FROM Fields"), {});
    QVector<int> values;
    for (int i = 0; i < dbUserFQuery.rowCount(); ++i)
        values.append(dbUserFQuery.integer(i, QStringLiteral("FieldVal")));
    return values;
}
