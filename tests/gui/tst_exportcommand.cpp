// «Файл» → «Экспорт…»: the comments on screen are stored first, then the open assessment is
// saved as CSV or JSON (the extension typed, else the file type chosen in the dialog) by the
// export command's own code,
// under a name proposed after the child in the folder of the assessment file. Without an open
// file nothing is asked and nothing written, and no export ever replaces the assessment.
#include "appfixture.h"
#include "assessmentfilecheck.h"
#include "assessmentfilelock.h"
#include "assessmentstore.h"
#include "csvreader.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QAction>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

// Question 1, answered yes in the template, shows fields 1 and 2 with stored ratings.
FixtureQuestionnaire questionnaire()
{
    FixtureQuestionnaire q;
    q.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(QStringLiteral("1"), 1, 1).skill(QStringLiteral("1"), 1, 2).skill(QStringLiteral("1"), 2, 4);
    q.answeredYes.insert(QStringLiteral("1"));
    q.storedValues = {{1, 2}, {2, 1}, {3, 0}};
    return q;
}

// A field's comment as the file holds it, lines separated by "\n".
QString storedComment(const QString& path, int field)
{
    return TestDb::value(path, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString()
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

// Why the file at path is no sound assessment file; empty when it is one.
QString assessmentProblem(const QString& path)
{
    AssessmentFileCheck check(path, QStringLiteral("dd.MM.yyyy"), nullptr, AssessmentStore::Access::ReadOnly);
    check.run();
    return check.problem();
}

const QString TypedComment = QStringLiteral("на экране; \"в кавычках\"\nвторая строка");
const QString SavedFormat = QStringLiteral("Оценка сохранена в файл «%1».");

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList entries(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    names.sort();
    return names;
}

} // namespace

class TestExportCommand : public WindowTestCase
{
    Q_OBJECT

private slots:
    void savesTheChosenType_data();
    void savesTheChosenType();
    void cancelStoresTheCommentsOnly();
    void withoutAnOpenFileNothingIsAsked();
    void neverWritesOverTheProgramsFiles();
    void theTypedNameDecides_data();
    void theTypedNameDecides();
    void asksBeforeReplacingUnderAnAddedExtension();
    void aFailedWriteIsReported();
    void proposesTheChildsName_data();
    void proposesTheChildsName();

private:
    // The question screen of «Иванов.tlv» with the view on screen and a comment typed into
    // field 1 but not yet stored.
    void startWithTypedComment();
};

void TestExportCommand::startWithTypedComment()
{
    start(questionnaire(), QStringLiteral("Иванов.tlv"));
    QCOMPARE(app->ui().FieldHolders().size(), 2);
    typeText(app->ui().FieldHolders()[0].memComment, TypedComment);
}

void TestExportCommand::savesTheChosenType_data()
{
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("extension");
    QTest::newRow("CSV") << 0 << QStringLiteral("csv");
    QTest::newRow("JSON") << 1 << QStringLiteral("json");
}

void TestExportCommand::savesTheChosenType()
{
    QFETCH(int, typeIndex);
    QFETCH(QString, extension);
    startWithTypedComment();
    const QString target = app->path(QStringLiteral("выгрузка.") + extension);
    // An earlier export is replaced whole.
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write(QByteArray(100000, 'x'));
    earlier.close();

    // Typed without extension: the chosen type's is added.
    const qsizetype dialogsBefore = app->platform.dialogs.size();
    app->platform.answerNextFileDialog(app->path(QStringLiteral("выгрузка")), typeIndex);
    app->ui().choose(QStringLiteral("mnuFileExport"));

    QCOMPARE(app->platform.dialogs.size(), dialogsBefore + 1);
    const ScriptedPlatform::DialogCall dialog = app->platform.dialogs.constLast();
    QVERIFY(dialog.save && dialog.offersTypes);
    QCOMPARE(Platform::extensionOfType(dialog.settings.filter, 0), QStringLiteral("csv"));
    QCOMPARE(Platform::extensionOfType(dialog.settings.filter, 1), QStringLiteral("json"));
    QCOMPARE(QDir(dialog.settings.initialDir).absolutePath(), QDir(app->dir()).absolutePath());
    QCOMPARE(app->platform.messageTexts(), QStringList{SavedFormat.arg(QDir::toNativeSeparators(target))});
    QCOMPARE(app->platform.messages.first().icon, Platform::Icon::Information);

    // The comment on screen went into the assessment file first, and into the export.
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 1")).toString(),
        QString(TypedComment).replace(QLatin1Char('\n'), QStringLiteral("\r\n")));
    const QByteArray bytes = bytesOf(target);
    if (extension == QLatin1String("json")) {
        const QJsonArray assessments = QJsonDocument::fromJson(bytes).array();
        QCOMPARE(assessments.size(), 1);
        const QJsonObject assessment = assessments[0].toObject();
        QCOMPARE(assessment["file"].toString(), QDir::toNativeSeparators(file));
        QCOMPARE(assessment["profile"].toObject()["surname"].toString(), QStringLiteral("Иванова"));
        QCOMPARE(assessment["points"].toInt(), 2);
        const QJsonObject field1 = assessment["fields"].toArray()[0].toObject();
        QCOMPARE(field1["comment"].toString(), TypedComment);
        QCOMPARE(field1["value"].toInt(), 2);
        QCOMPARE(field1["skills"].toArray().size(), 2);
        QCOMPARE(field1["skills"].toArray()[1].toObject()["rating"].toInt(), 1);
    } else {
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const CsvTable table = readCsv(bytes.mid(3));
        QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
        // The header and one row per rated skill.
        QCOMPARE(table.rows.size(), 4);
        QCOMPARE(table.rows[1].last(), TypedComment);
        QCOMPARE(table.rows[3].last(), QString());
        // The form every spreadsheet reads alike: texts quoted, numbers bare.
        QVERIFY(bytes.mid(3).startsWith(QStringLiteral("\"Файл\";\"Фамилия\";").toUtf8()));
        QVERIFY(table.quoted[1][1]);
        QVERIFY(!table.quoted[1][table.rows[0].indexOf(QStringLiteral("Баллы"))]);
    }
    // The view stays on screen; nothing else was left in the folder but the open file's lock.
    QCOMPARE(app->ui().FieldHolders().size(), 2);
    QStringList expected = {
        QStringLiteral("Template.dat"), QStringLiteral("Talvenor.db"),
        QStringLiteral("выгрузка.") + extension, QStringLiteral("Иванов.tlv"),
        QFileInfo(AssessmentFileLock::lockPathOf(app->path(QStringLiteral("Иванов.tlv")))).fileName()};
    expected.sort();
    QCOMPARE(entries(app->dir()), expected);
}

void TestExportCommand::cancelStoresTheCommentsOnly()
{
    startWithTypedComment();
    const QStringList before = entries(app->dir());
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().choose(QStringLiteral("mnuFileExport"));
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(entries(app->dir()), before);
    QCOMPARE(storedComment(file, 1), TypedComment);
}

void TestExportCommand::withoutAnOpenFileNothingIsAsked()
{
    questionnaire().writeInto(app->dir());
    app->show();
    const QStringList before = entries(app->dir());
    // The item waits for an assessment file: chosen without one, it does nothing.
    QVERIFY(!app->ui().action(QStringLiteral("mnuFileExport"))->isEnabled());
    app->ui().choose(QStringLiteral("mnuFileExport"));
    QVERIFY(app->platform.dialogs.isEmpty());
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(entries(app->dir()), before);
}

// The dialog lets the user pick any file; the assessment, the questionnaire and the template
// must survive a slip of the hand: their names are no export's, so the export goes beside them
// under the chosen type's extension.
void TestExportCommand::neverWritesOverTheProgramsFiles()
{
    startWithTypedComment();
    for (const QString& own :
         {file, app->path(QStringLiteral("Talvenor.db")), app->path(QStringLiteral("Template.dat"))}) {
        app->platform.clearMessages();
        const QString before = own == file ? QString() : QString::fromLatin1(bytesOf(own).toBase64());
        app->platform.answerNextFileDialog(own, 0);
        app->ui().choose(QStringLiteral("mnuFileExport"));
        QCOMPARE(app->platform.messageTexts(),
                 QStringList{SavedFormat.arg(QDir::toNativeSeparators(own + QStringLiteral(".csv")))});
        QVERIFY(bytesOf(own + QStringLiteral(".csv")).startsWith("\xEF\xBB\xBF"));
        if (own != file)
            QCOMPARE(QString::fromLatin1(bytesOf(own).toBase64()), before);
    }
    // The assessment is still one, with everything in it.
    QCOMPARE(assessmentProblem(file), QString());
    QCOMPARE(TestDb::value(file, QStringLiteral("SELECT AsSurname FROM Profile")).toString(),
             QStringLiteral("Иванова"));
    QCOMPARE(storedComment(file, 1), TypedComment);
}

void TestExportCommand::theTypedNameDecides_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("typeIndex");
    QTest::addColumn<QString>("written");
    QTest::addColumn<bool>("json");
    QTest::newRow("json typed, CSV chosen") << "Иванов Пётр.json" << 0 << "Иванов Пётр.json" << true;
    QTest::newRow("CSV typed in capitals, JSON chosen")
        << "Иванов Пётр.CSV" << 1 << "Иванов Пётр.CSV" << false;
    QTest::newRow("another extension, JSON chosen")
        << "Иванов Пётр.txt" << 1 << "Иванов Пётр.txt.json" << true;
}

// A name typed with .json or .csv is taken at its word whatever the type box shows: a ".json"
// file that holds CSV fails every program that opens it.
void TestExportCommand::theTypedNameDecides()
{
    QFETCH(QString, typed);
    QFETCH(int, typeIndex);
    QFETCH(QString, written);
    QFETCH(bool, json);
    startWithTypedComment();
    const QStringList before = entries(app->dir());
    app->platform.answerNextFileDialog(app->path(typed), typeIndex);
    app->ui().choose(QStringLiteral("mnuFileExport"));

    const QString target = app->path(written);
    QCOMPARE(app->platform.messageTexts(), QStringList{SavedFormat.arg(QDir::toNativeSeparators(target))});
    const QByteArray bytes = bytesOf(target);
    if (json) {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
        QCOMPARE(error.error, QJsonParseError::NoError);
        QCOMPARE(document.array().size(), 1);
        QCOMPARE(document.array()[0].toObject()["fields"].toArray()[0].toObject()["comment"].toString(),
                 TypedComment);
    } else {
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const CsvTable table = readCsv(bytes.mid(3));
        QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
        QCOMPARE(table.rows[1].last(), TypedComment);
    }
    // Only the one file was added.
    QStringList expected = QStringList(before) << written;
    expected.sort();
    QCOMPARE(entries(app->dir()), expected);
}

// The dialog asked about the name it returned; under an added extension another file may wait.
void TestExportCommand::asksBeforeReplacingUnderAnAddedExtension()
{
    startWithTypedComment();
    const QString target = app->path(QStringLiteral("Иванов.v2.csv"));
    QFile earlier(target);
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("earlier export");
    earlier.close();

    app->platform.answerNextFileDialog(app->path(QStringLiteral("Иванов.v2")), 0);
    app->platform.answerNextQuestion(false);
    app->ui().choose(QStringLiteral("mnuFileExport"));
    QCOMPARE(app->platform.messages.size(), 1);
    QVERIFY(app->platform.messages.first().question);
    QCOMPARE(app->platform.messages.first().text,
             QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(QDir::toNativeSeparators(target)));
    QCOMPARE(bytesOf(target), QByteArray("earlier export"));

    app->platform.clearMessages();
    app->platform.answerNextFileDialog(app->path(QStringLiteral("Иванов.v2")), 0);
    app->platform.answerNextQuestion(true);
    app->ui().choose(QStringLiteral("mnuFileExport"));
    QCOMPARE(app->platform.messageTexts().constLast(), SavedFormat.arg(QDir::toNativeSeparators(target)));
    QVERIFY(bytesOf(target).startsWith("\xEF\xBB\xBF"));
    QVERIFY(app->platform.allAnswersUsed());
}

void TestExportCommand::aFailedWriteIsReported()
{
    startWithTypedComment();
    const QString target = app->path(QStringLiteral("нет такой папки/выгрузка.json"));
    app->platform.answerNextFileDialog(target, 1);
    app->ui().choose(QStringLiteral("mnuFileExport"));
    QCOMPARE(app->platform.messages.size(), 1);
    QCOMPARE(app->platform.messages.first().icon, Platform::Icon::Error);
    QVERIFY2(app->platform.messages.first().text.startsWith(
                 QStringLiteral("Не удалось записать файл «%1»").arg(QDir::toNativeSeparators(target))),
             qPrintable(app->platform.messages.first().text));
}

void TestExportCommand::proposesTheChildsName_data()
{
    QTest::addColumn<bool>("storeProfile");
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("surname and name") << true << "Иванов"
                                      << "Петя"
                                      << "Иванов Петя.csv";
    QTest::newRow("letters no file name takes") << true << "Иванов/Сидоров"
                                                << "Пе:тя?"
                                                << "Иванов_Сидоров Пе_тя_.csv";
    QTest::newRow("dots and a device name of Windows") << true << ".."
                                                       << "CON"
                                                       << "_CON.csv";
    QTest::newRow("a direction control") << true << QStringLiteral("Ива\u202Efdp.exe") << "Петя"
                                         << "Иваfdp.exe Петя.csv";
    QTest::newRow("blanks around") << true << "  Иванов "
                                   << " Петя"
                                   << "Иванов Петя.csv";
    QTest::newRow("no profile stored yet: the file's name") << false << "Иванов"
                                                            << "Петя"
                                                            << "новая оценка.csv";
}

void TestExportCommand::proposesTheChildsName()
{
    QFETCH(bool, storeProfile);
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QString, proposed);
    questionnaire().writeInto(app->dir());
    app->show();
    app->create(QStringLiteral("новая оценка.tlv"));
    app->fillProfile();
    app->ui().type(QStringLiteral("edAsSurname"), surname);
    app->ui().type(QStringLiteral("edAsName"), name);
    if (storeProfile)
        app->ui().click(QStringLiteral("btnNextToMain"));

    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().choose(QStringLiteral("mnuFileExport"));
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(app->platform.dialogs.constLast().settings.fileName, proposed);
}

QTEST_MAIN(TestExportCommand)
#include "tst_exportcommand.moc"
