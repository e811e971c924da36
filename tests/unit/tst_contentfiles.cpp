/*
 * Compares the content database and the template in the build folder with the questionnaire
 * source, then runs the code and the command-line tool that produce such files. SQL queries run on
 * copies placed in a temporary folder, and expected rows are built as text joined by '|', the same
 * form the query helper returns. Rowids tie the data together: row n of Skills belongs to row n of
 * the template's User table. The writer and tool tests work in temporary folders of their own, so
 * they leave the build folder as it was.
 */
#include "contentstore.h"
#include "datafilewriter.h"
#include "questionnaireparser.h"
#include "questionnairevalidator.h"
#include "skillkeycheck.h"

#include <QDir>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString shippedSource = QStringLiteral(TALVENOR_SOURCE_DIR "/content/questionnaire.txt");

// Gives an empty array when the file cannot be opened, so a caller that compares two results first
// has to check that one of them is not empty.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A read-only connection to a copy of a file, closed and removed with the object.
class ReadOnlyCopy
{
public:
    // Qt keeps connections in a global registry by name, and adding a name again replaces the
    // earlier connection. The serial number lets two copies, such as content and template, be open
    // in one test.
    ReadOnlyCopy(const QString& original, const QTemporaryDir& dir)
        : m_name(QStringLiteral("copy_%1").arg(++s_serial))
    {
        const QString copy = dir.filePath(QFileInfo(original).fileName());
        // QFile::copy refuses to overwrite, and several tests copy the same file name into the
        // shared folder.
        QFile::remove(copy);
        QVERIFY(QFile::copy(original, copy));
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(copy);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QVERIFY(db.open());
    }
    ~ReadOnlyCopy()
    {
        // The false argument fetches the connection without reopening it. The handle is a
        // temporary that dies with this statement, so none is left when removeDatabase runs, which
        // would otherwise warn that the connection is still in use.
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Every row of a statement, each row its columns joined by '|'.
    QStringList rows(const QString& sql) const
    {
        QSqlQuery query(QSqlDatabase::database(m_name, false));
        // A failed statement becomes one row reading "error", so the comparison in the test fails
        // visibly instead of matching an expected empty list.
        if (!query.exec(sql))
            return {QStringLiteral("error")};
        QStringList result;
        while (query.next()) {
            QStringList columns;
            // NULL is spelled out because toString() would turn it into an empty string: a row of
            // 1 and NULL reads "1|NULL", a row of 1 and '' reads "1|".
            for (int i = 0; i < query.record().count(); ++i)
                columns << (query.value(i).isNull() ? QStringLiteral("NULL") : query.value(i).toString());
            result << columns.join(QLatin1Char('|'));
        }
        return result;
    }

    QStringList columns(const QString& table) const
    {
        QStringList names;
        for (const QString& row : rows(QStringLiteral("PRAGMA table_info(%1)").arg(table)))
            names << row.section(QLatin1Char('|'), 1, 1);
        return names;
    }

private:
    // Shared by all copies and raised before use, so the first connection is "copy_1".
    static inline int s_serial = 0;
    QString m_name;
};

// Parse problems are dropped here; the tests that use this rely on a source that parses cleanly.
Questionnaire shippedQuestionnaire()
{
    return readQuestionnaireFile(shippedSource).questionnaire;
}

} // namespace

class TestContentFiles : public QObject
{
    Q_OBJECT

private slots:
    void shippedFilesHaveTheirTables();
    void contentRowsFollowTheSource();
    void templateMirrorsTheContent();
    void filesAreSelfContained();
    void programWalksEveryQuestionAndField();
    void buildIsDeterministic();
    void failedWriteKeepsTheEarlierFiles();
    void toolRefusesBrokenSource();
    void toolWritesDraftOnRequest();

private:
    // One folder for the whole run. Copies stay in it after their connections close and are
    // deleted with the test object.
    QTemporaryDir m_dir;
};

void TestContentFiles::shippedFilesHaveTheirTables()
{
    const ReadOnlyCopy content(TALVENOR_BIN_DIR "/Talvenor.db", m_dir);
    // The query does not filter by type, so an index, even one SQLite makes by itself for a UNIQUE
    // constraint, would show up as an extra name and fail the test.
    QCOMPARE(content.rows("SELECT name FROM sqlite_master"),
             QStringList({"Questions", "Skills", "QuestionnaireRevision", "RevisionSkills", "MergedKeys"}));
    QCOMPARE(content.columns("Questions"),
             QStringList({"QUID", "Statement", "Question", "Next", "NoJump", "Previous"}));
    QCOMPARE(content.columns("Skills"), QStringList({"QUID", "FieldNum", "Level", "Skill", "Text", "Key"}));
    // The same revision number is expected in the template's user_version below; a new revision
    // has to change both.
    QCOMPARE(content.rows("SELECT Revision FROM QuestionnaireRevision"), QStringList({"4"}));
    // Every row of revisions 1 to 3, each with its key, for reading their files by key.
    QCOMPARE(content.rows("SELECT Revision, count(*), count(DISTINCT Key), min(Row), max(Row) "
                          "FROM RevisionSkills GROUP BY Revision"),
             QStringList({"1|282|282|1|282", "2|289|289|1|289", "3|298|298|1|298"}));
    // Retired keys whose ratings a skill of their field takes over.
    QCOMPARE(content.rows("SELECT Key, IntoKey FROM MergedKeys ORDER BY Key"),
             QStringList({"s138|s137", "s150|s148", "s350|s137", "s360|s195"}));

    const ReadOnlyCopy templ(TALVENOR_BIN_DIR "/Template.dat", m_dir);
    QCOMPARE(templ.rows("SELECT name FROM sqlite_master"), QStringList({"Profile", "Yes", "User", "Fields"}));
    QCOMPARE(templ.columns("Profile"), QStringList({"ResSurname", "ResName", "ResPatronymic", "Research",
                                                    "AsSurname", "AsName", "AsBirthday"}));
    QCOMPARE(templ.columns("Yes"), QStringList({"QUID", "State"}));
    QCOMPARE(templ.columns("User"), QStringList({"Value"}));
    QCOMPARE(templ.columns("Fields"), QStringList({"FieldNum", "FieldVal", "FieldComment"}));
    // The header says whose file it is ("TLVN") and which questionnaire revision it follows.
    QCOMPARE(templ.rows("PRAGMA application_id"), QStringList({"1414288974"}));
    QCOMPARE(templ.rows("PRAGMA user_version"), QStringList({"4"}));
    QFile raw(TALVENOR_BIN_DIR "/Template.dat");
    QVERIFY(raw.open(QIODevice::ReadOnly));
    // SQLite stores application_id big-endian in bytes 68 to 71 of the header. The number
    // 1414288974 is 0x544C564E, whose bytes are the letters T, L, V, N.
    QCOMPARE(raw.read(72).mid(68), QByteArray("TLVN"));
}

void TestContentFiles::contentRowsFollowTheSource()
{
    const Questionnaire questionnaire = shippedQuestionnaire();
    QStringList questions;
    QStringList skills;
    // Counts on across questions without restarting, as the rowids of the single Skills table do.
    int skillRowId = 0;
    for (int i = 0; i < questionnaire.questions.size(); ++i) {
        const SourceQuestion& q = questionnaire.questions[i];
        questions << QStringList({QString::number(i + 1), q.quid, q.statement, q.question, q.next, q.noJump,
                                  q.previous})
                         .join('|');
        // The source gives no level, so the expected one is derived from the field number: field
        // 7, for example, gets level 2. The Skill column holds the category.
        for (const SourceSkill& s : q.skills)
            skills << QStringList({QString::number(++skillRowId), q.quid, QString::number(s.fieldNum),
                                   QString::number(fieldLevel(s.fieldNum)), QString::number(s.category),
                                   s.text, s.key})
                          .join('|');
    }
    const ReadOnlyCopy content(TALVENOR_BIN_DIR "/Talvenor.db", m_dir);
    // Unordered reads, as the program makes them, return rowid order.
    QCOMPARE(content.rows("SELECT rowid, * FROM Questions"), questions);
    QCOMPARE(content.rows("SELECT rowid, * FROM Skills"), skills);
    // rows() turns values into text, so a number stored as text would pass the comparisons above.
    // Grouping by type leaves a single row only if all three columns hold integers throughout.
    QCOMPARE(content.rows("SELECT typeof(FieldNum), typeof(Level), typeof(Skill) FROM Skills "
                          "GROUP BY 1, 2, 3"),
             QStringList({"integer|integer|integer"}));
}

// User has no key column, so its rowid is the only link to a skill. A missing or reordered row
// would attach ratings to the wrong skills, which is why rowids are compared and not just counts.
void TestContentFiles::templateMirrorsTheContent()
{
    const ReadOnlyCopy content(TALVENOR_BIN_DIR "/Talvenor.db", m_dir);
    const ReadOnlyCopy templ(TALVENOR_BIN_DIR "/Template.dat", m_dir);
    QCOMPARE(templ.rows("SELECT count(*) FROM Profile"), QStringList({"0"}));

    QStringList yes;
    for (const QString& row : content.rows("SELECT rowid, QUID FROM Questions"))
        yes << row + QStringLiteral("|0");
    QCOMPARE(templ.rows("SELECT rowid, QUID, State FROM Yes"), yes);

    // No skill is rated yet: its row holds no value, which every reader takes as 0.
    QStringList user;
    for (const QString& row : content.rows("SELECT rowid FROM Skills"))
        user << row + QStringLiteral("|NULL");
    // quote() tells a real NULL from text: NULL stays NULL, while the string would come back
    // inside quotation marks.
    QCOMPARE(templ.rows("SELECT rowid, quote(Value) FROM User"), user);

    QStringList fields;
    // Field 1 is expected as "1|0||text": value 0 and a comment that is an empty string, not NULL.
    for (int field = 1; field <= 80; ++field)
        fields << QStringLiteral("%1|0||text").arg(field);
    QCOMPARE(templ.rows("SELECT FieldNum, FieldVal, FieldComment, typeof(FieldComment) "
                        "FROM Fields"),
             fields);
}

// An assessment file is a byte copy of the template, so neither file may lean on a journal
// or write-ahead log beside it, and both are compacted.
void TestContentFiles::filesAreSelfContained()
{
    for (const QString& name : {ContentDatabaseFileName, TemplateFileName}) {
        const QString path = QStringLiteral(TALVENOR_BIN_DIR "/") + name;
        QVERIFY(!QFile::exists(path + "-journal"));
        QVERIFY(!QFile::exists(path + "-wal"));
        QVERIFY(!QFile::exists(path + ".part"));
        const ReadOnlyCopy copy(path, m_dir);
        // Write-ahead mode is recorded in the database file itself, so a copy would carry it
        // along; "delete" shows that it is off.
        QCOMPARE(copy.rows("PRAGMA journal_mode"), QStringList({"delete"}));
        // Zero free pages means no space from deleted data is left inside the file.
        QCOMPARE(copy.rows("PRAGMA freelist_count"), QStringList({"0"}));
        QCOMPARE(copy.rows("PRAGMA integrity_check"), QStringList({"ok"}));
    }
}

// Through the program's own store: "Следующий" from question 1 meets every question once and
// stops at the end mark, and every report field has skill rows within one read.
void TestContentFiles::programWalksEveryQuestionAndField()
{
    const QString copy = m_dir.filePath(QStringLiteral("walk.db"));
    QVERIFY(QFile::copy(TALVENOR_BIN_DIR "/Talvenor.db", copy));
    ContentStore store;
    store.connect(copy);

    QStringList visited;
    QuestionRow row = store.firstQuestion();
    // The check for visited keys ends the walk when links form a loop, which would otherwise run
    // forever.
    while (row.found && !visited.contains(row.QUID)) {
        visited << row.QUID;
        const QVector<TMainDBSkills> skills = store.skillsOfQuestion(row.QUID);
        QVERIFY(!skills.isEmpty());
        if (row.Next == QLatin1String("C!"))
            break;
        row = store.questionByKey(row.Next);
    }
    // After a loop, row is a question already visited whose Next is not the end mark, so this
    // fails. The count below catches a chain that reaches the mark but leaves questions out.
    QCOMPARE(row.Next, QStringLiteral("C!"));
    QCOMPARE(visited.size(), shippedQuestionnaire().questions.size());

    for (int field = 1; field <= 80; ++field) {
        const QVector<int> rowIds = store.skillRowIdsOfField(field);
        QVERIFY2(rowIds.size() >= MinSkillsPerField, qPrintable(QString::number(field)));
        QVERIFY(rowIds.size() <= ContentStore::ReadLimit);
    }
}

void TestContentFiles::buildIsDeterministic()
{
    const Questionnaire questionnaire = shippedQuestionnaire();
    // The build writes the earlier revisions' skills too.
    QList<Questionnaire> earlier;
    for (const PublishedRevision& revision :
         readPublishedRevisions(QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions")).revisions)
        earlier << revision.questionnaire;
    // The folder holds four published revisions, while RevisionSkills in the shipped file has rows
    // for 1 to 3 only.
    QCOMPARE(earlier.size(), 4);
    QTemporaryDir first;
    QTemporaryDir second;
    QString error;
    QVERIFY2(writeDataFiles(questionnaire, first.path(), &error, earlier), qPrintable(error));
    // More than a second passes, so even a timestamp kept in whole seconds would change.
    QTest::qWait(1100); // a clock-dependent header would now differ
    QVERIFY2(writeDataFiles(questionnaire, second.path(), &error, earlier), qPrintable(error));
    for (const QString& name : {ContentDatabaseFileName, TemplateFileName}) {
        const QByteArray bytes = fileBytes(QDir(first.path()).filePath(name));
        // Without this, two unreadable files would compare as equal.
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(fileBytes(QDir(second.path()).filePath(name)), bytes);
        // The shipped files are this very build of the source.
        QCOMPARE(fileBytes(QStringLiteral(TALVENOR_BIN_DIR "/") + name), bytes);
    }
    // entryList sorts by name, and an exact match also proves that no temporary file was left
    // behind.
    QCOMPARE(QDir(first.path()).entryList(QDir::Files),
             QStringList({ContentDatabaseFileName, TemplateFileName}));
}

// The two files have to change together: if either cannot be written, the earlier ones stay in
// place, so content and template do not come from different builds.
void TestContentFiles::failedWriteKeepsTheEarlierFiles()
{
    QTemporaryDir dir;
    const QDir folder(dir.path());
    // The old file need not be a database; its text only has to be recognisable afterwards.
    QFile old(folder.filePath(ContentDatabaseFileName));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("earlier build");
    old.close();
    // The template's temporary name is taken by a folder, so its write fails after the
    // content database has been written under its own temporary name.
    QVERIFY(folder.mkdir(TemplateFileName + ".part"));

    QString error;
    QVERIFY(!writeDataFiles(shippedQuestionnaire(), dir.path(), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(fileBytes(folder.filePath(ContentDatabaseFileName)), QByteArray("earlier build"));
    QVERIFY(!QFile::exists(folder.filePath(TemplateFileName)));
    QVERIFY(!QFile::exists(folder.filePath(ContentDatabaseFileName + ".part")));

    // A target folder that does not exist is reported as a failure too.
    QVERIFY(!writeDataFiles(shippedQuestionnaire(), folder.filePath("missing/folder"), &error));
}

// The only question links to a question 2 that does not exist. With --draft, missing coverage is
// no error, so the refusal comes from the link.
void TestContentFiles::toolRefusesBrokenSource()
{
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QStringLiteral("broken.txt"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("QUID: 1\nStatement: s\nQuestion: q\nNext: 2\n"
                              "1 | 1 | t\n")
                   .toUtf8());
    file.close();

    QProcess tool;
    tool.start(QStringLiteral(CONTENTBUILD_PATH),
               {QStringLiteral("--draft"), QStringLiteral("--out"), dir.path(), source});
    QVERIFY(tool.waitForFinished(60000));
    QCOMPARE(tool.exitCode(), 1);
    const QString errors = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(errors.contains(source + QStringLiteral(":1: ")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("Next «2»")), qPrintable(errors));
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(ContentDatabaseFileName)));
    QVERIFY(!QFile::exists(QDir(dir.path()).filePath(TemplateFileName)));
}

// One source is built twice: refused as a complete questionnaire because it covers a single field,
// accepted as a draft. The test does not create the output folder, so the build has to.
void TestContentFiles::toolWritesDraftOnRequest()
{
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath(QStringLiteral("draft.txt"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("QUID: 1\nStatement: s\nQuestion: q\n1 | 1 | t\n").toUtf8());
    file.close();
    const QString out = QDir(dir.path()).filePath(QStringLiteral("out"));

    QProcess complete;
    complete.start(QStringLiteral(CONTENTBUILD_PATH), {QStringLiteral("--out"), out, source});
    QVERIFY(complete.waitForFinished(60000));
    QCOMPARE(complete.exitCode(), 1);
    QVERIFY(!QFile::exists(QDir(out).filePath(ContentDatabaseFileName)));

    QProcess draft;
    draft.start(QStringLiteral(CONTENTBUILD_PATH),
                {QStringLiteral("--draft"), QStringLiteral("--out"), out, source});
    QVERIFY(draft.waitForFinished(60000));
    QCOMPARE(draft.exitCode(), 0);
    QVERIFY(QFile::exists(QDir(out).filePath(ContentDatabaseFileName)));
    QVERIFY(QFile::exists(QDir(out).filePath(TemplateFileName)));
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included after it,
// or linking fails.
QTEST_MAIN(TestContentFiles)
#include "tst_contentfiles.moc"
