// The document commands of the «Файл» menu on the main window: the report document saved and
// printed, the comparison with another assessment file, and what each leaves behind when it is
// cancelled, refused or fails. The PDFs are read back with pdftotext.

#include "appfixture.h"
#include "assessmentcontroller.h"
#include "assessorpostdialog.h"
#include "filesizelimit.h"
#include "popplertools.h"
#include "questionnairefixture.h"
#include "testdb.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {

const QString SavedReport = QStringLiteral("Отчет сохранен в файл «%1».");
const QString SavedComparison = QStringLiteral("Сравнение сохранено в файл «%1».");

struct Child
{
    QString surname;
    QString name;
    QDate birth;
};

const Child Peter{QStringLiteral("Иванов"), QStringLiteral("Петр"), QDate(2019, 3, 12)};
const Child Anna{QStringLiteral("Смирнова"), QStringLiteral("Анна"), QDate(2018, 11, 2)};

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                                  QDir::Name);
}

// The text of a PDF file as pdftotext reads it, lines joined by spaces so that a sentence the
// page broke still reads as one.
QString pdfText(const QString& path)
{
    const QString text = poppler::text(fileBytes(path));
    return text.simplified();
}

} // namespace

class TestDocumentCommands : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> app;
    // The first skill of each field in the shipped questionnaire, by field number.
    QMap<int, qint64> firstSkillOfField;

    // An assessment file made from the shipped template with a stored profile, ratings (the
    // first skill of a field rated with its value) and comments.
    QString writeAssessment(const QString& fileName, const Child& child, const QDate& date,
                            const QMap<int, int>& values, const QMap<int, QString>& comments = {})
    {
        const QString path = app->path(fileName);
        QFile::remove(path);
        if (!QFile::copy(app->path(QStringLiteral("Template.dat")), path))
            qFatal("cannot copy the template");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        writeProfile(path, child, date);
        for (auto value = values.cbegin(); value != values.cend(); ++value)
            TestDb::exec(path, QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"),
                         {value.value(), firstSkillOfField.value(value.key())});
        for (auto comment = comments.cbegin(); comment != comments.cend(); ++comment)
            TestDb::exec(path, QStringLiteral("UPDATE Fields SET FieldComment = ? WHERE FieldNum = ?"),
                         {comment.value(), comment.key()});
        return path;
    }

    static void writeProfile(const QString& path, const Child& child, const QDate& date)
    {
        TestDb::exec(path,
                     QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, "
                                    "AsSurname, AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
                      date.toString(QStringLiteral("dd.MM.yyyy")), child.surname, child.name,
                      child.birth.toString(QStringLiteral("dd.MM.yyyy"))});
    }

    // Opens path in the window and goes on to the question screen, its stored profile kept.
    void openInWindow(const QString& path)
    {
        app->show();
        app->open(path);
        app->ui().click(QStringLiteral("btnNextToMain"));
        QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
        QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
    }

    // Peter assessed on 20.06.2024: field 1 mastered, field 2 emerging; open in the window.
    QString openPetersAssessment()
    {
        const QString path = writeAssessment(QStringLiteral("Иванов.tlv"), Peter, QDate(2024, 6, 20),
                                             {{1, 2}, {2, 1}}, {{2, QStringLiteral("Смотрит на маму.")}});
        openInWindow(path);
        return path;
    }

    const ScriptedPlatform::Message& lastMessage() const { return app->platform.messages.constLast(); }

    // Runs «Сохранить отчет…» with the dialog answering path.
    void saveReportAs(const std::optional<QString>& path)
    {
        app->platform.answerNextFileDialog(path);
        app->ui().choose(QStringLiteral("mnuFileSaveReport"));
    }

private slots:
    void initTestCase()
    {
        AppFixture shipped;
        for (const QString& row : TestDb::rows(shipped.path(QStringLiteral("Talvenor.db")),
                                               QStringLiteral("SELECT FieldNum, min(rowid) FROM Skills "
                                                              "GROUP BY FieldNum")))
            firstSkillOfField.insert(row.section('|', 0, 0).toInt(), row.section('|', 1, 1).toLongLong());
        QCOMPARE(firstSkillOfField.size(), 80);
    }

    void init() { app = std::make_unique<AppFixture>(); }

    void cleanup()
    {
        QVERIFY2(app->platform.allAnswersUsed(), "a queued answer was not used");
        app.reset();
    }

    // ---- «Сохранить отчет…» ------------------------------------------------------------

    // The document is proposed under the child's name and the date beside the assessment file,
    // holds what the file holds (also the comment typed on screen, which is stored first), and
    // is offered to open; the assessment file keeps everything.
    void saveReportWritesTheDocumentAndOffersToOpenIt()
    {
        const QString file = openPetersAssessment();
        // A comment typed into the view on screen and not yet stored.
        app->ui().click(QStringLiteral("btnYes"));
        QVERIFY(!app->ui().FieldHolders().isEmpty());
        const int fieldOnScreen = app->ui().FieldHolders().first().Num;
        app->ui().FieldHolders().first().memComment->setPlainText(
            QStringLiteral("Новый комментарий\nв две строки"));

        const QString target = app->path(QStringLiteral("Иванов Петр 20.06.2024.pdf"));
        app->platform.answerNextAction(true);
        saveReportAs(target);

        const ScriptedPlatform::DialogCall dialog = app->platform.dialogs.constLast();
        QVERIFY(dialog.save);
        QCOMPARE(dialog.settings.initialDir, QFileInfo(file).absolutePath());
        QCOMPARE(dialog.settings.fileName, QStringLiteral("Иванов Петр 20.06.2024.pdf"));
        QCOMPARE(dialog.settings.defaultExtension, QStringLiteral("pdf"));

        QCOMPARE(app->platform.messages.size(), 1);
        QCOMPARE(lastMessage().text, SavedReport.arg(QDir::toNativeSeparators(target)));
        QCOMPARE(lastMessage().actionText, QStringLiteral("Открыть"));
        QCOMPARE(lastMessage().icon, Platform::Icon::Information);
        QCOMPARE(app->platform.openedFiles, QStringList{target});

        const QString text = pdfText(target);
        QVERIFY2(text.contains(QStringLiteral("Иванов Петр")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("20.06.2024")));
        QVERIFY(text.contains(QStringLiteral("3 из 160")));
        QVERIFY(text.contains(QStringLiteral("Смотрит на маму.")));
        QVERIFY(text.contains(QStringLiteral("Новый комментарий в две строки")));
        QCOMPARE(TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"),
                               {fieldOnScreen})
                     .toString(),
                 QStringLiteral("Новый комментарий\r\nв две строки"));
        // The comment stays on screen, in its view.
        QCOMPARE(app->ui().FieldHolders().first().memComment->toPlainText(),
                 QStringLiteral("Новый комментарий\nв две строки"));
    }

    // The saved box: Enter presses its default button, «OK», and Escape closes it; only
    // «Открыть» starts the viewer.
    void savedBoxOpensTheViewerOnlyWhenAsked_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("opened");
        QTest::newRow("OK") << int(ScriptedPlatform::ActionAnswer::Ok) << false;
        QTest::newRow("Enter") << int(ScriptedPlatform::ActionAnswer::Enter) << false;
        QTest::newRow("Escape") << int(ScriptedPlatform::ActionAnswer::Escape) << false;
        QTest::newRow("Открыть") << int(ScriptedPlatform::ActionAnswer::Action) << true;
    }

    void savedBoxOpensTheViewerOnlyWhenAsked()
    {
        QFETCH(int, answer);
        QFETCH(bool, opened);
        openPetersAssessment();
        const QString target = app->path(QStringLiteral("отчет.pdf"));
        app->platform.answerNextAction(ScriptedPlatform::ActionAnswer(answer));
        saveReportAs(target);
        QCOMPARE(app->platform.messages.size(), 1);
        QCOMPARE(lastMessage().text, SavedReport.arg(QDir::toNativeSeparators(target)));
        QCOMPARE(lastMessage().defaultButton, Platform::MessageButton::Ok);
        QCOMPARE(app->platform.openedFiles, opened ? QStringList{target} : QStringList{});
        QVERIFY(QFileInfo(target).isFile());
    }

    void cancelledSaveWritesNothing()
    {
        const QString file = openPetersAssessment();
        const QStringList before = folderEntries(app->dir());
        const QByteArray fileBefore = fileBytes(file);
        saveReportAs(std::nullopt);
        QVERIFY(app->platform.messages.isEmpty());
        QCOMPARE(folderEntries(app->dir()), before);
        QCOMPARE(fileBytes(file), fileBefore);
        QVERIFY(app->platform.openedFiles.isEmpty());
    }

    // The last folder chosen is proposed next time, for any assessment file; once a document is
    // saved beside its assessment file again, the assessment file's folder is proposed.
    void theLastFolderChosenIsProposed()
    {
        openPetersAssessment();
        QVERIFY(QDir(app->dir()).mkdir(QStringLiteral("Отчеты")));
        const QString reports = app->path(QStringLiteral("Отчеты"));
        saveReportAs(reports + QStringLiteral("/первый.pdf"));
        QVERIFY(QFileInfo::exists(reports + QStringLiteral("/первый.pdf")));

        saveReportAs(std::nullopt);
        QCOMPARE(app->platform.dialogs.constLast().settings.initialDir, reports);

        saveReportAs(app->path(QStringLiteral("рядом.pdf")));
        saveReportAs(std::nullopt);
        QCOMPARE(app->platform.dialogs.constLast().settings.initialDir, app->dir());

        // A remembered folder that is gone is not proposed.
        saveReportAs(reports + QStringLiteral("/второй.pdf"));
        QVERIFY(QDir(reports).removeRecursively());
        saveReportAs(std::nullopt);
        QCOMPARE(app->platform.dialogs.constLast().settings.initialDir, app->dir());
    }

    // A folder that cannot be written (a path under a file, which holds for root too): an error
    // box naming the document's path, nothing written anywhere, no offer to open.
    void unwritableFolderIsReportedAndWritesNothing()
    {
        const QString file = openPetersAssessment();
        const QByteArray fileBefore = fileBytes(file);
        const QStringList before = folderEntries(app->dir());
        const QString target = file + QStringLiteral("/отчет.pdf");
        saveReportAs(target);
        QCOMPARE(app->platform.messages.size(), 1);
        QCOMPARE(lastMessage().icon, Platform::Icon::Error);
        QVERIFY2(lastMessage().text.contains(QDir::toNativeSeparators(target)),
                 qPrintable(lastMessage().text));
        QCOMPARE(folderEntries(app->dir()), before);
        QCOMPARE(fileBytes(file), fileBefore);
        QVERIFY(app->platform.openedFiles.isEmpty());
    }

    // A save that fails halfway (the disk full, here a limit on file sizes) keeps the document
    // saved before as it was and leaves no temporary file.
    void failedSaveKeepsThePreviousDocument()
    {
        openPetersAssessment();
        const QString target = app->path(QStringLiteral("отчет.pdf"));
        const QByteArray previous("%PDF-1.4 the previous report\n");
        writeBytes(target, previous);
        const QStringList before = folderEntries(app->dir());
        app->platform.answerNextQuestion(true); // replace it
        {
            const FileSizeLimit limit(4096);
            saveReportAs(target);
        }
        QCOMPARE(app->platform.messages.size(), 2);
        QVERIFY(app->platform.messages.first().question);
        QCOMPARE(lastMessage().icon, Platform::Icon::Error);
        QVERIFY2(lastMessage().text.contains(QDir::toNativeSeparators(target)),
                 qPrintable(lastMessage().text));
        QCOMPARE(fileBytes(target), previous);
        QCOMPARE(folderEntries(app->dir()), before);
    }

    // An existing document is replaced only when the user agrees.
    void anExistingFileIsReplacedOnlyWhenTheUserAgrees_data()
    {
        QTest::addColumn<bool>("replace");
        QTest::newRow("replace") << true;
        QTest::newRow("keep") << false;
    }

    void anExistingFileIsReplacedOnlyWhenTheUserAgrees()
    {
        QFETCH(bool, replace);
        openPetersAssessment();
        const QString target = app->path(QStringLiteral("отчет.pdf"));
        const QByteArray previous("an older document");
        writeBytes(target, previous);
        app->platform.answerNextQuestion(replace);
        saveReportAs(target);
        QVERIFY(app->platform.messages.first().question);
        QCOMPARE(
            app->platform.messages.first().text,
            QStringLiteral("Файл «%1» уже существует. Заменить его?").arg(QDir::toNativeSeparators(target)));
        QCOMPARE(app->platform.messages.first().actionText, QStringLiteral("Заменить"));
        if (replace) {
            QVERIFY(fileBytes(target).startsWith("%PDF"));
            QCOMPARE(lastMessage().text, SavedReport.arg(QDir::toNativeSeparators(target)));
        } else {
            QCOMPARE(fileBytes(target), previous);
            QCOMPARE(app->platform.messages.size(), 1);
        }
    }

    // The assessment file chosen as the document's name is never replaced by a PDF.
    void theAssessmentFileIsNeverReplaced()
    {
        const QString file = openPetersAssessment();
        const QByteArray before = fileBytes(file);
        saveReportAs(file);
        QCOMPARE(app->platform.messages.size(), 1);
        QCOMPARE(lastMessage().icon, Platform::Icon::Warning);
        QVERIFY(lastMessage().text.contains(QStringLiteral("файл оценки")));
        QCOMPARE(fileBytes(file), before);
        QVERIFY(app->ui().controller()->isFileOpen());
    }

    // A file created just now has no profile yet: no document without the child's name.
    void aFileWithoutProfileGetsNoDocument()
    {
        app->show();
        app->create(QStringLiteral("new.tlv"));
        const QStringList before = folderEntries(app->dir());
        app->ui().choose(QStringLiteral("mnuFileSaveReport"));
        QCOMPARE(app->platform.messages.size(), 1);
        QVERIFY(lastMessage().text.contains(QStringLiteral("ещё нет профиля")));
        QVERIFY(lastMessage().text.contains(QDir::toNativeSeparators(app->path(QStringLiteral("new.tlv")))));
        QCOMPARE(app->platform.dialogs.size(), 1); // the create dialog only
        QCOMPARE(folderEntries(app->dir()), before);
    }

    // ---- without an assessment file ------------------------------------------------------

    void withoutAFileEachCommandIsOffAndWritesNothing_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("save") << "mnuFileSaveReport";
        QTest::newRow("print") << "mnuFilePrintReport";
        QTest::newRow("compare") << "mnuFileCompare";
    }

    // The commands wait for an assessment file: chosen without one, they do nothing.
    void withoutAFileEachCommandIsOffAndWritesNothing()
    {
        QFETCH(QString, action);
        app->show();
        const QStringList before = folderEntries(app->dir());
        QVERIFY(!app->form->findChild<QAction*>(action)->isEnabled());
        app->form->findChild<QAction*>(action)->trigger();
        QVERIFY(app->platform.messages.isEmpty());
        QVERIFY(app->platform.dialogs.isEmpty());
        QCOMPARE(app->platform.printDialogs, 0);
        QCOMPARE(folderEntries(app->dir()), before);
        QVERIFY(app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
    }

    // ---- «Печать отчета…» ----------------------------------------------------------------

    // Printed onto a PDF printer: the same document, with the child's name and the comments.
    void printGoesToThePrinterChosen()
    {
        openPetersAssessment();
        const QString printed = app->path(QStringLiteral("printed.pdf"));
        app->platform.answerNextPrintDialog(printed);
        app->ui().choose(QStringLiteral("mnuFilePrintReport"));
        QCOMPARE(app->platform.printDialogs, 1);
        QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
        const QString text = pdfText(printed);
        QVERIFY2(text.contains(QStringLiteral("Иванов Петр")), qPrintable(text.left(400)));
        QVERIFY(text.contains(QStringLiteral("3 из 160")));
        QVERIFY(text.contains(QStringLiteral("Смотрит на маму.")));
        QVERIFY(text.contains(QStringLiteral("стр. 1 из ")));
        // As many pages as the saved document.
        saveReportAs(app->path(QStringLiteral("saved.pdf")));
        QCOMPARE(poppler::pageCount(fileBytes(printed)),
                 poppler::pageCount(fileBytes(app->path(QStringLiteral("saved.pdf")))));
        // The print dialog proposes a file from the document's name without what follows its
        // last dot: that is ".pdf", never the year.
        const QString name = app->platform.printDocumentName;
        QVERIFY2(QRegularExpression(QStringLiteral("^Иванов Петр \\d\\d\\.\\d\\d\\.\\d{4}\\.pdf$"))
                     .match(name)
                     .hasMatch(),
                 qPrintable(name));
    }

    // «Организация и должность…»: entered once, remembered, printed on the documents.
    void assessorPostIsRememberedAndPrinted()
    {
        openPetersAssessment();
        auto answerDialog = [this](const QString& organisation, const QString& position, bool save) {
            QTimer::singleShot(0, app->form.get(), [=] {
                auto* dialog = app->form->findChild<AssessorPostDialog*>();
                QVERIFY(dialog);
                const WindowDriver post(dialog);
                QCOMPARE(post.lineEdit(QStringLiteral("edtOrganisation"))->text(),
                         app->platform.setting(QStringLiteral("assessor/organisation")));
                post.type(QStringLiteral("edtOrganisation"), organisation);
                post.type(QStringLiteral("edtPosition"), position);
                auto* buttons = post.find<QDialogButtonBox>(QStringLiteral("btnsAssessorPost"));
                QTest::mouseClick(buttons->button(save ? QDialogButtonBox::Save : QDialogButtonBox::Cancel),
                                  Qt::LeftButton);
            });
            app->form->findChild<QAction*>(QStringLiteral("mnuFileAssessorPost"))->trigger();
        };
        const QString blankSaved = app->path(QStringLiteral("blank.pdf"));
        saveReportAs(blankSaved);
        QVERIFY(pdfText(blankSaved).contains(QStringLiteral("Организация: ______")));

        answerDialog(QStringLiteral("  Центр «Речь» "), QStringLiteral("логопед"), true);
        QCOMPARE(app->platform.setting(QStringLiteral("assessor/organisation")),
                 QStringLiteral("Центр «Речь»"));
        answerDialog(QStringLiteral("Другое"), QString(), false); // cancelled: nothing changes
        QCOMPARE(app->platform.setting(QStringLiteral("assessor/position")), QStringLiteral("логопед"));

        const QString saved = app->path(QStringLiteral("signed.pdf"));
        saveReportAs(saved);
        const QString text = pdfText(saved).simplified();
        QVERIFY2(text.contains(QStringLiteral("Организация: Центр «Речь»")), qPrintable(text.left(600)));
        QVERIFY(text.contains(QStringLiteral("Должность: логопед")));
    }

    void cancelledPrintPrintsNothing()
    {
        openPetersAssessment();
        const QStringList before = folderEntries(app->dir());
        app->platform.answerNextPrintDialog(std::nullopt);
        app->ui().choose(QStringLiteral("mnuFilePrintReport"));
        QCOMPARE(app->platform.printDialogs, 1);
        QVERIFY(app->platform.messages.isEmpty());
        QCOMPARE(folderEntries(app->dir()), before);
    }

    // ---- «Сравнить с другой оценкой…» ----------------------------------------------------

    // The other file is the earlier one although it is chosen second: the name and the document
    // put its date first. Both files stay byte for byte as they were.
    void compareSavesTheComparisonWithTheEarlierFirst()
    {
        const QString earlier =
            writeAssessment(QStringLiteral("Иванов январь.tlv"), Peter, QDate(2024, 1, 12), {{1, 1}, {2, 1}},
                            {{1, QStringLiteral("Раньше плакал.")}});
        const QString later = openPetersAssessment();
        const QByteArray earlierBefore = fileBytes(earlier);
        const QByteArray laterBefore = fileBytes(later);

        const QString target = app->path(QStringLiteral("сравнение.pdf"));
        app->platform.answerNextFileDialog(earlier);
        app->platform.answerNextFileDialog(target);
        app->platform.answerNextAction(true);
        app->ui().choose(QStringLiteral("mnuFileCompare"));

        const ScriptedPlatform::DialogCall pick = app->platform.dialogs.at(app->platform.dialogs.size() - 2);
        QVERIFY(!pick.save);
        QCOMPARE(pick.settings.initialDir, QFileInfo(later).absolutePath());
        QCOMPARE(pick.settings.title, QStringLiteral("Талвенор: Сравнить с другой оценкой"));
        const ScriptedPlatform::DialogCall save = app->platform.dialogs.constLast();
        QVERIFY(save.save);
        QCOMPARE(save.settings.initialDir, QFileInfo(later).absolutePath());
        QCOMPARE(save.settings.fileName, QStringLiteral("Иванов Петр сравнение 12.01.2024 - 20.06.2024.pdf"));

        QCOMPARE(app->platform.messages.size(), 1);
        QCOMPARE(lastMessage().text, SavedComparison.arg(QDir::toNativeSeparators(target)));
        QCOMPARE(lastMessage().actionText, QStringLiteral("Открыть"));
        QCOMPARE(app->platform.openedFiles, QStringList{target});

        const QString text = pdfText(target);
        QVERIFY2(text.contains(QStringLiteral("Иванов Петр")), qPrintable(text.left(600)));
        QVERIFY(text.indexOf(QStringLiteral("12.01.2024")) < text.indexOf(QStringLiteral("20.06.2024")));
        QVERIFY2(text.contains(QStringLiteral("2 → 3 (+1)")), qPrintable(text.left(1200)));
        QVERIFY(text.contains(QStringLiteral("Раньше плакал.")));

        QCOMPARE(fileBytes(earlier), earlierBefore);
        QCOMPARE(fileBytes(later), laterBefore);
        QVERIFY(!QFileInfo::exists(earlier + QStringLiteral("-journal")));
        QCOMPARE(app->ui().controller()->filePath(), later);
        QVERIFY(app->ui().controller()->isFileOpen());
    }

    // Different children: the user is warned and decides; cancelled, nothing is saved.
    void differentChildrenAreComparedOnlyWhenAccepted_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("cancelled") << false;
    }

    void differentChildrenAreComparedOnlyWhenAccepted()
    {
        QFETCH(bool, accept);
        const QString other =
            writeAssessment(QStringLiteral("Смирнова.tlv"), Anna, QDate(2024, 2, 1), {{5, 2}});
        const QString file = openPetersAssessment();
        const QByteArray otherBefore = fileBytes(other);
        const QString target = app->path(QStringLiteral("сравнение.pdf"));
        app->platform.answerNextFileDialog(other);
        app->platform.answerNextQuestion(accept);
        if (accept)
            app->platform.answerNextFileDialog(target);
        app->ui().choose(QStringLiteral("mnuFileCompare"));

        const ScriptedPlatform::Message warning = app->platform.messages.first();
        QVERIFY(warning.question);
        QCOMPARE(warning.actionText, QStringLiteral("Сравнить"));
        for (const QString& named : {QStringLiteral("Иванов Петр"), QStringLiteral("Смирнова Анна"),
                                     QDir::toNativeSeparators(file), QDir::toNativeSeparators(other)})
            QVERIFY2(warning.text.contains(named), qPrintable(warning.text));
        QCOMPARE(QFileInfo::exists(target), accept);
        QCOMPARE(app->platform.messages.size(), accept ? 2 : 1);
        QCOMPARE(app->platform.dialogs.size(), accept ? 3 : 2); // open, pick, [save]
        QCOMPARE(fileBytes(other), otherBefore);
    }

    // Another questionnaire: refused with the reason; nothing asked, nothing saved.
    void anotherQuestionnaireIsRefused()
    {
        FixtureQuestionnaire foreign;
        foreign
            .question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"))
            .skill(QStringLiteral("1"), 1, 1, {}, 900001)
            .skill(QStringLiteral("1"), 2, 1, {}, 900002);
        const QString other = app->path(QStringLiteral("чужой.tlv"));
        foreign.writeTemplate(other);
        writeProfile(other, Peter, QDate(2024, 1, 12));
        openPetersAssessment();
        const QByteArray otherBefore = fileBytes(other);
        const QStringList before = folderEntries(app->dir());

        app->platform.answerNextFileDialog(other);
        app->ui().choose(QStringLiteral("mnuFileCompare"));
        QCOMPARE(app->platform.messages.size(), 1);
        QCOMPARE(lastMessage().icon, Platform::Icon::Warning);
        QVERIFY2(lastMessage().text.contains(QStringLiteral("по разным вопросникам")),
                 qPrintable(lastMessage().text));
        QCOMPARE(app->platform.dialogs.size(), 2); // open, pick
        QCOMPARE(folderEntries(app->dir()), before);
        QCOMPARE(fileBytes(other), otherBefore);
    }

    // A second file that cannot be read is refused with its reason and the advice to choose
    // another; the open file stays open.
    void anUnreadableSecondFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says");
        QTest::newRow("missing") << "missing"
                                 << "не найден";
        QTest::newRow("not a database") << "text"
                                        << "не файл оценки";
        QTest::newRow("no profile") << "no profile"
                                    << "нет профиля с датой оценки";
        QTest::newRow("the open file itself") << "same"
                                              << "выбран дважды";
    }

    void anUnreadableSecondFileIsRefused()
    {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        const QString file = openPetersAssessment();
        QString other = app->path(QStringLiteral("другой.tlv"));
        if (kind == QLatin1String("text")) {
            writeBytes(other, "Это не файл оценки, а записка.\n");
        } else if (kind == QLatin1String("no profile")) {
            QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), other));
            QFile::setPermissions(other, QFile::ReadOwner | QFile::WriteOwner);
        } else if (kind == QLatin1String("same")) {
            other = file;
        }
        const QByteArray otherBefore = fileBytes(other);
        const QByteArray fileBefore = fileBytes(file);
        const QStringList before = folderEntries(app->dir());

        app->platform.answerNextFileDialog(other);
        app->ui().choose(QStringLiteral("mnuFileCompare"));
        QCOMPARE(app->platform.messages.size(), 1);
        QVERIFY2(lastMessage().text.contains(says), qPrintable(lastMessage().text));
        QVERIFY2(lastMessage().text.contains(QDir::toNativeSeparators(other)),
                 qPrintable(lastMessage().text));
        QCOMPARE(app->platform.dialogs.size(), 2); // open, pick
        QCOMPARE(folderEntries(app->dir()), before);
        QCOMPARE(fileBytes(other), otherBefore);
        QCOMPARE(fileBytes(file), fileBefore);
        QVERIFY(app->ui().controller()->isFileOpen());
        QCOMPARE(app->ui().controller()->filePath(), file);
    }

    void cancelledPickComparesNothing()
    {
        openPetersAssessment();
        const QStringList before = folderEntries(app->dir());
        app->platform.answerNextFileDialog(std::nullopt);
        app->ui().choose(QStringLiteral("mnuFileCompare"));
        QVERIFY(app->platform.messages.isEmpty());
        QCOMPARE(folderEntries(app->dir()), before);
    }
};

QTEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
