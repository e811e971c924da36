// Two programs meet one assessment file: two updates of one older file, exports beside updates
// and beside a writer, a read-only view of an older file beside an update, another child's file
// moved over the open one. Each runs the real processes (the program's
// command line, a driver working through the program's own workflow, a writer) beside each other,
// and counts the ratings that end up on another skill: always none.
#include "assessmentsession.h"
#include "contentstore.h"
#include "datafilewriter.h"
#include "lockholder.h"
#include "questionnairefixture.h"
#include "questionnaireparser.h"
#include "questionnairerevisions.h"
#include "revisionupdate.h"
#include "skillkeycheck.h"
#include "storeerror.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

namespace {

const QString revisionsFolder = QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions");

// The rating every file of these tests gives a skill, by its key: the same under every
// revision, so a rating read under another skill shows at once (about half the time).
int ratingOf(const QString& key)
{
    return key.isEmpty() ? 0 : 1 + key.back().unicode() % 2;
}

struct ProcessRun
{
    int status = -1;
    QByteArray out;
    QByteArray err;
};

ProcessRun finish(QProcess& process)
{
    ProcessRun run;
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    run.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

// Ratings of an export (JSON) that are not those of their skill's key: on another skill, or lost.
int wrongRatingsInExport(const QByteArray& json, const QSet<QString>& ratedKeys)
{
    int wrong = 0;
    const QJsonArray assessments = QJsonDocument::fromJson(json).array();
    if (assessments.size() != 1)
        return 1000;
    for (const QJsonValue& field : assessments.first().toObject().value(QStringLiteral("fields")).toArray()) {
        for (const QJsonValue& value : field.toObject().value(QStringLiteral("skills")).toArray()) {
            const QJsonObject skill = value.toObject();
            const QString key = skill.value(QStringLiteral("key")).toString();
            const int expected = ratedKeys.contains(key) ? ratingOf(key) : 0;
            wrong += skill.value(QStringLiteral("rating")).toInt() != expected;
        }
    }
    return wrong;
}

} // namespace

class TestConcurrency : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void twoUpdatesOfOneFileMoveEachRatingOnce_data();
    void twoUpdatesOfOneFileMoveEachRatingOnce();
    void exportsDuringUpdatesCarryNoRatingToAnotherSkill();
    void exportsBesideAWriterAreOneSave();
    void aCommandLineReadIsOneSaveFromStampToRows();
    void readOnlyViewOfAnOlderFileStaysWholeBesideAnUpdate();
    void theViewedFileOpenedAgainIsUpdated();
    void fileMovedOverTheOpenOne_data();
    void fileMovedOverTheOpenOne();

private:
    // A revision-1 assessment made from the published source, every skill rated by its key.
    QString revisionOneFile(const QString& path) const;
    // Ratings of the file (as its stamp says to read it) that are not those of their keys.
    int wrongRatingsInFile(const QString& path) const;
    QProcess* startDriver(const QStringList& arguments, QObject* parent) const;

    QTemporaryDir m_programDir;
    QString m_program;
    QString m_content;
    QuestionnaireRevisions m_revisions;
    QSet<QString> m_revisionOneKeys;
    QString m_revisionOne;
};

void TestConcurrency::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    m_program = m_programDir.filePath(QStringLiteral("talvenor"));
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_PROGRAM), m_program));
    copyShippedDataFiles(m_programDir.path());
    m_content = m_programDir.filePath(QStringLiteral("Talvenor.db"));
    ContentStore content;
    content.connect(m_content);
    m_revisions = QuestionnaireRevisions::read(content);
    QVERIFY(m_revisions.current() > 1);
    QVERIFY(m_revisions.knows(1));
    for (const RevisionSkill& skill : m_revisions.skills(1))
        m_revisionOneKeys.insert(skill.key);
    m_revisionOne = revisionOneFile(m_programDir.filePath(QStringLiteral("r1.original")));
}

QString TestConcurrency::revisionOneFile(const QString& path) const
{
    const ParsedQuestionnaire parsed =
        readQuestionnaireFile(QDir(revisionsFolder).filePath(publishedRevisionFileName(1)));
    QString error;
    if (!parsed.problems.isEmpty() || !writeAssessmentTemplate(parsed.questionnaire, path, &error))
        qFatal("no revision-1 file: %s", qPrintable(error));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TestDb::Connection db(path);
    db.exec(QStringLiteral("BEGIN"));
    for (const RevisionSkill& skill : m_revisions.skills(1))
        db.exec(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"),
                {ratingOf(skill.key), skill.row});
    db.exec(QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', '05.03.2022', "
                           "'Сидоров', 'Петя', '01.04.2018')"));
    db.exec(QStringLiteral("COMMIT"));
    return path;
}

int TestConcurrency::wrongRatingsInFile(const QString& path) const
{
    const int revision = TestDb::value(path, QStringLiteral("PRAGMA user_version")).toInt();
    QHash<int, QString> keyOfRow;
    for (const RevisionSkill& skill : m_revisions.skills(revision))
        keyOfRow.insert(skill.row, skill.key);
    if (keyOfRow.isEmpty())
        return 1000;
    int wrong = 0;
    const QStringList rows =
        TestDb::value(path,
                      QStringLiteral("SELECT group_concat(rowid || ':' || ifnull(Value, '-')) FROM User"))
            .toString()
            .split(QLatin1Char(','));
    for (const QString& row : rows) {
        const QString key = keyOfRow.value(row.section(QLatin1Char(':'), 0, 0).toInt());
        const QString value = row.section(QLatin1Char(':'), 1);
        const QString expected =
            m_revisionOneKeys.contains(key) ? QString::number(ratingOf(key)) : QStringLiteral("-");
        wrong += value != expected;
    }
    return wrong;
}

QProcess* TestConcurrency::startDriver(const QStringList& arguments, QObject* parent) const
{
    auto* process = new QProcess(parent);
    process->start(QStringLiteral(STORE_DRIVER), arguments);
    return process;
}

void TestConcurrency::twoUpdatesOfOneFileMoveEachRatingOnce_data()
{
    QTest::addColumn<bool>("heldAtFirst");
    // Both find the file held by another program and wait for it together: the way a slow copy
    // lets both windows read the old stamp.
    QTest::newRow("both wait for another program") << true;
    QTest::newRow("both at once") << false;
}

// Two windows answered yes to one older file: the first update moves every rating once, the
// second finds the file current and moves nothing, copies nothing and says so.
void TestConcurrency::twoUpdatesOfOneFileMoveEachRatingOnce()
{
    QFETCH(bool, heldAtFirst);
    for (int round = 0; round < 3; ++round) {
        QTemporaryDir dir;
        const QString path = QDir(dir.path()).filePath(QStringLiteral("Петя.tlv"));
        QVERIFY(QFile::copy(m_revisionOne, path));
        QObject owner;
        std::unique_ptr<LockHolder> holder;
        if (heldAtFirst) {
            holder = std::make_unique<LockHolder>(
                path, QStringLiteral("BEGIN IMMEDIATE"),
                QStringList{QStringLiteral("UPDATE Profile SET ResName = ResName")});
            QVERIFY(holder->held());
        }
        QProcess* first = startDriver({QStringLiteral("update"), m_content, path}, &owner);
        QProcess* second = startDriver({QStringLiteral("update"), m_content, path}, &owner);
        QVERIFY(first->waitForStarted() && second->waitForStarted());
        if (holder) {
            // Long enough for both to reach the file, well within the time they wait for it.
            QThread::msleep(1200);
            holder->release();
        }
        const ProcessRun one = finish(*first);
        const ProcessRun two = finish(*second);
        QVERIFY2(one.status == 0 && two.status == 0, (one.err + two.err).constData());
        const QByteArrayList said = {one.out.trimmed(), two.out.trimmed()};
        QVERIFY2(said.count("current") == 1, said.join(" / ").constData());
        QCOMPARE(wrongRatingsInFile(path), 0);
        const QStringList copies =
            QDir(dir.path()).entryList({QStringLiteral("*вопросник*")}, QDir::Files | QDir::Hidden);
        QCOMPARE(copies, QStringList{QStringLiteral("Петя (вопросник 1).tlv")});
        QCOMPARE(wrongRatingsInFile(QDir(dir.path()).filePath(copies.first())), 0);
    }
}

// Exports of a file that another program updates again and again (put back to revision 1, then
// updated): each reads the stamp and the rows of one save.
void TestConcurrency::exportsDuringUpdatesCarryNoRatingToAnotherSkill()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Петя.tlv"));
    QVERIFY(QFile::copy(m_revisionOne, path));
    QObject owner;
    QProcess* updater =
        startDriver({QStringLiteral("cycle"), m_content, path, m_revisionOne, QStringLiteral("12")}, &owner);
    QVERIFY(updater->waitForStarted());
    int exports = 0;
    int wrong = 0;
    QStringList refusals;
    while (updater->state() != QProcess::NotRunning || exports < 3) {
        QProcess exporter;
        exporter.start(m_program,
                       {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"), path});
        const ProcessRun run = finish(exporter);
        if (run.status == 0) {
            ++exports;
            wrong += wrongRatingsInExport(run.out, m_revisionOneKeys);
        } else {
            refusals << QString::fromUtf8(run.err);
        }
        if (exports + refusals.size() > 200)
            break;
    }
    const ProcessRun updates = finish(*updater);
    QVERIFY2(updates.status == 0, updates.err.constData());
    QCOMPARE(wrong, 0);
    QVERIFY(exports >= 3);
    // A run that meets an update waits for it; only a wait past its end is refused, saying why.
    for (const QString& refusal : std::as_const(refusals))
        QVERIFY2(refusal.contains(QStringLiteral("записывается")) ||
                     refusal.contains(QStringLiteral("занят")),
                 qPrintable(refusal));
}

// A window saving rating after rating: an export never holds rows of two saves. Every save sets
// the first 60 ratings to one value, so one export holding two values there mixed two saves.
void TestConcurrency::exportsBesideAWriterAreOneSave()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Иванов.tlv"));
    QVERIFY(QFile::copy(m_programDir.filePath(QStringLiteral("Template.dat")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TestDb::exec(path, QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', "
                                      "'05.03.2022', 'Иванов', 'Петя', '01.04.2018')"));
    TestDb::exec(path, QStringLiteral("UPDATE User SET Value = 1 WHERE rowid <= 60"));
    QProcess writer;
    writer.start(QStringLiteral(RATING_WRITER), {path, QStringLiteral("sweep"), QStringLiteral("600000")});
    QVERIFY(writer.waitForStarted());
    int mixed = 0;
    int exports = 0;
    for (int run = 0; run < 15; ++run) {
        QProcess exporter;
        exporter.start(m_program,
                       {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"), path});
        const ProcessRun result = finish(exporter);
        if (result.status != 0) {
            QVERIFY2(QString::fromUtf8(result.err).contains(QStringLiteral("записывается")),
                     result.err.constData());
            continue;
        }
        ++exports;
        QSet<int> values;
        const QJsonArray assessments = QJsonDocument::fromJson(result.out).array();
        QCOMPARE(assessments.size(), 1);
        for (const QJsonValue& field :
             assessments.first().toObject().value(QStringLiteral("fields")).toArray())
            for (const QJsonValue& skill : field.toObject().value(QStringLiteral("skills")).toArray())
                if (skill.toObject().value(QStringLiteral("rowid")).toInt() <= 60)
                    values.insert(skill.toObject().value(QStringLiteral("rating")).toInt());
        mixed += values.size() != 1;
    }
    writer.kill();
    writer.waitForFinished();
    QVERIFY(exports > 0);
    QCOMPARE(mixed, 0);
}

// What a command-line read does (the file checked and opened read-only, then read), with an
// update of the file by another program made after its stamp was read: the read never takes
// the moved rows through the old map. The update waits for the read and is told the file is
// busy; the export after it reads the updated file whole.
void TestConcurrency::aCommandLineReadIsOneSaveFromStampToRows()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Петя.tlv"));
    QVERIFY(QFile::copy(m_revisionOne, path));
    QObject owner;
    {
        AssessmentSession reader(m_content, QString());
        reader.openReadOnly(path);
        QCOMPARE(reader.fileRevision().revision, 1);
        const ProcessRun update = finish(*startDriver({QStringLiteral("update"), m_content, path}, &owner));
        int wrong = 0;
        for (const FieldRecord& field : reader.record().fields)
            for (const RatedSkill& skill : field.skills)
                wrong += skill.rating != (m_revisionOneKeys.contains(skill.key) ? ratingOf(skill.key) : 0);
        QCOMPARE(wrong, 0);
        QVERIFY2(update.status == 1 && QString::fromUtf8(update.err).contains(QStringLiteral("занят")),
                 (update.out + update.err).constData());
    }
    const ProcessRun update = finish(*startDriver({QStringLiteral("update"), m_content, path}, &owner));
    QVERIFY2(update.status == 0, update.err.constData());
    QProcess exporter;
    exporter.start(m_program,
                   {QStringLiteral("export"), QStringLiteral("--format"), QStringLiteral("json"), path});
    const ProcessRun exported = finish(exporter);
    QVERIFY2(exported.status == 0, exported.err.constData());
    QCOMPARE(wrongRatingsInExport(exported.out, m_revisionOneKeys), 0);
}

// A window shows an older file read-only (the assessor declined the update) while another
// updates it: the view never reads the moved rows through the old map. The update waits for the
// view and is refused, saying the file is busy; once the view is closed, it goes through.
void TestConcurrency::readOnlyViewOfAnOlderFileStaysWholeBesideAnUpdate()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Петя.tlv"));
    QVERIFY(QFile::copy(m_revisionOne, path));
    QObject owner;
    {
        AssessmentSession view(m_content, QString());
        view.openFile(path, AssessmentSession::Origin::Opened);
        QVERIFY(view.isReadOnly());
        QProcess* updater = startDriver({QStringLiteral("update"), m_content, path}, &owner);
        const ProcessRun update = finish(*updater);
        int wrong = 0;
        const QSet<QString> rated = m_revisionOneKeys;
        for (const FieldRecord& field : view.record().fields)
            for (const RatedSkill& skill : field.skills)
                wrong += skill.rating != (rated.contains(skill.key) ? ratingOf(skill.key) : 0);
        QCOMPARE(wrong, 0);
        QCOMPARE(update.status, 1);
        QVERIFY2(QString::fromUtf8(update.err).contains(QStringLiteral("занят")), update.err.constData());
        QCOMPARE(TestDb::value(path, QStringLiteral("PRAGMA user_version")).toInt(), 1);
    }
    const ProcessRun later = finish(*startDriver({QStringLiteral("update"), m_content, path}, &owner));
    QVERIFY2(later.status == 0, later.err.constData());
    QCOMPARE(wrongRatingsInFile(path), 0);
    QCOMPARE(TestDb::value(path, QStringLiteral("PRAGMA user_version")).toInt(), m_revisions.current());
}

// The assessor declined the update, then opens the file again and agrees, as the read-only
// notice tells: the window's own view of it does not keep the update waiting.
void TestConcurrency::theViewedFileOpenedAgainIsUpdated()
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Петя.tlv"));
    QVERIFY(QFile::copy(m_revisionOne, path));
    AssessmentSession session(m_content, QString());
    session.openFile(path, AssessmentSession::Origin::Opened);
    QVERIFY(session.isReadOnly());
    QCOMPARE(session.problemWith(path), QString());
    const RevisionUpdateResult result = updateToCurrentRevision(m_content, path);
    QVERIFY(!result.alreadyCurrent);
    session.openFile(path, AssessmentSession::Origin::Opened);
    QVERIFY(!session.isReadOnly());
    QCOMPARE(wrongRatingsInFile(path), 0);
}

void TestConcurrency::fileMovedOverTheOpenOne_data()
{
    QTest::addColumn<QString>("child");
    QTest::addColumn<bool>("sameRecord");
    QTest::newRow("another child's file") << QStringLiteral("Вася") << false;
    QTest::newRow("a copy of the same file put back") << QStringLiteral("Петя") << true;
}

// Another file is moved to the name of the open one (`mv other.tlv X.tlv`): the window writes
// nothing of this child into it and reads nothing of it as this child's; the same record put
// back (a copy restored) takes the writes as before.
void TestConcurrency::fileMovedOverTheOpenOne()
{
    QFETCH(QString, child);
    QFETCH(bool, sameRecord);
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("Петя.tlv"));
    QVERIFY(QFile::copy(m_programDir.filePath(QStringLiteral("Template.dat")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const ProfileRecord profile{
        QStringLiteral("Иванова"), QStringLiteral("Мария"), QStringLiteral("Петровна"), QDate(2024, 3, 5),
        QStringLiteral("Сидоров"), QStringLiteral("Петя"),  QDate(2018, 4, 1)};
    AssessmentSession session(m_content, QString());
    session.openFile(path, AssessmentSession::Origin::Created);
    session.saveProfile(profile);
    session.setRating(1, 2);

    const QString other = QDir(dir.path()).filePath(QStringLiteral("other.tlv"));
    QVERIFY(QFile::copy(path, other));
    TestDb::exec(other, QStringLiteral("UPDATE Profile SET AsName = ?"), {child});
    QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);

    if (sameRecord) {
        session.setRating(2, 1);
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT Value FROM User WHERE rowid = 2")).toInt(), 1);
        return;
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            session.setRating(2, 1);
            QFAIL("a rating went into another child's file");
        } catch (const StoreError& error) {
            QVERIFY2(error.message().contains(QStringLiteral("заменён")) && error.message().contains(child),
                     qPrintable(error.message()));
        }
    }
    QVERIFY(TestDb::value(path, QStringLiteral("SELECT Value FROM User WHERE rowid = 2")).isNull());
    // What the window shows is still this child's record.
    QCOMPARE(session.readProfile()->childName, QStringLiteral("Петя"));
    QCOMPARE(session.rating(1), std::optional<int>(2));
}

QTEST_GUILESS_MAIN(TestConcurrency)
#include "tst_concurrency.moc"
