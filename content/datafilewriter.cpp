#include "datafilewriter.h"

#include "questionnairerevisions.h"
#include "questionnairevalidator.h"
#include "reportfields.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <filesystem>
#include <stdexcept>

namespace {

class WriteError : public std::runtime_error
{
public:
    explicit WriteError(const QString& message) : std::runtime_error(message.toStdString()), text(message) {}
    QString text;
};

// A fresh SQLite file under its own connection name, removed with the object.
class NewSqliteFile
{
public:
    explicit NewSqliteFile(const QString& path)
        : m_connectionName(QStringLiteral("talvenor_content_writer_%1").arg(++s_serial))
    {
        if (QFile::exists(path) && !QFile::remove(path))
            throw WriteError(QStringLiteral("не удалось удалить старый файл %1").arg(path));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        db.setDatabaseName(path);
        if (!db.open())
            throw WriteError(QStringLiteral("не удалось создать %1: %2").arg(path, db.lastError().text()));
    }

    ~NewSqliteFile()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_connectionName);
    }

    NewSqliteFile(const NewSqliteFile&) = delete;
    NewSqliteFile& operator=(const NewSqliteFile&) = delete;

    // One statement, every value bound.
    void run(const QString& sql, const QVariantList& values = {})
    {
        QSqlQuery query(QSqlDatabase::database(m_connectionName, false));
        if (!query.prepare(sql))
            throw WriteError(query.lastError().text());
        for (const QVariant& value : values)
            query.addBindValue(value);
        if (!query.exec())
            throw WriteError(query.lastError().text());
    }

    // Rows go in within one transaction; the file is then compacted, which SQLite does
    // only outside a transaction.
    template <typename Fill> void fill(Fill&& rows)
    {
        run(QStringLiteral("BEGIN"));
        rows();
        run(QStringLiteral("COMMIT"));
        run(QStringLiteral("VACUUM"));
    }

private:
    static inline int s_serial = 0;
    QString m_connectionName;
};

void writeContent(const Questionnaire& questionnaire, const QList<Questionnaire>& earlier,
                  const QString& path)
{
    NewSqliteFile file(path);
    file.run(QStringLiteral("CREATE TABLE Questions (QUID TEXT, Statement TEXT, Question TEXT, "
                            "Next TEXT, NoJump TEXT, Previous TEXT)"));
    // No index on Skills: the program reads a question's skills without ordering and relies
    // on getting them in rowid order. Key is the skill's stable key.
    file.run(QStringLiteral("CREATE TABLE Skills (QUID TEXT, FieldNum INTEGER, Level INTEGER, "
                            "Skill INTEGER, Text TEXT, Key TEXT)"));
    // The revision of this questionnaire, and every skill of each earlier revision under the row
    // its rating takes in a file of that revision: a file of any revision is read by key.
    file.run(QStringLiteral("CREATE TABLE QuestionnaireRevision (Revision INTEGER)"));
    file.run(QStringLiteral("CREATE TABLE RevisionSkills (Revision INTEGER, Row INTEGER, Key TEXT, "
                            "QUID TEXT, FieldNum INTEGER, Skill INTEGER, Text TEXT)"));
    // Retired keys whose ratings a skill of this questionnaire takes over (two skills of one
    // field merged): IntoKey is the skill that holds them now, a chain of merges followed.
    file.run(QStringLiteral("CREATE TABLE MergedKeys (Key TEXT, IntoKey TEXT)"));
    file.fill([&] {
        QHash<QString, QString> into;
        for (const KeyMerge& merge : questionnaire.merges)
            into.insert(merge.from, merge.into);
        for (const KeyMerge& merge : questionnaire.merges) {
            QString target = merge.into;
            for (int step = 0; into.contains(target) && step < into.size(); ++step)
                target = into.value(target);
            file.run(QStringLiteral("INSERT INTO MergedKeys (Key, IntoKey) VALUES (?, ?)"),
                     {merge.from, target});
        }
        int questionRowId = 0;
        int skillRowId = 0;
        for (const SourceQuestion& q : questionnaire.questions) {
            file.run(QStringLiteral("INSERT INTO Questions (rowid, QUID, Statement, Question, "
                                    "Next, NoJump, Previous) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {++questionRowId, q.quid, q.statement, q.question, q.next, q.noJump, q.previous});
            for (const SourceSkill& s : q.skills)
                file.run(
                    QStringLiteral("INSERT INTO Skills (rowid, QUID, FieldNum, Level, Skill, "
                                   "Text, Key) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {++skillRowId, q.quid, s.fieldNum, fieldLevel(s.fieldNum), s.category, s.text, s.key});
        }
        if (questionnaire.revision > 0)
            file.run(QStringLiteral("INSERT INTO QuestionnaireRevision (Revision) VALUES (?)"),
                     {questionnaire.revision});
        for (const Questionnaire& revision : earlier) {
            if (revision.revision < 1 || revision.revision >= questionnaire.revision)
                continue;
            int row = 0;
            for (const SourceQuestion& q : revision.questions)
                for (const SourceSkill& s : q.skills)
                    file.run(QStringLiteral("INSERT INTO RevisionSkills (Revision, Row, Key, QUID, FieldNum, "
                                            "Skill, Text) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                             {revision.revision, ++row, s.key, q.quid, s.fieldNum, s.category, s.text});
        }
    });
}

void writeTemplate(const Questionnaire& questionnaire, const QString& path)
{
    NewSqliteFile file(path);
    file.run(QStringLiteral("CREATE TABLE Profile (ResSurname TEXT, ResName TEXT, "
                            "ResPatronymic TEXT, Research TEXT, AsSurname TEXT, AsName TEXT, "
                            "AsBirthday TEXT)"));
    file.run(QStringLiteral("CREATE TABLE Yes (QUID TEXT, State INTEGER)"));
    // A rating row holds no value until the assessor sets the rating: every reader takes the
    // missing value as 0, and the window tells a rating never set from one set to 0.
    file.run(QStringLiteral("CREATE TABLE User (Value INTEGER)"));
    file.run(QStringLiteral("CREATE TABLE Fields (FieldNum INTEGER, FieldVal INTEGER, "
                            "FieldComment TEXT)"));
    // The header says whose file it is and which questionnaire its rows follow; every
    // assessment file copied from the template carries both.
    file.run(QStringLiteral("PRAGMA application_id = %1").arg(AssessmentApplicationId));
    file.run(QStringLiteral("PRAGMA user_version = %1").arg(qMax(questionnaire.revision, 0)));
    file.fill([&] {
        int questionRowId = 0;
        int skillRowId = 0;
        for (const SourceQuestion& q : questionnaire.questions) {
            file.run(QStringLiteral("INSERT INTO Yes (rowid, QUID, State) VALUES (?, ?, 0)"),
                     {++questionRowId, q.quid});
            for (int i = 0; i < q.skills.size(); ++i)
                file.run(QStringLiteral("INSERT INTO User (rowid, Value) VALUES (?, NULL)"), {++skillRowId});
        }
        for (int field = 1; field <= ReportFieldCount; ++field)
            file.run(QStringLiteral("INSERT INTO Fields (rowid, FieldNum, FieldVal, FieldComment) "
                                    "VALUES (?, ?, 0, '')"),
                     {field, field});
    });
}

template <typename Write> bool attempt(Write&& write, QString* error)
{
    try {
        write();
        return true;
    } catch (const WriteError& e) {
        if (error)
            *error = e.text;
        return false;
    }
}

} // namespace

bool writeContentDatabase(const Questionnaire& questionnaire, const QString& path, QString* error,
                          const QList<Questionnaire>& earlier)
{
    return attempt([&] { writeContent(questionnaire, earlier, path); }, error);
}

bool writeAssessmentTemplate(const Questionnaire& questionnaire, const QString& path, QString* error)
{
    return attempt([&] { writeTemplate(questionnaire, path); }, error);
}

bool writeDataFiles(const Questionnaire& questionnaire, const QString& folder, QString* error,
                    const QList<Questionnaire>& earlier)
{
    const QDir dir(folder);
    const QString content = dir.filePath(ContentDatabaseFileName);
    const QString templ = dir.filePath(TemplateFileName);
    const QString contentPart = content + QStringLiteral(".part");
    const QString templPart = templ + QStringLiteral(".part");

    const bool written = attempt(
        [&] {
            writeContent(questionnaire, earlier, contentPart);
            writeTemplate(questionnaire, templPart);
        },
        error);
    if (!written) {
        QFile::remove(contentPart);
        QFile::remove(templPart);
        return false;
    }
    std::error_code failure;
    std::filesystem::rename(contentPart.toStdU16String(), content.toStdU16String(), failure);
    if (!failure)
        std::filesystem::rename(templPart.toStdU16String(), templ.toStdU16String(), failure);
    if (failure) {
        QFile::remove(contentPart);
        QFile::remove(templPart);
        if (error)
            *error = QStringLiteral("не удалось переименовать готовые файлы в %1: %2")
                         .arg(folder, QString::fromStdString(failure.message()));
        return false;
    }
    return true;
}
