// Assessment files from elsewhere: damaged, of another shape, holding values the program
// never writes, locked by another program, read-only, or gone while in use. Each one either
// serves a whole session or shows a clear Russian error box; nothing crashes or hangs, a
// refused file is left byte for byte as it was, and no record reaches another file.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "assessmentsession.h"
#include "badassessmentfiles.h"
#include "lockholder.h"
#include "questionnairefixture.h"
#include "reportoracle.h"
#include "revisionupdate.h"
#include "session.h"
#include "storeerror.h"
#include "unprivileged.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QPlainTextEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

using BadAssessmentFiles::Damage;
using BadAssessmentFiles::Outcome;

namespace {

// Every entry of the folder whose name starts with prefix, with its bytes: a refused file
// must keep them, and no journal may appear beside it.
QMap<QString, QByteArray> snapshot(const QString& dir, const QString& prefix)
{
    QMap<QString, QByteArray> entries;
    const QDir folder(dir);
    for (const QFileInfo& info : folder.entryInfoList(
             {prefix + QLatin1Char('*')}, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(info.filePath());
        // A named pipe or a device is never opened: it would wait, or never end.
        entries.insert(info.fileName(), info.isSymLink() ? "<link to " + info.symLinkTarget().toUtf8() + '>'
                                        : info.isDir()   ? QByteArray("<folder>")
                                        : !info.isFile()
                                            ? QByteArray("<special>")
                                            : (file.open(QIODevice::ReadOnly) ? file.readAll() : "?"));
    }
    return entries;
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The count of points the report must show: the stored values of fields 1 to 80.
qint64 storedPoints(const QString& path)
{
    return qint64(TestDb::value(path, QStringLiteral("SELECT total(FieldVal) FROM Fields "
                                                     "WHERE FieldNum BETWEEN 1 AND 80"))
                      .toDouble());
}

// What the report image painted in each field's cell against the value stored for that field
// number; empty when they agree.
QString paintedByFieldNum(const QString& reportPath, const QString& path)
{
    const QStringList problems = ReportOracle::sheetProblems(reportPath, [&path](int field) {
        const int stored =
            TestDb::value(path, QStringLiteral("SELECT FieldVal FROM Fields WHERE FieldNum = ?"), {field})
                .toInt();
        return stored >= 0 && stored <= 2 ? stored : 0;
    });
    return problems.join(QLatin1Char('\n'));
}

// Another program's write under way: the comment of field 2 changed inside its transaction.
const QStringList ForeignWrite = {
    QStringLiteral("UPDATE Fields SET FieldComment = 'чужое' WHERE FieldNum = 2")};

} // namespace

class TestBadFiles : public QObject
{
    Q_OBJECT

private slots:
    void corpus_data();
    void corpus();
    void fileLockedByWriter();
    void fileLockedExclusively();
    void fileGoneWhileInUse_data();
    void fileGoneWhileInUse();
    void lyingStamps_data();
    void lyingStamps();
    void readOnly_data();
    void readOnly();
};

void TestBadFiles::corpus_data()
{
    QTest::addColumn<int>("index");
    const QVector<Damage> damages = BadAssessmentFiles::all() + BadAssessmentFiles::specialFiles();
    for (int i = 0; i < damages.size(); ++i)
        QTest::newRow(qPrintable(damages.at(i).name)) << i;
}

void TestBadFiles::corpus()
{
    QFETCH(int, index);
    const Damage damage = (BadAssessmentFiles::all() + BadAssessmentFiles::specialFiles()).at(index);

    AppFixture app;
    // A good file is in use when the bad one is chosen.
    const QString good = app.startNewAssessment(QStringLiteral("good.tlv"));
    QVERIFY(app.platform.messages.isEmpty());
    const QString path = app.path(QStringLiteral("bad.tlv"));
    QVERIFY(QFile::copy(app.path(QStringLiteral("Template.dat")), path));
    damage.apply(path);
    const auto before = snapshot(app.dir(), QStringLiteral("bad.tlv"));

    Session session(app);
    session.step(QStringLiteral("open"), [&] { app.open(path); });
    QVERIFY2(session.unclear.isEmpty(), qPrintable(session.unclear.join(QLatin1Char('\n'))));
    if (!damage.openWarning.isEmpty()) {
        QCOMPARE(session.warnings.size(), 1);
        QVERIFY2(session.warnings.first().contains(damage.openWarning) &&
                     session.warnings.first().contains(QStringLiteral("bad.tlv")),
                 qPrintable(session.warnings.first()));
        session.warnings.clear();
    }
    QVERIFY2(session.warnings.isEmpty(), qPrintable(session.warnings.join(QLatin1Char('\n'))));

    if (damage.outcome == Outcome::Refused) {
        QCOMPARE(session.errors.size(), 1);
        QVERIFY2(session.errors.first().contains(QStringLiteral("bad.tlv")),
                 qPrintable(session.errors.first()));
        QCOMPARE(app.ui().openFile(), good);
        QCOMPARE(app.ui().controller()->filePath(), good);
        QVERIFY(app.ui().widget(QStringLiteral("pnlMain"))->isVisible());
        QVERIFY(!app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QVERIFY(snapshot(app.dir(), QStringLiteral("bad.tlv")) == before);
        return;
    }

    QVERIFY2(session.errors.isEmpty(), qPrintable(session.errors.join(QLatin1Char('\n'))));
    QCOMPARE(app.ui().openFile(), path);
    session.runFromProfile();
    session.finish();
    QVERIFY2(session.unclear.isEmpty(), qPrintable(session.unclear.join(QLatin1Char('\n'))));
    if (damage.outcome == Outcome::Works)
        QVERIFY2(session.errors.isEmpty() && session.warnings.isEmpty(),
                 qPrintable((session.errors + session.warnings).join(QLatin1Char('\n'))));
    else
        QVERIFY2(!session.errors.isEmpty(), "every step worked: the case belongs to the working files");
    for (const QString& error : std::as_const(session.errors))
        QVERIFY2(error.contains(QStringLiteral("bad.tlv")), qPrintable(error));

    if (damage.ratingKept) {
        QVERIFY(session.ratedRowId > 0);
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"),
                               {session.ratedRowId})
                     .toInt(),
                 2);
    }
    if (damage.commentKept) {
        QVERIFY(session.commentTyped);
        QCOMPARE(TestDb::value(path, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 1"))
                     .toString(),
                 Session::StoredComment);
    }
    if (damage.verify) {
        const QString wrong = damage.verify(path);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }
    if (damage.outcome == Outcome::Works) {
        QCOMPARE(session.reportMessages.size(), 2);
        QCOMPARE(session.reportMessages.at(1),
                 QStringLiteral("Подсчитано баллов: %1").arg(storedPoints(path)));
        const QString misplaced = paintedByFieldNum(app.path(QStringLiteral("Report.png")), path);
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));
        QVERIFY(session.closed);
    }
    // Nothing of the bad file's session reached the file used before it.
    QCOMPARE(
        TestDb::value(good, QStringLiteral("SELECT count(*) FROM Fields WHERE FieldComment <> ''")).toInt(),
        0);
    QCOMPARE(TestDb::value(good, QStringLiteral("SELECT count(*) FROM User WHERE Value <> 0")).toInt(), 0);
}

// Another program is writing to the file: it still opens, every write waits a moment and
// then fails with a box saying the file is busy, and nothing is changed; once the other
// program is done, the same actions go through.
void TestBadFiles::fileLockedByWriter()
{
    AppFixture app;
    app.show();
    app.ui().controller()->setBusyTimeoutMs(200);
    const QString path = app.path(QStringLiteral("busy.tlv"));
    QVERIFY(QFile::copy(app.path(QStringLiteral("Template.dat")), path));
    const QByteArray untouched = bytesOf(path);

    Session session(app);
    {
        LockHolder writer(path, QStringLiteral("BEGIN IMMEDIATE"), ForeignWrite);
        QVERIFY(writer.held());
        session.step(QStringLiteral("open"), [&] { app.open(path); });
        QVERIFY2(session.errors.isEmpty(), qPrintable(session.errors.join(QLatin1Char('\n'))));
        session.step(QStringLiteral("profile"), [&] {
            session.fillEmptyProfile();
            app.ui().click(QStringLiteral("btnNextToMain"));
        });
        QCOMPARE(session.errors.size(), 1);
        QVERIFY2(session.errors.first().contains(QStringLiteral("занят")),
                 qPrintable(session.errors.first()));
        QVERIFY(app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QVERIFY(!app.ui().widget(QStringLiteral("pnlMain"))->isVisible());
        writer.release();
        QCOMPARE(bytesOf(path), untouched);
    }
    session.errors.clear();
    session.step(QStringLiteral("profile again"), [&] { app.ui().click(QStringLiteral("btnNextToMain")); });
    session.step(QStringLiteral("yes"), [&] { app.ui().click(QStringLiteral("btnYes")); });
    QVERIFY2(session.errors.isEmpty(), qPrintable(session.errors.join(QLatin1Char('\n'))));
    QComboBox* selector = session.firstStoringSelector();
    QVERIFY(selector);
    const int rowId = selector->property("Tag").toInt();
    const QString valueOf = QStringLiteral("SELECT Value FROM User WHERE rowid = ?");

    {
        LockHolder writer(path, QStringLiteral("BEGIN IMMEDIATE"), ForeignWrite);
        QVERIFY(writer.held());
        session.step(QStringLiteral("rating while busy"), [&] { selector->setCurrentIndex(2); });
        QCOMPARE(session.errors.size(), 1);
        QVERIFY(session.errors.first().contains(QStringLiteral("занят")));
        writer.release();
        QCOMPARE(TestDb::value(path, valueOf, {rowId}).toInt(), 0);
        // The selector does not claim a rating that the file does not hold: the skill was
        // never rated, so it shows «не оценено» again.
        QVERIFY(TestDb::value(path, valueOf, {rowId}).isNull());
        QCOMPARE(selector->currentIndex(), -1);
    }
    session.step(QStringLiteral("rating"), [&] { selector->setCurrentIndex(1); });
    QCOMPARE(TestDb::value(path, valueOf, {rowId}).toInt(), 1);
    QCOMPARE(session.errors.size(), 1);
    QVERIFY2(session.unclear.isEmpty(), qPrintable(session.unclear.join(QLatin1Char('\n'))));
}

// A file that another program holds exclusively cannot even be read: it is refused with a
// box that says it is busy (not that it is damaged), and it is left as it was.
void TestBadFiles::fileLockedExclusively()
{
    AppFixture app;
    const QString good = app.startNewAssessment(QStringLiteral("good.tlv"));
    const QString path = app.path(QStringLiteral("busy.tlv"));
    QVERIFY(QFile::copy(app.path(QStringLiteral("Template.dat")), path));
    const auto before = snapshot(app.dir(), QStringLiteral("busy.tlv"));

    Session session(app);
    {
        LockHolder writer(path, QStringLiteral("BEGIN EXCLUSIVE"), ForeignWrite);
        QVERIFY(writer.held());
        session.step(QStringLiteral("open"), [&] { app.open(path); });
    }
    QCOMPARE(session.errors.size(), 1);
    QVERIFY2(session.errors.first().contains(QStringLiteral("занят")), qPrintable(session.errors.first()));
    QVERIFY2(!session.errors.first().contains(QStringLiteral("поврежд")), qPrintable(session.errors.first()));
    QVERIFY2(session.unclear.isEmpty(), qPrintable(session.unclear.join(QLatin1Char('\n'))));
    QCOMPARE(app.ui().openFile(), good);
    QVERIFY(snapshot(app.dir(), QStringLiteral("busy.tlv")) == before);
}

void TestBadFiles::fileGoneWhileInUse_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("removed") << QStringLiteral("removed");
    QTest::newRow("renamed") << QStringLiteral("renamed");
    QTest::newRow("folder renamed") << QStringLiteral("folder renamed");
}

// The file goes away while a rating view is on screen: every later step that needs it
// says so in a box (no write goes unseen into a file that is gone), nothing is created in its
// place, and the window still closes.
void TestBadFiles::fileGoneWhileInUse()
{
    QFETCH(QString, how);
    AppFixture app;
    QVERIFY(QDir(app.dir()).mkdir(QStringLiteral("work")));
    const QString path = app.startNewAssessment(QStringLiteral("work/child.tlv"));
    Session session(app);
    session.step(QStringLiteral("yes"), [&] { app.ui().click(QStringLiteral("btnYes")); });
    QComboBox* selector = session.firstStoringSelector();
    QVERIFY(selector);
    const int rowId = selector->property("Tag").toInt();
    session.step(QStringLiteral("rating"), [&] { selector->setCurrentIndex(1); });
    QVERIFY(session.errors.isEmpty());

    QString movedTo;
    if (how == QLatin1String("removed")) {
        QVERIFY(QFile::remove(path));
    } else if (how == QLatin1String("renamed")) {
        movedTo = app.path(QStringLiteral("work/moved.tlv"));
        QVERIFY(QFile::rename(path, movedTo));
    } else {
        QVERIFY(QDir(app.dir()).rename(QStringLiteral("work"), QStringLiteral("elsewhere")));
        movedTo = app.path(QStringLiteral("elsewhere/child.tlv"));
    }

    session.step(QStringLiteral("rating"), [&] { selector->setCurrentIndex(2); });
    session.step(QStringLiteral("comment"),
                 [&] { app.ui().FieldHolders().first().memComment->setPlainText(Session::Comment); });
    session.step(QStringLiteral("next"), [&] { app.ui().click(QStringLiteral("btnNext")); });
    session.step(QStringLiteral("previous"), [&] { app.ui().click(QStringLiteral("btnPrevious")); });
    session.step(QStringLiteral("report"), [&] { app.ui().choose(QStringLiteral("mnuReport")); });
    session.step(QStringLiteral("close"), [&] { session.closed = app.form->close(); });
    // The typed comment could not be stored anywhere: the window stayed open once, with a
    // warning, and its view kept the text; closing again closes.
    QVERIFY(!session.closed);
    QCOMPARE(session.warnings.size(), 1);
    QCOMPARE(app.ui().FieldHolders().first().memComment->toPlainText(), Session::Comment);
    session.step(QStringLiteral("close again"), [&] { session.closed = app.form->close(); });

    QVERIFY2(session.unclear.isEmpty(), qPrintable(session.unclear.join(QLatin1Char('\n'))));
    QVERIFY(!session.errors.isEmpty());
    QVERIFY(session.reportMessages.isEmpty());
    QVERIFY(session.closed);
    // Nothing was made at the old place, and the moved file kept what was stored in time.
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(!QFileInfo::exists(path + QStringLiteral("-journal")));
    if (!movedTo.isEmpty()) {
        QCOMPARE(
            TestDb::value(movedTo, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId}).toInt(),
            1);
        QCOMPARE(TestDb::value(movedTo, QStringLiteral("PRAGMA integrity_check")).toString(),
                 QStringLiteral("ok"));
    }
}

void TestBadFiles::lyingStamps_data()
{
    QTest::addColumn<int>("index");
    const QVector<BadAssessmentFiles::LyingStamp> stamps = BadAssessmentFiles::lyingStamps();
    for (int i = 0; i < stamps.size(); ++i)
        QTest::newRow(qPrintable(stamps.at(i).name)) << i;
}

// A stamp that does not fit its rows is refused by every reader with the counts; a stamp of no
// revision or of another program is an unknown questionnaire. Neither is ever updated: the
// update would drop rows or overwrite another program's id.
void TestBadFiles::lyingStamps()
{
    QFETCH(int, index);
    const BadAssessmentFiles::LyingStamp lie = BadAssessmentFiles::lyingStamps().at(index);
    QTemporaryDir dir;
    copyShippedDataFiles(dir.path());
    const QString content = QDir(dir.path()).filePath(QStringLiteral("Talvenor.db"));
    const QString path = QDir(dir.path()).filePath(QStringLiteral("lie.tlv"));
    QVERIFY(QFile::copy(QDir(dir.path()).filePath(QStringLiteral("Template.dat")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    BadAssessmentFiles::runSql(path, lie.statements);
    const auto before = snapshot(dir.path(), QStringLiteral("lie.tlv"));

    {
        AssessmentSession session(content, QString());
        session.openReadOnly(path);
        const QString finding = session.ratingRowsFinding();
        if (lie.rowsMisfit) {
            QVERIFY2(finding.contains(lie.words) && finding.contains(QStringLiteral("lie.tlv")),
                     qPrintable(finding));
        } else {
            QCOMPARE(session.fileRevision().kind, FileRevision::Kind::Unknown);
            const QString warning =
                RevisionCheck{path, session.fileRevision(), session.programRevision()}.unknownWarning();
            QVERIFY2(warning.contains(lie.words), qPrintable(warning));
        }
    }
    try {
        updateToCurrentRevision(content, path);
        QFAIL("a lying file was updated");
    } catch (const StoreError& error) {
        QVERIFY2(error.message().contains(QStringLiteral("lie.tlv")), qPrintable(error.message()));
    }
    QVERIFY(snapshot(dir.path(), QStringLiteral("lie.tlv")) == before);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("*вопросник*")}, QDir::Files), QStringList());
}

void TestBadFiles::readOnly_data()
{
    QTest::addColumn<bool>("folderOnly");
    QTest::newRow("read-only file") << false;
    QTest::newRow("file in a read-only folder") << true;
}

// A file whose ratings could not be stored is refused before anything switches.
void TestBadFiles::readOnly()
{
    QFETCH(bool, folderOnly);
    RUN_AS_UNPRIVILEGED_USER();
    AppFixture app;
    const QString good = app.startNewAssessment(QStringLiteral("good.tlv"));
    QVERIFY(QDir(app.dir()).mkdir(QStringLiteral("locked")));
    const QString path = app.path(QStringLiteral("locked/child.tlv"));
    QVERIFY(QFile::copy(app.path(QStringLiteral("Template.dat")), path));
    const QFileDevice::Permissions readOnly =
        QFileDevice::ReadOwner | QFileDevice::ReadUser | QFileDevice::ExeOwner | QFileDevice::ExeUser;
    if (!folderOnly)
        QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser));
    QVERIFY(QFile::setPermissions(app.path(QStringLiteral("locked")), readOnly));
    const auto before = snapshot(app.path(QStringLiteral("locked")), QStringLiteral("child.tlv"));

    Session session(app);
    session.step(QStringLiteral("open"), [&] { app.open(path); });
    QFile::setPermissions(app.path(QStringLiteral("locked")),
                          readOnly | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    QCOMPARE(session.errors.size(), 1);
    QVERIFY2(session.unclear.isEmpty(), qPrintable(session.unclear.join(QLatin1Char('\n'))));
    QCOMPARE(app.ui().openFile(), good);
    QVERIFY(snapshot(app.path(QStringLiteral("locked")), QStringLiteral("child.tlv")) == before);
}

QTEST_MAIN(TestBadFiles)
#include "tst_badfiles.moc"
