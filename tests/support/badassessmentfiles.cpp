#include "badassessmentfiles.h"

#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <climits>
#include <stdexcept>

namespace BadAssessmentFiles {

namespace {

using Outcome = BadAssessmentFiles::Outcome;

QByteArray bytesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& b : bytes)
        b = char(random.bounded(256));
    return bytes;
}

// A text of one megabyte in UTF-8: words and blanks, no line break.
QString megabyteText() {
    const QString word = QStringLiteral("длинное ");
    QString text;
    text.reserve((1 << 20) / 2);
    while (text.toUtf8().size() < (1 << 20) - 15 * word.size())
        text += word.repeated(1000);
    return text;
}

int pageSizeOf(const QByteArray& file) {
    const int size = (quint8(file.at(16)) << 8) | quint8(file.at(17));
    return size == 1 ? 65536 : size;
}

// Overwrites the root page of a table with noise: the kind of damage a bad disk leaves.
void damageRootPage(const QString& path, const QString& table) {
    const int rootPage =
        TestDb::value(path, QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"), {table}).toInt();
    if (rootPage < 2)
        throw std::runtime_error("no root page for " + table.toStdString());
    QByteArray file = bytesOf(path);
    const int pageSize = pageSizeOf(file);
    file.replace((rootPage - 1) * pageSize, pageSize, randomBytes(pageSize, 7));
    writeBytes(path, file);
}

// Copies path (and a journal beside it) as they stand in the middle of a write, then lets
// the write roll back and puts the copies in place: the state a crash leaves behind.
void freezeMidWrite(const QString& path, const QStringList& setup, const QStringList& writes,
                    const QStringList& companions) {
    const QString frozen = path + QStringLiteral(".frozen");
    {
        TestDb::Connection db(path);
        for (const QString& sql : setup + writes)
            db.exec(sql);
        for (const QString& suffix : QStringList{QString()} + companions) {
            QFile::remove(frozen + suffix);
            if (!QFile::copy(path + suffix, frozen + suffix))
                throw std::runtime_error("nothing to copy at " + (path + suffix).toStdString());
        }
        QSqlQuery(db.db()).exec(QStringLiteral("ROLLBACK"));
    }
    for (const QString& suffix : QStringList{QString()} + companions) {
        QFile::remove(path + suffix);
        QFile::rename(frozen + suffix, path + suffix);
    }
}

Damage refused(const QString& name, std::function<void(const QString&)> apply) {
    return {name, Outcome::Refused, false, false, std::move(apply)};
}

Damage sql(const QString& name, Outcome outcome, const QStringList& statements,
           bool ratingKept = true, bool commentKept = true) {
    return {name, outcome, ratingKept, commentKept,
            [statements](const QString& path) { TestDb::execAll(path, statements); }};
}

QStringList renameColumn(const QString& table, const QString& column, const QString& to) {
    return {QStringLiteral("ALTER TABLE %1 RENAME COLUMN %2 TO %3").arg(table, column, to)};
}

const QString Profile = QStringLiteral(
    "INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, AsName, "
    "AsBirthday) VALUES ('Петрова', 'Анна', 'Ивановна', %1, 'Сидоров', 'Петя', %2)");

} // namespace

void writeSmallTemplate(const QString& path, int questions, int skillsPerQuestion) {
    QFile::remove(path);
    QStringList statements = {
        QStringLiteral("CREATE TABLE Profile (ResSurname TEXT, ResName TEXT, ResPatronymic TEXT, "
                       "Research TEXT, AsSurname TEXT, AsName TEXT, AsBirthday TEXT)"),
        QStringLiteral("CREATE TABLE Yes (QUID TEXT, State INTEGER)"),
        QStringLiteral("CREATE TABLE User (Value INTEGER)"),
        QStringLiteral(
            "CREATE TABLE Fields (FieldNum INTEGER, FieldVal INTEGER, FieldComment TEXT)"),
        QStringLiteral("BEGIN")};
    int skill = 0;
    for (int q = 1; q <= questions; ++q) {
        statements
            << QStringLiteral("INSERT INTO Yes (rowid, QUID, State) VALUES (%1, '%1', 0)").arg(q);
        for (int s = 0; s < skillsPerQuestion; ++s)
            statements
                << QStringLiteral("INSERT INTO User (rowid, Value) VALUES (%1, 0)").arg(++skill);
    }
    for (int field = 1; field <= 80; ++field)
        statements << QStringLiteral("INSERT INTO Fields (rowid, FieldNum, FieldVal, FieldComment) "
                                     "VALUES (%1, %1, 0, '')")
                          .arg(field);
    statements << QStringLiteral("COMMIT");
    TestDb::execAll(path, statements);
}

QVector<Damage> all() {
    const QString longText = megabyteText();
    QVector<Damage> damages;

    // ---- not an assessment file at all -------------------------------------------------
    damages << refused(QStringLiteral("missing file"),
                       [](const QString& path) { QFile::remove(path); });
    damages << refused(QStringLiteral("a folder"), [](const QString& path) {
        QFile::remove(path);
        QDir().mkpath(path);
    });
    damages << refused(QStringLiteral("empty file"),
                       [](const QString& path) { writeBytes(path, {}); });
    damages << refused(QStringLiteral("random bytes"),
                       [](const QString& path) { writeBytes(path, randomBytes(65536, 1)); });
    damages << refused(QStringLiteral("random bytes after an SQLite header"),
                       [](const QString& path) {
                           writeBytes(path, bytesOf(path).left(100) + randomBytes(16384, 2));
                       });
    damages << refused(QStringLiteral("text file"), [](const QString& path) {
        writeBytes(path, QStringLiteral("Фамилия;Имя\nИванова;Анна\n").toUtf8());
    });
    damages << refused(QStringLiteral("truncated to the header"),
                       [](const QString& path) { writeBytes(path, bytesOf(path).left(100)); });
    damages << refused(QStringLiteral("truncated to the first page"), [](const QString& path) {
        const QByteArray file = bytesOf(path);
        writeBytes(path, file.left(pageSizeOf(file)));
    });
    damages << refused(QStringLiteral("truncated to half"), [](const QString& path) {
        const QByteArray file = bytesOf(path);
        writeBytes(path, file.left(file.size() / 2));
    });
    damages << refused(QStringLiteral("truncated in the middle of a page"),
                       [](const QString& path) {
                           const QByteArray file = bytesOf(path);
                           writeBytes(path, file.left(file.size() - pageSizeOf(file) / 2));
                       });
    damages << refused(QStringLiteral("damaged page of User"),
                       [](const QString& path) { damageRootPage(path, QStringLiteral("User")); });
    damages << refused(QStringLiteral("damaged page of Fields"),
                       [](const QString& path) { damageRootPage(path, QStringLiteral("Fields")); });

    // ---- an SQLite file of another shape ---------------------------------------------
    for (const QString& table : {QStringLiteral("Profile"), QStringLiteral("Yes"),
                                 QStringLiteral("User"), QStringLiteral("Fields")}) {
        damages << refused(QStringLiteral("missing table %1").arg(table),
                           [table](const QString& path) {
                               TestDb::execAll(path, {QStringLiteral("DROP TABLE %1").arg(table)});
                           });
    }
    damages << refused(QStringLiteral("no tables at all"), [](const QString& path) {
        TestDb::execAll(path, {QStringLiteral("DROP TABLE Profile"), QStringLiteral("DROP TABLE Yes"),
                      QStringLiteral("DROP TABLE User"), QStringLiteral("DROP TABLE Fields"),
                      QStringLiteral("VACUUM")});
    });
    const QList<QStringList> renamed = {
        {QStringLiteral("Profile"), QStringLiteral("AsBirthday"), QStringLiteral("BirthDate")},
        {QStringLiteral("Yes"), QStringLiteral("State"), QStringLiteral("Answer")},
        {QStringLiteral("Yes"), QStringLiteral("QUID"), QStringLiteral("QuestionKey")},
        {QStringLiteral("User"), QStringLiteral("Value"), QStringLiteral("Rating")},
        {QStringLiteral("Fields"), QStringLiteral("FieldNum"), QStringLiteral("Num")},
        {QStringLiteral("Fields"), QStringLiteral("FieldVal"), QStringLiteral("Val")},
        {QStringLiteral("Fields"), QStringLiteral("FieldComment"), QStringLiteral("Comment")}};
    for (const QStringList& r : renamed) {
        damages << refused(
            QStringLiteral("column %1.%2 named %3").arg(r[0], r[1], r[2]),
            [r](const QString& path) { TestDb::execAll(path, renameColumn(r[0], r[1], r[2])); });
    }
    damages << sql(QStringLiteral("extra tables and columns"), Outcome::Works,
                   {QStringLiteral("CREATE TABLE Notes (Text TEXT)"),
                    QStringLiteral("ALTER TABLE User ADD COLUMN Remark TEXT DEFAULT 'x'"),
                    QStringLiteral("ALTER TABLE Fields ADD COLUMN Extra BLOB")});
    damages << sql(QStringLiteral("Fields is a view"), Outcome::Errors,
                   {QStringLiteral("ALTER TABLE Fields RENAME TO FieldsData"),
                    QStringLiteral("CREATE VIEW Fields AS SELECT * FROM FieldsData")},
                   true, false);

    // ---- the profile -------------------------------------------------------------------
    damages << sql(QStringLiteral("profile without a row"), Outcome::Works, {});
    damages << sql(QStringLiteral("profile with two rows"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("'03.04.2019'")),
                    Profile.arg(QStringLiteral("'2024-02-01'"), QStringLiteral("'2019-04-03'"))});
    damages << sql(QStringLiteral("profile dates written elsewhere (yyyy-MM-dd)"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'2024-02-01'"), QStringLiteral("'2019-04-03'"))});
    damages << refused(
        QStringLiteral("research date that does not exist"), [](const QString& path) {
            TestDb::execAll(path,
                   {Profile.arg(QStringLiteral("'31.02.2024'"), QStringLiteral("'03.04.2019'"))});
        });
    damages << refused(QStringLiteral("birth date NULL"), [](const QString& path) {
        TestDb::execAll(path, {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("NULL"))});
    });
    damages << refused(QStringLiteral("birth date a number"), [](const QString& path) {
        TestDb::execAll(path, {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("45123"))});
    });
    damages << refused(QStringLiteral("research date of a megabyte"), [longText](
                                                                          const QString& path) {
        TestDb::execAll(path,
               {Profile.arg(QStringLiteral("'%1'").arg(longText), QStringLiteral("'03.04.2019'"))});
    });
    damages << sql(QStringLiteral("surname of a megabyte"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("'03.04.2019'")),
                    QStringLiteral("UPDATE Profile SET ResSurname = '%1'").arg(longText)});
    damages << sql(QStringLiteral("profile texts NULL"), Outcome::Works,
                   {Profile.arg(QStringLiteral("'01.02.2024'"), QStringLiteral("'03.04.2019'")),
                    QStringLiteral("UPDATE Profile SET ResSurname = NULL, AsName = NULL")});

    // ---- values: NULLs, texts, numbers out of range --------------------------------
    damages << sql(QStringLiteral("ratings NULL"), Outcome::Works,
                   {QStringLiteral("UPDATE User SET Value = NULL")});
    damages << sql(QStringLiteral("yes states NULL"), Outcome::Works,
                   {QStringLiteral("UPDATE Yes SET State = NULL")});
    damages << sql(QStringLiteral("field values and comments NULL"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldVal = NULL, FieldComment = NULL")});
    damages << sql(QStringLiteral("field numbers NULL"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldNum = NULL")}, true, false);
    damages << sql(QStringLiteral("ratings as text"), Outcome::Errors,
                   {QStringLiteral("UPDATE User SET Value = 'усвоено'")}, false, false);
    damages << sql(QStringLiteral("ratings as blobs"), Outcome::Errors,
                   {QStringLiteral("UPDATE User SET Value = x'0102'")}, false, false);
    damages << sql(QStringLiteral("ratings as reals"), Outcome::Works,
                   {QStringLiteral("UPDATE User SET Value = 1.5")});
    damages << sql(QStringLiteral("yes states as text"), Outcome::Errors,
                   {QStringLiteral("UPDATE Yes SET State = 'да'")}, true, true);
    // The report writes every field's value before it reads them back.
    damages << sql(QStringLiteral("field values as text"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldVal = 'много'")});
    damages << sql(QStringLiteral("field numbers as text"), Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldNum = 'поле ' || FieldNum")}, true,
                   false);
    damages << sql(
        QStringLiteral("ratings 3 and -1"), Outcome::Works,
        {QStringLiteral("UPDATE User SET Value = CASE rowid % 2 WHEN 0 THEN 3 ELSE -1 END")});
    damages << sql(
        QStringLiteral("ratings at the integer limits"), Outcome::Works,
        {QStringLiteral("UPDATE User SET Value = CASE rowid % 2 WHEN 0 THEN %1 ELSE %2 END")
             .arg(INT_MAX)
             .arg(INT_MIN)});
    damages << sql(QStringLiteral("ratings beyond 32 bits"), Outcome::Errors,
                   {QStringLiteral("UPDATE User SET Value = 1099511627776")}, false, false);
    damages << sql(QStringLiteral("field values 7 and -3 where no field number reaches"),
                   Outcome::Works,
                   {QStringLiteral("UPDATE Fields SET FieldNum = FieldNum + 100, "
                                   "FieldVal = CASE rowid % 2 WHEN 0 THEN 7 ELSE -3 END")},
                   true, false);
    damages << sql(
        QStringLiteral("field values at the integer limit where no field number reaches"),
        Outcome::Works,
        {QStringLiteral("UPDATE Fields SET FieldNum = NULL, FieldVal = %1").arg(INT_MAX)}, true,
        false);
    damages << sql(
        QStringLiteral("field values below the integer limit where no field number reaches"),
        Outcome::Works,
        {QStringLiteral("UPDATE Fields SET FieldNum = NULL, FieldVal = %1").arg(INT_MIN)}, true,
        false);

    // ---- rows missing or too many ----------------------------------------------------
    damages << sql(QStringLiteral("Fields empty"), Outcome::Works,
                   {QStringLiteral("DELETE FROM Fields")}, true, false);
    damages << sql(QStringLiteral("Fields with 40 rows"), Outcome::Works,
                   {QStringLiteral("DELETE FROM Fields WHERE FieldNum > 40")});
    damages << sql(QStringLiteral("Fields with 79 rows, field 1 missing"), Outcome::Works,
                   {QStringLiteral("DELETE FROM Fields WHERE FieldNum = 1")}, true, false);
    damages << sql(
        QStringLiteral("Fields with 81 rows"), Outcome::Works,
        {QStringLiteral(
            "INSERT INTO Fields (FieldNum, FieldVal, FieldComment) VALUES (81, 2, '')")});
    damages << sql(QStringLiteral("Fields with 400 rows"), Outcome::Works,
                   {QStringLiteral("INSERT INTO Fields (FieldNum, FieldVal, FieldComment) "
                                   "SELECT FieldNum, 2, 'копия' FROM Fields"),
                    QStringLiteral("INSERT INTO Fields (FieldNum, FieldVal, FieldComment) "
                                   "SELECT FieldNum, 1, 'копия' FROM Fields"),
                    QStringLiteral("INSERT INTO Fields (FieldNum, FieldVal, FieldComment) "
                                   "SELECT FieldNum + 80, 1, '' FROM Fields WHERE rowid <= 80")});
    damages << sql(
        QStringLiteral("Fields in reverse order"), Outcome::Works,
        {QStringLiteral("CREATE TABLE F2 AS SELECT * FROM Fields ORDER BY FieldNum DESC"),
         QStringLiteral("DROP TABLE Fields"), QStringLiteral("ALTER TABLE F2 RENAME TO Fields")});
    damages << sql(QStringLiteral("Yes empty"), Outcome::Works,
                   {QStringLiteral("DELETE FROM Yes")});
    damages << sql(QStringLiteral("User empty"), Outcome::Works,
                   {QStringLiteral("DELETE FROM User")}, false, true);
    damages << sql(QStringLiteral("every question answered yes"), Outcome::Works,
                   {QStringLiteral("UPDATE Yes SET State = 1")});

    // ---- long texts --------------------------------------------------------------------
    damages << sql(
        QStringLiteral("comment of a megabyte"), Outcome::Works,
        {QStringLiteral("UPDATE Fields SET FieldComment = '%1' WHERE FieldNum = 1").arg(longText)});
    damages << sql(QStringLiteral("question key of a megabyte"), Outcome::Works,
                   {QStringLiteral("UPDATE Yes SET QUID = '%1' WHERE rowid = 2").arg(longText)});
    damages << sql(
        QStringLiteral("comment with control characters"), Outcome::Works,
        {QStringLiteral("UPDATE Fields SET FieldComment = 'а' || char(0) || 'б' || char(13) || "
                        "char(27) || '[31m' WHERE FieldNum = 1")});

    // ---- journals ----------------------------------------------------------------------
    damages << sql(QStringLiteral("file in WAL mode"), Outcome::Works,
                   {QStringLiteral("PRAGMA journal_mode=WAL")});
    damages << Damage{
        QStringLiteral("hot journal of a write cut off by a crash"),
        Outcome::Works,
        true,
        true,
        [](const QString& path) {
            freezeMidWrite(path, {QStringLiteral("PRAGMA cache_size=1"), QStringLiteral("BEGIN")},
                           {QStringLiteral("UPDATE User SET Value = 2"),
                            QStringLiteral("UPDATE Fields SET FieldComment = "
                                           "hex(randomblob(600))")},
                           {QStringLiteral("-journal")});
        },
        [](const QString& path) {
            // Only the session's own rating is 2; the cut-off write left nothing.
            const int rated =
                TestDb::value(path, QStringLiteral("SELECT count(*) FROM User WHERE Value = 2")).toInt();
            const int noise = TestDb::value(path, QStringLiteral("SELECT count(*) FROM Fields "
                                                           "WHERE length(FieldComment) = 1200"))
                                  .toInt();
            return rated == 1 && noise == 0
                       ? QString()
                       : QStringLiteral(
                             "the cut-off write shows: %1 ratings of 2, %2 noise comments")
                             .arg(rated)
                             .arg(noise);
        }};
    damages << Damage{
        QStringLiteral("WAL with a commit not yet copied into the file"),
        Outcome::Works,
        true,
        true,
        [](const QString& path) {
            freezeMidWrite(path,
                           {QStringLiteral("PRAGMA journal_mode=WAL"),
                            QStringLiteral("PRAGMA wal_autocheckpoint=0"),
                            QStringLiteral("UPDATE Fields SET FieldComment = 'из журнала' "
                                           "WHERE FieldNum = 2")},
                           {}, {QStringLiteral("-wal")});
        },
        [](const QString& path) {
            const QString comment =
                TestDb::value(path, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 2"))
                    .toString();
            return comment == QStringLiteral("из журнала")
                       ? QString()
                       : QStringLiteral("the committed comment was lost: '%1'").arg(comment);
        }};
    return damages;
}

} // namespace BadAssessmentFiles
