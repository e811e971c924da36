// Every kind of file the program writes holds a child's personal data: each is created
// readable and writable by its owner only, whatever the umask, also when it replaces a file
// that others could read.
#include "appfixture.h"
#include "assessmentfilecheck.h"
#include "assessmentfilelock.h"
#include "badassessmentfiles.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>

namespace {

// Gives the permission bits of the file at path, or -1 when stat fails, a value that no check for
// 0600 can take for a match. A symbolic link is followed, so the answer is about its target.
int modeOf(const QString& path)
{
    struct stat info;
    // The mask strips the file type and keeps the permission, set-id and sticky bits: a regular
    // file with st_mode 0100600 gives 0600.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace

class TestFileModes : public QObject
{
    Q_OBJECT

private:
    // The umask belongs to the whole process, so the value found at the start is kept here and put
    // back in cleanupTestCase().
    mode_t m_umask = 0;

private slots:
    // The usual umask, under which a plain create gives 0644.
    void initTestCase() { m_umask = ::umask(022); }
    void cleanupTestCase() { ::umask(m_umask); }

    // The kind strings are keys that the test body branches on, partly by prefix and suffix: "csv"
    // and "report" at the start select a branch, "0644" at the end asks for an older file in the
    // way. A new kind must not match an earlier branch by accident.
    void everyFileWrittenIsOwnerOnly_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("assessment file made by the create command") << QStringLiteral("assessment");
        QTest::newRow("report image") << QStringLiteral("report");
        QTest::newRow("report image replacing one readable by all") << QStringLiteral("report over 0644");
        QTest::newRow("copy of a file kept before recovery") << QStringLiteral("recovery copy");
        QTest::newRow("copy of its journal kept before recovery") << QStringLiteral("recovery journal copy");
        QTest::newRow("lock that names who has a file open") << QStringLiteral("lock");
        QTest::newRow("report document") << QStringLiteral("document");
        QTest::newRow("report document printed to a file") << QStringLiteral("printed document");
        QTest::newRow("comparison document") << QStringLiteral("comparison");
        QTest::newRow("CSV export") << QStringLiteral("csv");
        QTest::newRow("JSON export") << QStringLiteral("json");
        QTest::newRow("CSV export replacing one readable by all") << QStringLiteral("csv over 0644");
    }

    void everyFileWrittenIsOwnerOnly()
    {
        QFETCH(QString, kind);
        // A new fixture for each row, alive until the function returns, so the checks at the end
        // run while the program's objects still exist. That matters for the lock.
        AppFixture app;
        QString written;
        if (kind == QLatin1String("assessment")) {
            written = app.startNewAssessment(QStringLiteral("child.tlv"));
        } else if (kind == QLatin1String("lock")) {
            written = AssessmentFileLock::lockPathOf(app.startNewAssessment(QStringLiteral("child.tlv")));
        } else if (kind == QLatin1String("document")) {
            app.startNewAssessment(QStringLiteral("child.tlv"));
            written = app.path(QStringLiteral("report.pdf"));
            // The dialog's answer has to be set before the command is chosen, because the command
            // is what asks for it.
            app.platform.answerNextFileDialog(written);
            app.ui().choose(QStringLiteral("mnuFileSaveReport"));
        } else if (kind == QLatin1String("printed document")) {
            app.startNewAssessment(QStringLiteral("child.tlv"));
            written = app.path(QStringLiteral("printed.pdf"));
            app.platform.answerNextPrintDialog(written);
            app.ui().choose(QStringLiteral("mnuFilePrintReport"));
        } else if (kind == QLatin1String("comparison")) {
            const QString file = app.startNewAssessment(QStringLiteral("child.tlv"));
            const QString other = app.path(QStringLiteral("other.tlv"));
            QVERIFY(QFile::copy(file, other));
            written = app.path(QStringLiteral("comparison.pdf"));
            // Two answers are queued in the order the command uses them: first the assessment to
            // compare with, then the place for the document.
            app.platform.answerNextFileDialog(other);
            app.platform.answerNextFileDialog(written);
            app.ui().choose(QStringLiteral("mnuFileCompare"));
        } else if (kind.startsWith(QLatin1String("csv")) || kind == QLatin1String("json")) {
            app.startNewAssessment(QStringLiteral("child.tlv"));
            written = app.path(kind == QLatin1String("json") ? QStringLiteral("export.json")
                                                             : QStringLiteral("export.csv"));
            if (kind.endsWith(QLatin1String("0644"))) {
                QFile old(written);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("an old export");
                old.close();
                // The mode is set outright, so the old file is readable by others whatever umask
                // it was created under.
                QVERIFY(::chmod(QFile::encodeName(written).constData(), 0644) == 0);
            }
            app.platform.answerNextFileDialog(written, kind == QLatin1String("json") ? 1 : 0);
            app.ui().choose(QStringLiteral("mnuFileExport"));
        } else if (kind.startsWith(QLatin1String("report"))) {
            // No dialog is answered here: the image is expected as Report.png in the fixture's
            // folder, so an older file has to be planted under exactly that name.
            app.startNewAssessment(QStringLiteral("child.tlv"));
            written = app.path(QStringLiteral("Report.png"));
            if (kind.endsWith(QLatin1String("0644"))) {
                QFile old(written);
                QVERIFY(old.open(QIODevice::WriteOnly));
                old.write("an old report");
                old.close();
                QVERIFY(::chmod(QFile::encodeName(written).constData(), 0644) == 0);
            }
            app.ui().choose(QStringLiteral("mnuReport"));
        } else {
            app.show();
            const QString path = app.path(QStringLiteral("crashed.tlv"));
            QVERIFY(QFile::copy(app.path(QStringLiteral("Template.dat")), path));
            // Both originals, the file and later its journal, are opened up to 0644, so a recovery
            // copy that merely took over the mode of its source would fail the check.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
            // Large enough to spill into the file before the commit: the journal is hot.
            BadAssessmentFiles::cutOffMidWrite(
                path, {}, {QStringLiteral("UPDATE Fields SET FieldComment = hex(randomblob(600))")});
            // This also proves that the interrupted write left a journal behind, since chmod fails
            // on a missing file.
            QVERIFY(::chmod(QFile::encodeName(path + QStringLiteral("-journal")).constData(), 0644) == 0);
            app.open(path);
            const QString copy = AssessmentFileCheck::recoveryCopyName(path, 1);
            written = kind == QLatin1String("recovery copy") ? copy : copy + QStringLiteral("-journal");
        }
        // Existence is checked first, so that a file that was not written is reported with the
        // program's own messages and not as a wrong mode.
        QVERIFY2(QFile::exists(written), qPrintable(app.platform.messageTexts().join(QLatin1Char('\n'))));
        // Compared as octal text so that a failure reads as "644" against "600", not as 420
        // against 384.
        QCOMPARE(QString::number(modeOf(written), 8), QStringLiteral("600"));
    }
};

QTEST_MAIN(TestFileModes)
#include "tst_filemodes.moc"
