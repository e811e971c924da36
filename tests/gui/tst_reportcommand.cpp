// The whole report command on the main window: the values it stores, its trace, its two
// messages, the saved sheet, and what it leaves behind when the assessment file or the
// folder of the program fails it.

#include "appfixture.h"
#include "assessmentcontroller.h"
#include "filesizelimit.h"
#include "lockholder.h"
#include "questionnairefixture.h"
#include "reportfields.h"
#include "reportoracle.h"
#include "unprivileged.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <optional>
#include <stdexcept>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// ---- the questionnaire made for the report (see questionnairefixture.h) ---------------------

const QMap<int, int> FixtureValues = reportFixtureValues();
const int FixturePoints = reportFixturePoints();

int fixtureValue(int field)
{
    return FixtureValues.value(field, 0);
}

void writeFixtureQuestionnaire(const QString& folder)
{
    reportFixture().writeInto(folder);
}

// ---- reading what the command left ------------------------------------------------------

QVector<int> storedFieldVals(const QString& dbPath)
{
    QVector<int> values;
    for (const QString& value :
         TestDb::rows(dbPath, QStringLiteral("SELECT FieldVal FROM Fields ORDER BY FieldNum")))
        values.append(value.toInt());
    return values;
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString savedMessage(const AppFixture& f)
{
    const QString path = QDir::toNativeSeparators(f.dir() + QStringLiteral("/Report.png"));
    return QStringLiteral("Отчет успешно сохранен в файл \"") + path + QStringLiteral("\",");
}

// Loads the saved report and checks its format and every cell against the states.
QStringList sheetProblems(const QString& pngPath, const std::function<int(int)>& stateOfField)
{
    return ReportOracle::sheetProblems(pngPath, stateOfField);
}

// The first row where two images differ, or -1.
int firstDifferentRow(const QImage& a, const QImage& b)
{
    for (int y = 0; y < a.height(); ++y) {
        if (memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.bytesPerLine())) != 0)
            return y;
    }
    return -1;
}

int stateOfValue(int value)
{
    return value == 1 || value == 2 ? value : 0;
}

// Restores a folder's permissions when a test leaves, also when it fails.
struct PermissionsGuard
{
    QString path;
    QFile::Permissions saved;
    ~PermissionsGuard() { QFile::setPermissions(path, saved); }
};

// A new assessment file at a full path outside the folder of the program, up to question 1.
void startAssessmentAt(AppFixture& f, const QString& file)
{
    f.show();
    f.create(file);
    f.fillProfile();
    f.ui().click(QStringLiteral("btnNextToMain"));
    // What another program may write into a file while it is open.
    reportFixture().writeLaterValues(file);
}

// The fixture's assessment started in child.tlv beside the program; gives its path.
QString startFixtureAssessment(AppFixture& f)
{
    const QString file = f.path(QStringLiteral("child.tlv"));
    startAssessmentAt(f, file);
    return file;
}

} // namespace

namespace {

// A save that failed: one error box naming the report's path, no partial file beside the
// program, the last report as it was, and the field values stored all the same.
void verifyFailedSaveKeptTheOldSheet(AppFixture& f, const QString& file, const QStringList& before,
                                     const QByteArray& oldSheet)
{
    QCOMPARE(f.platform.messages.size(), 1);
    const ScriptedPlatform::Message error = f.platform.messages.first();
    QCOMPARE(error.caption, QStringLiteral("Ошибка"));
    QCOMPARE(error.icon, Platform::Icon::Error);
    QVERIFY2(error.text.contains(QDir::toNativeSeparators(f.path(QStringLiteral("Report.png")))),
             qPrintable(error.text));
    QCOMPARE(folderEntries(f.dir()), before);
    QCOMPARE(fileBytes(f.path(QStringLiteral("Report.png"))), oldSheet);
    QCOMPARE(storedFieldVals(file).value(1), 2);
}

} // namespace

class TestReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The saved sheet is a 7016 x 4961 RGBA image, more than Qt reads by default.
        QImageReader::setAllocationLimit(512);
    }

    void cleanup()
    {
        // No test may leave the wait cursor behind.
        QVERIFY(!QApplication::overrideCursor());
    }

    void fixtureFileGivesItsValuesMessagesAndSheet_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("button") << false;
        QTest::newRow("menu item") << true;
    }

    void fixtureFileGivesItsValuesMessagesAndSheet()
    {
        QFETCH(bool, fromMenu);
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        // The assessment lies in another folder: the report still goes beside the program.
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("child.tlv"));
        startAssessmentAt(f, file);
        QVERIFY(f.platform.messages.isEmpty());

        bool savedBeforeMessages = false;
        f.platform.onMessage = [&f, &savedBeforeMessages](const ScriptedPlatform::Message&) {
            if (f.platform.messages.size() == 1)
                savedBeforeMessages =
                    QFile::exists(f.path(QStringLiteral("Report.png"))) && !QApplication::overrideCursor();
        };
        if (fromMenu)
            f.ui().choose(QStringLiteral("mnuReport"));
        else
            f.ui().click(QStringLiteral("btnReport"));

        QCOMPARE(f.platform.messageTexts(),
                 (QStringList{savedMessage(f), QStringLiteral("Подсчитано баллов: %1").arg(FixturePoints)}));
        QCOMPARE(f.platform.messages[0].caption, QStringLiteral("Внимание"));
        QCOMPARE(f.platform.messages[0].icon, Platform::Icon::Warning);
        QCOMPARE(f.platform.messages[1].caption, QStringLiteral("Уведомление"));
        QCOMPARE(f.platform.messages[1].icon, Platform::Icon::Information);
        QVERIFY2(savedBeforeMessages,
                 "the sheet is saved and the wait cursor gone when the first message shows");

        QVector<int> expected;
        for (int field = 1; field <= ReportFieldCount; ++field)
            expected.append(fixtureValue(field));
        QCOMPARE(storedFieldVals(file), expected);

        QVERIFY(!QFile::exists(elsewhere.filePath(QStringLiteral("Report.png"))));
        const QStringList problems = sheetProblems(f.path(QStringLiteral("Report.png")), [](int field) {
            return stateOfValue(fixtureValue(field));
        });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // Nothing but the sheet is left beside the program.
        QCOMPARE(folderEntries(f.dir()),
                 (QStringList{QStringLiteral("Report.png"), QStringLiteral("Talvenor.db"),
                              QStringLiteral("Template.dat")}));
    }

    void commentsOfTheViewGoInFirst()
    {
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        const QString file = startFixtureAssessment(f);
        QCOMPARE(f.ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("1а"));
        f.ui().click(QStringLiteral("btnYes"));
        QCOMPARE(f.ui().FieldHolders().size(), 5);
        const TFieldHolder second = f.ui().FieldHolders()[1];
        QCOMPARE(second.Num, 2);
        second.memComment->setPlainText(QStringLiteral("Тянется к чашке\nи смотрит"));

        const QPointer<QFrame> panel = second.Panel;
        f.ui().click(QStringLiteral("btnReport"));

        // The comment was stored ahead of the values.
        QCOMPARE(TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 2")),
                 QVariant(QStringLiteral("Тянется к чашке\r\nи смотрит")));
        QVector<int> expected;
        for (int field = 1; field <= ReportFieldCount; ++field)
            expected.append(fixtureValue(field));
        QCOMPARE(storedFieldVals(file), expected);
        QCOMPARE(f.platform.messages.size(), 2);
        // The view stays as it was, showing the comment.
        QCOMPARE(f.ui().FieldHolders()[1].Panel, panel);
        QCOMPARE(f.ui().FieldHolders().size(), 5);
        QCOMPARE(f.ui().FieldHolders()[1].memComment->toPlainText(),
                 QStringLiteral("Тянется к чашке\nи смотрит"));
    }

    void newFileGivesTheTemplateAndZero()
    {
        AppFixture f;
        const QString file = f.startNewAssessment();
        f.ui().click(QStringLiteral("btnReport"));

        QCOMPARE(f.platform.messageTexts(),
                 (QStringList{savedMessage(f), QStringLiteral("Подсчитано баллов: 0")}));
        QCOMPARE(storedFieldVals(file), QVector<int>(ReportFieldCount, 0));

        const QImage saved(f.path(QStringLiteral("Report.png")));
        QCOMPARE(saved.size(), QSize(ReportImageWidth, ReportImageHeight));
        QCOMPARE(saved.dotsPerMeterX(), ReportDotsPerMeter);
        QCOMPARE(saved.dotsPerMeterY(), ReportDotsPerMeter);
        QVERIFY(saved.hasAlphaChannel());
        const QImage sheet = QImage(QStringLiteral(":/REPORT")).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!sheet.isNull());
        QCOMPARE(firstDifferentRow(saved.convertToFormat(QImage::Format_ARGB32), sheet), -1);
    }

    void everySkillMasteredGives160()
    {
        AppFixture f;
        const QString file = f.startNewAssessment();
        TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 2"));
        f.ui().choose(QStringLiteral("mnuReport"));

        QCOMPARE(f.platform.messageTexts(),
                 (QStringList{savedMessage(f), QStringLiteral("Подсчитано баллов: 160")}));
        QCOMPARE(storedFieldVals(file), QVector<int>(ReportFieldCount, 2));
        const QStringList problems =
            sheetProblems(f.path(QStringLiteral("Report.png")), [](int) { return 2; });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void secondReportReplacesTheSheetAndResetsStates()
    {
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        const QString file = startFixtureAssessment(f);
        f.ui().click(QStringLiteral("btnReport"));
        const QByteArray first = fileBytes(f.path(QStringLiteral("Report.png")));
        QVERIFY(!first.isEmpty());
        QCOMPARE(storedFieldVals(file).at(0), 2);

        // Field 1 loses its ratings, field 4 gets a skill's worth of nothing, field 2 is mastered.
        TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 0 WHERE rowid IN (1, 2, 3)"));
        TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 2 WHERE rowid = 5"));
        f.platform.clearMessages();
        f.ui().click(QStringLiteral("btnReport"));

        QCOMPARE(f.platform.messageTexts(),
                 (QStringList{savedMessage(f),
                              QStringLiteral("Подсчитано баллов: %1").arg(FixturePoints - 2 + 1)}));
        auto value = [](int field) { return field == 1 ? 0 : field == 2 ? 2 : fixtureValue(field); };
        QCOMPARE(storedFieldVals(file).at(0), 0);
        QCOMPARE(storedFieldVals(file).at(1), 2);
        QVERIFY(fileBytes(f.path(QStringLiteral("Report.png"))) != first);
        const QStringList problems = sheetProblems(
            f.path(QStringLiteral("Report.png")), [&value](int field) { return stateOfValue(value(field)); });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    void noBoxUnderTheWaitCursor()
    {
        // Question 1а answered yes has lost its skills behind the window's back; the report
        // counts what is left, and none of its boxes sits under the wait cursor.
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        startFixtureAssessment(f);
        f.ui().click(QStringLiteral("btnYes"));
        TestDb::exec(f.path(QStringLiteral("Talvenor.db")),
                     QStringLiteral("DELETE FROM Skills WHERE QUID = ?"), {QStringLiteral("1а")});
        f.platform.clearMessages();
        QStringList boxesWithWaitCursor;
        f.platform.onMessage = [&boxesWithWaitCursor](const ScriptedPlatform::Message& message) {
            if (QApplication::overrideCursor())
                boxesWithWaitCursor.append(message.text);
        };
        f.ui().click(QStringLiteral("btnReport"));

        QCOMPARE(f.platform.messageTexts(),
                 (QStringList{savedMessage(f),
                              QStringLiteral("Подсчитано баллов: %1").arg(FixturePoints - 2 - 1 - 7 - 2)}));
        QCOMPARE(boxesWithWaitCursor, QStringList());
    }

    void fieldsTableOfAnotherLength_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("rowsRead");
        QTest::addColumn<int>("points");
        QTest::newRow("no rows") << QStringLiteral("DELETE FROM Fields") << 0 << 0;
        // Field 80's value (2) has no row to go to.
        QTest::newRow("79 rows") << QStringLiteral("DELETE FROM Fields WHERE FieldNum = 80") << 79
                                 << FixturePoints - 2;
        // Rows beyond the 80th are not read.
        QTest::newRow("85 rows") << QStringLiteral(
                                        "INSERT INTO Fields VALUES (81, 2, ''), (82, 2, ''), (83, 2, ''), "
                                        "(84, 2, ''), (85, 2, '')")
                                 << 80 << FixturePoints;
    }

    void fieldsTableOfAnotherLength()
    {
        QFETCH(QString, change);
        QFETCH(int, rowsRead);
        QFETCH(int, points);
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        // Changed by another program while the file is open: the check refuses such a file.
        const QString file = startFixtureAssessment(f);
        TestDb::exec(file, change);
        f.ui().click(QStringLiteral("btnReport"));

        QCOMPARE(f.platform.messageTexts(),
                 (QStringList{savedMessage(f), QStringLiteral("Подсчитано баллов: %1").arg(points)}));
        // The cells beyond the rows read stay unpainted.
        const QStringList problems =
            sheetProblems(f.path(QStringLiteral("Report.png")), [rowsRead](int field) {
                return field <= rowsRead ? stateOfValue(fixtureValue(field)) : 0;
            });
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // ---- failures --------------------------------------------------------------------

    void noFileOpen()
    {
        AppFixture f;
        f.show();
        const QStringList before = folderEntries(f.dir());
        // The item waits for an assessment file: chosen without one, it does nothing.
        QVERIFY(!f.ui().action(QStringLiteral("mnuReport"))->isEnabled());
        f.ui().choose(QStringLiteral("mnuReport"));

        QVERIFY(f.platform.messages.isEmpty());
        QVERIFY(!QApplication::overrideCursor());
        QCOMPARE(folderEntries(f.dir()), before);
        QVERIFY(!f.ui().controller()->isFileOpen());
    }

    void fileGoneAfterOpening_data()
    {
        QTest::addColumn<bool>("moved");
        QTest::newRow("removed") << false;
        QTest::newRow("moved") << true;
    }

    void fileGoneAfterOpening()
    {
        QFETCH(bool, moved);
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        const QString file = startFixtureAssessment(f);
        f.ui().click(QStringLiteral("btnYes"));
        f.ui().click(QStringLiteral("btnReport"));
        const QByteArray oldSheet = fileBytes(f.path(QStringLiteral("Report.png")));
        QVERIFY(!oldSheet.isEmpty());

        // A change that a report would store, then the file goes.
        TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 2 WHERE rowid = 4"));
        const QString movedTo = f.path(QStringLiteral("moved.tlv"));
        if (moved)
            QVERIFY(QFile::rename(file, movedTo));
        else
            QVERIFY(QFile::remove(file));
        const QByteArray movedBytes = fileBytes(movedTo);
        const QStringList before = folderEntries(f.dir());
        f.platform.clearMessages();
        f.ui().click(QStringLiteral("btnReport"));

        QCOMPARE(f.platform.messages.size(), 1);
        const ScriptedPlatform::Message error = f.platform.messages.first();
        QCOMPARE(error.caption, QStringLiteral("Ошибка"));
        QCOMPARE(error.icon, Platform::Icon::Error);
        QVERIFY2(error.text.contains(QDir::toNativeSeparators(file)) &&
                     error.text.contains(QStringLiteral("не найден")),
                 qPrintable(error.text));
        // Nothing made, nothing written: no new file at the old path, the moved file and
        // the last report as they were.
        QVERIFY(!QFile::exists(file));
        QCOMPARE(folderEntries(f.dir()), before);
        QCOMPARE(fileBytes(f.path(QStringLiteral("Report.png"))), oldSheet);
        if (moved)
            QCOMPARE(fileBytes(movedTo), movedBytes);
    }

    void fileLockedByAnotherProgram()
    {
        AppFixture f;
        const QString file = f.startNewAssessment();
        {
            LockHolder lock(file);
            QVERIFY(lock.held());
            f.ui().click(QStringLiteral("btnReport"));
        }

        QCOMPARE(f.platform.messages.size(), 1);
        const ScriptedPlatform::Message error = f.platform.messages.first();
        QCOMPARE(error.caption, QStringLiteral("Ошибка"));
        QVERIFY2(error.text.contains(QDir::toNativeSeparators(file)), qPrintable(error.text));
        QVERIFY(!QFile::exists(f.path(QStringLiteral("Report.png"))));
    }

    void folderNotWritable()
    {
        RUN_AS_UNPRIVILEGED_USER();
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        QTemporaryDir elsewhere;
        const QString file = elsewhere.filePath(QStringLiteral("child.tlv"));
        startAssessmentAt(f, file);
        f.ui().click(QStringLiteral("btnReport"));
        const QByteArray oldSheet = fileBytes(f.path(QStringLiteral("Report.png")));
        QVERIFY(!oldSheet.isEmpty());

        TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 2 WHERE rowid = 4"));
        const QStringList before = folderEntries(f.dir());
        PermissionsGuard guard{f.dir(), QFile::permissions(f.dir())};
        QVERIFY(QFile::setPermissions(f.dir(), QFile::ReadOwner | QFile::ExeOwner));
        f.platform.clearMessages();
        f.ui().click(QStringLiteral("btnReport"));

        // The report goes to the documents folder instead: the program's folder and its last
        // sheet stay as they were, and no error is shown.
        QCOMPARE(f.platform.messages.size(), 2);
        QVERIFY2(!f.platform.messages.first().text.contains(QDir::toNativeSeparators(f.dir())),
                 qPrintable(f.platform.messages.first().text));
        QVERIFY(f.platform.messages.first().icon != Platform::Icon::Error);
        QCOMPARE(folderEntries(f.dir()), before);
        QCOMPARE(fileBytes(f.path(QStringLiteral("Report.png"))), oldSheet);
        QCOMPARE(storedFieldVals(file).value(1), 2);
    }

    void saveCutShortKeepsTheOldSheet()
    {
        // A file size limit cuts the new sheet short halfway, for every user, root included.
        AppFixture f(false);
        writeFixtureQuestionnaire(f.dir());
        const QString file = startFixtureAssessment(f);
        f.ui().click(QStringLiteral("btnReport"));
        const QByteArray oldSheet = fileBytes(f.path(QStringLiteral("Report.png")));
        QVERIFY(oldSheet.size() > 4096);

        TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 2 WHERE rowid = 4"));
        const QStringList before = folderEntries(f.dir());
        f.platform.clearMessages();
        {
            FileSizeLimit limit(oldSheet.size() / 2);
            f.ui().click(QStringLiteral("btnReport"));
        }

        verifyFailedSaveKeptTheOldSheet(f, file, before, oldSheet);
    }

    void reportPathTakenByAFolder()
    {
        // Fails the save for every user, root included.
        AppFixture f;
        f.startNewAssessment();
        QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("Report.png")));
        const QStringList before = folderEntries(f.dir());
        f.ui().click(QStringLiteral("btnReport"));

        QCOMPARE(f.platform.messages.size(), 1);
        const ScriptedPlatform::Message error = f.platform.messages.first();
        QCOMPARE(error.caption, QStringLiteral("Ошибка"));
        QCOMPARE(error.icon, Platform::Icon::Error);
        QVERIFY2(error.text.contains(QDir::toNativeSeparators(f.path(QStringLiteral("Report.png")))),
                 qPrintable(error.text));
        QCOMPARE(folderEntries(f.dir()), before);
        QVERIFY(QFileInfo(f.path(QStringLiteral("Report.png"))).isDir());
    }
};

QTEST_MAIN(TestReportCommand)
#include "tst_reportcommand.moc"
