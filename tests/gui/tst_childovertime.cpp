// A child over the years in the window: «Новая оценка этого ребёнка…» carrying the ratings of
// the open assessment into a new file, each marked «прежняя оценка» until the assessor sets or
// keeps it; «История ребёнка…» with its files dialog; «Оценки в папке…» with its table. Files
// are checked on disk, the history read back with poppler.

#include "appfixture.h"
#include "assessmentcontroller.h"
#include "caseloadwindow.h"
#include "historyfilesdialog.h"
#include "popplertools.h"
#include "revisionfiles.h"
#include "testdb.h"

#include <QAction>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The identity that writeAssessment puts into a file's profile. Files written with the same Child
// are expected to be listed together as one child's assessments, both in the history dialog and in
// the folder table.
struct Child
{
    QString surname;
    QString name;
    QDate birth;
};

// The birth date fixes the age expected in the folder table. On 10.02.2022 Peter has two full
// years since 12.03.2019 and ten full months more, the eleventh ending only on 12.02.2022, hence
// «2 года 10 месяцев».
const Child Peter{QStringLiteral("Иванов"), QStringLiteral("Петр"), QDate(2019, 3, 12)};
const Child Anna{QStringLiteral("Смирнова"), QStringLiteral("Анна"), QDate(2018, 11, 2)};

// Gives an empty array when the file cannot be opened. That never equals a real digest of 32
// bytes, so a file that vanishes after its first hash was taken fails the comparison.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly)
               ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
               : QByteArray();
}

// Line breaks and runs of spaces become single spaces, so a sentence that the page layout wraps
// over two lines is still found by contains(). A file that cannot be opened gives an empty string.
QString text(const QString& pdfPath)
{
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return poppler::text(file.readAll()).simplified();
}

// The count is read from the file itself and not from the window, so it shows whether keeping a
// rating was really stored. The tests expect one row for each rating still waiting to be looked
// at.
int carriedMarks(const QString& path)
{
    return TestDb::value(path, QStringLiteral("SELECT count(*) FROM CarriedRatings")).toInt();
}

// The row is the rowid in User, counted from 1. It is the same number that the selectors carry as
// their Tag and that ends the names of the lblCarried labels.
int valueOf(const QString& path, int row)
{
    return TestDb::value(path, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {row}).toInt();
}

} // namespace

// Every test works in a fixture of its own. Its platform records messages and dialogs and hands
// out answers queued beforehand, so an answer must be queued before the step that makes the window
// ask.
class TestChildOverTime : public QObject
{
    Q_OBJECT

    std::unique_ptr<AppFixture> app;

    // An assessment file from the shipped template: the child's profile assessed on date, and
    // ratings by rating row.
    QString writeAssessment(const QString& fileName, const Child& child, const QDate& date,
                            const QMap<int, int>& ratings)
    {
        // QFile::copy does not overwrite, so each file name may be used only once in a test. The
        // helper returns a value, which rules out QVERIFY with its bare return; qFatal ends the
        // run instead.
        const QString path = app->path(fileName);
        if (!QFile::copy(app->path(QStringLiteral("Template.dat")), path))
            qFatal("cannot copy the template");
        // QFile::copy also copies the permissions. A read-only template would give a read-only
        // file, and the statements below could not write to it.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Research takes the assessment date, and both dates are stored as dd.MM.yyyy text. The
        // first three values are the same in every file, so files differ only by child, date and
        // ratings.
        TestDb::exec(path,
                     QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, "
                                    "AsSurname, AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                     {QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна"),
                      date.toString(QStringLiteral("dd.MM.yyyy")), child.surname, child.name,
                      child.birth.toString(QStringLiteral("dd.MM.yyyy"))});
        // The rating rows already exist in the template, so they are updated, not inserted: {{1,
        // 2}, {2, 1}} sets row 1 to 2 and row 2 to 1. A key without a row would change nothing and
        // raise no failure here.
        for (auto rating = ratings.cbegin(); rating != ratings.cend(); ++rating)
            TestDb::exec(path, QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"),
                         {rating.value(), rating.key()});
        return path;
    }

    // Leaves the window past the profile page. A file with no answered question still needs btnYes
    // after this before its selectors can be used, as the callers that rate skills do.
    void openInWindow(const QString& path)
    {
        app->show();
        app->open(path);
        app->ui().click(QStringLiteral("btnNextToMain"));
        // A failed check returns from this helper only: the failure is recorded, but the calling
        // test runs on.
        QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
    }

    QStringList messageTexts() const { return app->platform.messageTexts(); }

    // The rows of the rating view on screen, top to bottom.
    QVector<int> rowsOnScreen() const
    {
        QVector<int> rows;
        // Tag holds the rowid of the skill's rating, so the numbers returned can go straight to
        // valueOf, pickRating and selectorOf.
        for (QComboBox* selector : app->ui().selectors())
            rows << selector->property("Tag").toInt();
        return rows;
    }

    // Answers the history files dialog when it shows: act runs on it, then «Составить» or
    // «Отмена» is pressed.
    void whenHistoryDialogShows(const std::function<void(HistoryFilesDialog&)>& act, bool make = true)
    {
        // Call this before the step that opens the dialog. That step does not return while the
        // dialog is up, and the timer fires from the dialog's own event loop. Both act and make
        // are captured by value because this function has returned by then.
        QTimer::singleShot(0, app->form.get(), [this, act, make] {
            auto* dialog = qobject_cast<HistoryFilesDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            act(*dialog);
            const WindowDriver driver(dialog);
            // The press ends the dialog and lets the waiting step go on, so act has to queue
            // whatever answers that step asks for next, such as the path to save under.
            driver.click(make ? QStringLiteral("btnHistoryMake") : QStringLiteral("btnHistoryCancel"));
        });
    }

    // Reads the path kept in each item's UserRole data and not the text shown, so the wording of
    // the list can change without breaking the tests. The order is that of the list.
    static QStringList listed(HistoryFilesDialog& dialog)
    {
        QStringList names;
        auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstHistoryFiles"));
        for (int i = 0; i < list->count(); ++i)
            names << QFileInfo(list->item(i)->data(Qt::UserRole).toString()).fileName();
        return names;
    }

    // Null until the window has been made, which is why the test checks it before first use. The
    // search goes through the main form's descendants, so the caseload window must stay among
    // them.
    CaseloadWindow* caseload() const { return app->form->findChild<CaseloadWindow*>(); }

    // The first column of every row the caseload table shows, top to bottom.
    QStringList tableColumn(int column) const
    {
        // The view's own model is read, so the cells come in the current sort order and rows
        // hidden by the filter are left out. The column is one of the CaseloadWindow column
        // constants.
        auto* table = caseload()->findChild<QTableView*>(QStringLiteral("tblCaseload"));
        QStringList cells;
        for (int row = 0; row < table->model()->rowCount(); ++row)
            cells << table->model()->index(row, column).data().toString();
        return cells;
    }

    // Looks the row up by name on every call, because sorting and filtering move rows about. The
    // match is by prefix and the first hit wins: «Петр» alone would take whichever of «Петр 1.tlv»
    // and «Петр 2.tlv» stands higher.
    void chooseTableRow(const QString& fileName)
    {
        auto* table = caseload()->findChild<QTableView*>(QStringLiteral("tblCaseload"));
        for (int row = 0; row < table->model()->rowCount(); ++row)
            if (table->model()
                    ->index(row, CaseloadWindow::FileColumn)
                    .data()
                    .toString()
                    .startsWith(fileName)) {
                // Making the row current is enough: the details label, the Return key and the
                // history button are all expected to act on the current row.
                table->setCurrentIndex(table->model()->index(row, 0));
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no row of ") + fileName));
    }

private slots:
    void init() { app = std::make_unique<AppFixture>(); }
    void cleanup()
    {
        // An answer that was queued but never asked for fails the test. Queuing an answer is thus
        // also a check that the dialog or question really came.
        QVERIFY(app->platform.allAnswersUsed());
        app.reset();
    }

    // ---- «Новая оценка этого ребёнка…» ------------------------------------------------------

    void newAssessmentCarriesRatingsUntilLookedAt()
    {
        const QString source = app->startNewAssessment(QStringLiteral("Первая.tlv"));
        const WindowDriver ui = app->ui();
        ui.click(QStringLiteral("btnYes"));
        const QVector<int> rows = rowsOnScreen();
        QVERIFY(rows.size() >= 4);
        // The 0 counts as a rating like the others: four ratings are expected to be carried, not
        // three. The values double as the selectors' indexes further down.
        const QVector<int> ratings{2, 1, 0, 1};
        for (int i = 0; i < ratings.size(); ++i)
            ui.pickRating(rows.at(i), ratings.at(i));
        // Saved with the source so that the later check has something to miss: the new file must
        // show an empty comment box although the old one holds this text.
        ui.type(ui.FieldHolders().first().memComment, QStringLiteral("Прошлый раз"));
        ui.choose(QStringLiteral("mnuFileSave"));
        // Taken after the save, so that any later difference can only come from making or editing
        // the new assessment.
        const QByteArray sourceBefore = hashOf(source);

        const QString made = app->path(QStringLiteral("Вторая.tlv"));
        app->platform.answerNextFileDialog(made);
        QCOMPARE(ui.action(QStringLiteral("mnuFileNewOfChild"))->shortcut(),
                 QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N));
        ui.choose(QStringLiteral("mnuFileNewOfChild"));

        // Proposed beside the open file under the child's name and today's date.
        const ScriptedPlatform::DialogCall& dialog = app->platform.dialogs.constLast();
        QVERIFY(dialog.save);
        // Compared as QDir and not as text, so a trailing slash or another spelling of the same
        // folder does not matter.
        QCOMPARE(QDir(dialog.settings.initialDir), QDir(app->dir()));
        QCOMPARE(dialog.settings.fileName,
                 QStringLiteral("Иванова Иванова %1.tlv")
                     .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))));
        QCOMPARE(app->platform.messages.size(), 1);
        QVERIFY2(messageTexts().constFirst().contains(QStringLiteral("Перенесено оценок навыков: 4")),
                 qPrintable(messageTexts().join('\n')));
        // Emptied so that the checks for no messages below speak only of the steps after this one.
        app->platform.clearMessages();
        QCOMPARE(ui.openFile(), made);
        QCOMPARE(hashOf(source), sourceBefore);
        QCOMPARE(carriedMarks(made), 4);

        // The profile as it was, with today's date; on to the question, answered yes already.
        ui.click(QStringLiteral("btnNextToMain"));
        QVERIFY2(app->platform.messages.isEmpty(), qPrintable(messageTexts().join('\n')));
        // The selectors appear without another press of btnYes, so the yes answer came over with
        // the ratings.
        QCOMPARE(rowsOnScreen(), rows);
        // One label sums up the whole file. The pointer is kept because its text is read again
        // after a key press, and at the end the label is hidden.
        QLabel* line = ui.label(QStringLiteral("lblCarried"));
        QVERIFY(line->isVisible());
        QVERIFY2(
            line->text().startsWith(QStringLiteral("Не проверено прежних оценок: 4 (из оценки от %1)")
                                        .arg(QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")))),
            qPrintable(line->text()));
        for (int i = 0; i < ratings.size(); ++i) {
            QCOMPARE(ui.selectorOf(rows.at(i))->currentIndex(), ratings.at(i));
            QVERIFY(ui.has(QStringLiteral("lblCarried%1").arg(rows.at(i))));
            QCOMPARE(ui.label(QStringLiteral("lblCarried%1").arg(rows.at(i)))->text(),
                     QStringLiteral("прежняя оценка"));
        }
        QVERIFY(!ui.has(QStringLiteral("lblCarried%1").arg(rows.at(4))));
        // Comments are not carried.
        QVERIFY(ui.FieldHolders().first().memComment->toPlainText().isEmpty());

        // The same rating by its key: kept, looked at.
        QTest::keyClick(ui.selectorOf(rows.at(0)), Qt::Key_3);
        // Keys are one above the ratings: 3 stands for 2, which this row already has, and 1 below
        // stands for 0. The mark must go even though the value stays the same, and four waiting
        // ratings become three.
        QVERIFY(!ui.has(QStringLiteral("lblCarried%1").arg(rows.at(0))));
        QVERIFY(line->text().startsWith(QStringLiteral("Не проверено прежних оценок: 3")));
        // Another rating by its key: set, looked at.
        QTest::keyClick(ui.selectorOf(rows.at(1)), Qt::Key_1);
        // The carried 1 has become 0, so this key both changes the rating and takes its mark away.
        QCOMPARE(valueOf(made, rows.at(1)), 0);
        QVERIFY(!ui.has(QStringLiteral("lblCarried%1").arg(rows.at(1))));
        // Space keeps a carried rating.
        QTest::keyClick(ui.selectorOf(rows.at(2)), Qt::Key_Space);
        QCOMPARE(valueOf(made, rows.at(2)), 0);
        // Three of the four marks are gone by now: one by the same rating, one by another rating
        // and one by Space.
        QCOMPARE(carriedMarks(made), 1);
        // Ctrl+Enter keeps every carried rating of the field.
        QTest::keyClick(ui.selectorOf(rows.at(3)), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(carriedMarks(made), 0);
        QVERIFY(!line->isVisible());
        // Together with the checks above the new file ends with 2, 0, 0, 1 against the carried 2,
        // 1, 0, 1: only the rating set anew differs.
        QCOMPARE(valueOf(made, rows.at(0)), 2);
        QCOMPARE(valueOf(made, rows.at(3)), 1);
        QVERIFY(app->platform.messages.isEmpty());
        // Nothing of the earlier assessment changed.
        QCOMPARE(hashOf(source), sourceBefore);
    }

    // A whole field kept at once by its button; the marks live in the file across a reopening,
    // and the report document says how many wait.
    void fieldButtonKeepsTheFieldsCarriedRatings()
    {
        const QString source = writeAssessment(QStringLiteral("Иванов.tlv"), Peter, QDate(2024, 1, 15), {});
        openInWindow(source);
        const WindowDriver ui = app->ui();
        ui.click(QStringLiteral("btnYes"));
        const QVector<int> rows = rowsOnScreen();
        // Every row gets the same rating, so every row must come over with a mark, and one value
        // is enough to check them all at the end.
        for (int row : rows)
            ui.pickRating(row, 1);
        const QString made = app->path(QStringLiteral("Иванов 2.tlv"));
        app->platform.answerNextFileDialog(made);
        ui.choose(QStringLiteral("mnuFileNewOfChild"));
        app->platform.clearMessages();

        // Opened again: the marks live in the file.
        app->open(source);
        app->open(made);
        ui.click(QStringLiteral("btnNextToMain"));
        QVERIFY2(app->platform.messages.isEmpty(), qPrintable(messageTexts().join('\n')));
        QCOMPARE(rowsOnScreen(), rows);

        const QString report = app->path(QStringLiteral("отчет.pdf"));
        app->platform.answerNextFileDialog(report);
        ui.choose(QStringLiteral("mnuFileSaveReport"));
        // Only the end of the sentence is compared, which leaves the number before it free. The
        // date is the source's assessment date, not today's.
        const QString sentence =
            QStringLiteral("перенесены из оценки от 15.01.2024 и при этой оценке не проверены.");
        QVERIFY2(text(report).contains(sentence), qPrintable(text(report).left(800)));
        app->platform.clearMessages();

        const QVector<TFieldHolder> holders = ui.FieldHolders();
        const int field = holders.first().Num;
        // A field's rows are spread over its skill blocks, so their sizes are added up. With
        // blocks of 3 and 4 rows the button clears 7 marks, and rows.size() - 7 must remain in the
        // file.
        int inField = 0;
        for (const TSkill& block : holders.first().Skills)
            inField += int(block.RowIDs.size());
        QPushButton* keep = ui.button(QStringLiteral("btnConfirmCarried%1").arg(field));
        QVERIFY(keep->isVisible());
        QTest::mouseClick(keep, Qt::LeftButton);
        QVERIFY(app->platform.messages.isEmpty());
        QVERIFY(!ui.has(QStringLiteral("lblCarried%1").arg(rows.at(0))));
        // The button goes together with the last mark of its field. The loop below relies on this
        // to find the fields that still have something to keep.
        QVERIFY(!ui.has(QStringLiteral("btnConfirmCarried%1").arg(field)));
        QCOMPARE(carriedMarks(made), int(rows.size()) - inField);
        // Keeping takes away the marks only; the carried rating itself stays as it was.
        for (int row : rows)
            QCOMPARE(valueOf(made, row), 1);

        // Every mark gone: the report says nothing of carried ratings any more.
        for (const TFieldHolder& holder : ui.FieldHolders())
            if (ui.has(QStringLiteral("btnConfirmCarried%1").arg(holder.Num)))
                QTest::mouseClick(ui.button(QStringLiteral("btnConfirmCarried%1").arg(holder.Num)),
                                  Qt::LeftButton);
        QCOMPARE(carriedMarks(made), 0);
        QVERIFY(!ui.label(QStringLiteral("lblCarried"))->isVisible());
        app->platform.answerNextFileDialog(report);
        // The report goes to the same path as before, so the window asks before replacing it, and
        // the answer is yes.
        app->platform.answerNextQuestion(true);
        ui.choose(QStringLiteral("mnuFileSaveReport"));
        // The phrase stops at the stem «проверен», so it catches the singular and the plural
        // wording alike. The first report held it, so this also shows that the file was replaced.
        QVERIFY(!text(report).contains(QStringLiteral("при этой оценке не проверен")));
    }

    // An assessment of the first questionnaire, kept as it is and so open read-only: the next
    // assessment is begun from it all the same (it is only read), its ratings carried to
    // today's skills by key and marked.
    void newAssessmentFromAnOlderFileOpenedReadOnly()
    {
        app->show();
        // Rows 5 and 9 of the first questionnaire are rated 2 and 1. Those numbers hold for that
        // questionnaire only, so the checks below find the rows anew by key.
        const QString source =
            RevisionFiles::revisionOneFile(app->path(QStringLiteral("Петя.tlv")), {{5, 2}, {9, 1}});
        const QByteArray before = hashOf(source);
        // Answers no to the question asked on opening, which leaves the file as it is and the
        // window read-only.
        app->platform.answerNextQuestion(false);
        app->open(source);
        QVERIFY(app->ui().controller()->isReadOnly());
        app->ui().click(QStringLiteral("btnNextToMain"));
        app->platform.clearMessages();

        const QString made = app->path(QStringLiteral("Петя сегодня.tlv"));
        app->platform.answerNextFileDialog(made);
        app->ui().choose(QStringLiteral("mnuFileNewOfChild"));
        QVERIFY2(messageTexts().constFirst().contains(QStringLiteral("Перенесено оценок навыков: 2")),
                 qPrintable(messageTexts().join('\n')));
        QCOMPARE(app->ui().openFile(), made);
        QVERIFY(!app->ui().controller()->isReadOnly());
        QCOMPARE(hashOf(source), before);

        const QList<SourceSkill> first = RevisionFiles::publishedSkills(1);
        QStringList currentKeys;
        for (const SourceSkill& skill : RevisionFiles::publishedSkills(4))
            currentKeys << skill.key;
        // Lists count from 0 and rowids from 1: row 5 is element 4 of the first list, and its
        // key's place in the current list plus 1 is the row in the new file. A key that is gone
        // gives -1 + 1 = 0, which the check below catches.
        const int fifth = int(currentKeys.indexOf(first.at(4).key)) + 1;
        const int ninth = int(currentKeys.indexOf(first.at(8).key)) + 1;
        QVERIFY(fifth > 0 && ninth > 0);
        QCOMPARE(valueOf(made, fifth), 2);
        QCOMPARE(valueOf(made, ninth), 1);
        QCOMPARE(carriedMarks(made), 2);
        // The controller's own count has to agree with the rows stored in the file, since the
        // window's summary speaks of the same ratings.
        QCOMPARE(app->ui().controller()->carriedSummary().count, 2);
        QVERIFY(app->ui().controller()->isCarried(fifth));
    }

    void newAssessmentRefusals()
    {
        // Without an open file nothing to begin from: no dialog.
        app->show();
        app->ui().choose(QStringLiteral("mnuFileNewOfChild"));
        QVERIFY(app->platform.dialogs.isEmpty());
        QVERIFY(app->platform.messages.isEmpty()); // disabled without a file

        const QString source =
            writeAssessment(QStringLiteral("Иванов.tlv"), Peter, QDate(2024, 1, 15), {{1, 2}});
        openInWindow(source);
        const WindowDriver ui = app->ui();
        // An existing file is never replaced.
        const QString taken = writeAssessment(QStringLiteral("Занят.tlv"), Anna, QDate(2023, 5, 1), {{1, 1}});
        const QByteArray takenBefore = hashOf(taken);
        // The scripted dialog hands back a path that already exists. No answer to a question is
        // queued, because the window is expected to refuse outright and not to offer a
        // replacement.
        app->platform.answerNextFileDialog(taken);
        ui.choose(QStringLiteral("mnuFileNewOfChild"));
        QCOMPARE(app->platform.messages.size(), 1);
        QVERIFY2(messageTexts().constFirst().contains(QStringLiteral("уже существует")),
                 qPrintable(messageTexts().join('\n')));
        QCOMPARE(hashOf(taken), takenBefore);
        QCOMPARE(ui.openFile(), source);
        // Cancelled: nothing made.
        app->platform.clearMessages();
        // The whole listing is compared, so a file left behind under any name would be noticed. An
        // answer of std::nullopt stands for a cancelled dialog.
        const QStringList before = QDir(app->dir()).entryList(QDir::Files);
        app->platform.answerNextFileDialog(std::nullopt);
        ui.choose(QStringLiteral("mnuFileNewOfChild"));
        QVERIFY(app->platform.messages.isEmpty());
        QCOMPARE(QDir(app->dir()).entryList(QDir::Files), before);
    }

    // The file taken away under the window: keeping a carried rating is refused and said, and
    // the mark stays on screen as in the file.
    void keepingIsRefusedWhenTheFileCannotTakeIt()
    {
        const QString source = writeAssessment(QStringLiteral("Иванов.tlv"), Peter, QDate(2024, 1, 15), {});
        openInWindow(source);
        const WindowDriver ui = app->ui();
        ui.click(QStringLiteral("btnYes"));
        const QVector<int> rows = rowsOnScreen();
        // A single rating, so exactly one mark is expected both on screen and in the file after
        // the failed attempt.
        ui.pickRating(rows.at(0), 2);
        const QString made = app->path(QStringLiteral("Новая.tlv"));
        app->platform.answerNextFileDialog(made);
        ui.choose(QStringLiteral("mnuFileNewOfChild"));
        ui.click(QStringLiteral("btnNextToMain"));
        app->platform.clearMessages();
        QVERIFY(ui.has(QStringLiteral("lblCarried%1").arg(rows.at(0))));

        // The window still holds the old path, which now leads nowhere, so keeping the rating
        // cannot be stored.
        QVERIFY(QFile::rename(made, app->path(QStringLiteral("Унесена.tlv"))));
        QTest::keyClick(ui.selectorOf(rows.at(0)), Qt::Key_Space);
        QCOMPARE(app->platform.messages.size(), 1);
        QCOMPARE(app->platform.messages.constFirst().icon, Platform::Icon::Error);
        QVERIFY(ui.has(QStringLiteral("lblCarried%1").arg(rows.at(0))));
        QVERIFY(ui.label(QStringLiteral("lblCarried"))
                    ->text()
                    .startsWith(QStringLiteral("Не проверено прежних оценок: 1")));
        // Looked up under its new name, the file still has its mark, so the screen and the file
        // agree.
        QCOMPARE(carriedMarks(app->path(QStringLiteral("Унесена.tlv"))), 1);
    }

    // ---- «История ребёнка…» ------------------------------------------------------------------

    void historyOfChild_data()
    {
        QTest::addColumn<bool>("acceptOtherChild");
        QTest::newRow("another child accepted") << true;
        QTest::newRow("another child refused") << false;
    }

    void historyOfChild()
    {
        QFETCH(bool, acceptOtherChild);
        // The three files of Peter run by date from 2022 to 2024, and Anna's 05.01.2024 falls
        // between the last two. Her place in the list therefore shows whether added files are
        // sorted in.
        const QString first =
            writeAssessment(QStringLiteral("Петр 1.tlv"), Peter, QDate(2022, 2, 10), {{1, 1}});
        const QString second =
            writeAssessment(QStringLiteral("Петр 2.tlv"), Peter, QDate(2023, 3, 15), {{1, 2}, {2, 1}});
        const QString third = writeAssessment(QStringLiteral("Петр 3.tlv"), Peter, QDate(2024, 4, 20),
                                              {{1, 2}, {2, 2}, {3, 2}});
        const QString anna = writeAssessment(QStringLiteral("Анна.tlv"), Anna, QDate(2024, 1, 5), {{1, 1}});
        // Lies in the same folder as the others, so the search for the child's files meets it
        // before it is ever added by hand.
        const QString broken = app->path(QStringLiteral("Сломан.tlv"));
        {
            QFile file(broken);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an assessment at all");
        }
        openInWindow(third);
        const QString saved = app->path(QStringLiteral("история.pdf"));

        QStringList shownFirst;
        // Runs later, inside the menu call below, while these locals are still alive, so capturing
        // by reference is sound. A failed check in here leaves the lambda only, and the dialog is
        // still closed by its button.
        whenHistoryDialogShows([&](HistoryFilesDialog& dialog) {
            shownFirst = listed(dialog);
            const WindowDriver driver(&dialog);
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("lstHistoryFiles"));
            // The second assessment left out.
            list->setCurrentRow(1);
            driver.click(QStringLiteral("btnHistoryRemove"));
            // A damaged file is named and not added; another child's file is added.
            app->platform.answerNextFileDialog(broken);
            driver.click(QStringLiteral("btnHistoryAdd"));
            app->platform.answerNextFileDialog(anna);
            driver.click(QStringLiteral("btnHistoryAdd"));
            // The list stays ordered by date, not by adding: 10.02.2022, 05.01.2024, 20.04.2024.
            // The damaged file left no entry.
            QCOMPARE(listed(dialog), (QStringList{QStringLiteral("Петр 1.tlv"), QStringLiteral("Анна.tlv"),
                                                  QStringLiteral("Петр 3.tlv")}));
            // The save dialog that follows «Составить».
            if (acceptOtherChild)
                app->platform.answerNextFileDialog(saved);
        });
        // The question about the other child comes after «Составить». A refusal ends there without
        // a save dialog, which is why the path above is queued only for acceptance: an unused
        // answer would fail cleanup().
        app->platform.answerNextQuestion(acceptOtherChild);
        app->ui().choose(QStringLiteral("mnuFileHistory"));

        // The child's own assessments in the folder, by date; not the other child's, not the
        // damaged file.
        QCOMPARE(shownFirst, (QStringList{QStringLiteral("Петр 1.tlv"), QStringLiteral("Петр 2.tlv"),
                                          QStringLiteral("Петр 3.tlv")}));
        QVERIFY2(messageTexts().constFirst().contains(QStringLiteral("не добавлена в историю")),
                 qPrintable(messageTexts().join('\n')));
        QVERIFY(messageTexts().constFirst().contains(QStringLiteral("Сломан.tlv")));
        // Messages are kept in the order they came: first the one about the damaged file, then
        // this question.
        const ScriptedPlatform::Message& question = app->platform.messages.at(1);
        QVERIFY(question.question);
        QVERIFY2(question.text.contains(QStringLiteral("Смирнова")), qPrintable(question.text));
        if (!acceptOtherChild) {
            QCOMPARE(app->platform.messages.size(), 2);
            QVERIFY(!QFileInfo::exists(saved));
            return;
        }
        const ScriptedPlatform::DialogCall& dialog = app->platform.dialogs.constLast();
        // The name is built from the child of the open file and the first and last dates among the
        // chosen files, so Anna's file in the middle does not affect it.
        QCOMPARE(dialog.settings.fileName, QStringLiteral("Иванов Петр история 10.02.2022 - 20.04.2024.pdf"));
        QVERIFY2(messageTexts().constLast().contains(QStringLiteral("История ребёнка сохранена")),
                 qPrintable(messageTexts().join('\n')));
        const QString pdf = text(saved);
        QVERIFY2(pdf.contains(QStringLiteral("10.02.2022")), qPrintable(pdf.left(600)));
        QVERIFY(pdf.contains(QStringLiteral("05.01.2024")));
        QVERIFY(pdf.contains(QStringLiteral("20.04.2024")));
        // The date of the assessment removed in the dialog. The checks above prove that the text
        // was read, so its absence here means something.
        QVERIFY(!pdf.contains(QStringLiteral("15.03.2023")));
    }

    void historyNeedsAnOpenChild()
    {
        app->show();
        app->ui().choose(QStringLiteral("mnuFileHistory"));
        QVERIFY(app->platform.dialogs.isEmpty());
        // The action is disabled without a file, so choosing it above opened nothing.
        QVERIFY(!app->ui().action(QStringLiteral("mnuFileHistory"))->isEnabled());
    }

    // ---- «Оценки в папке…» -------------------------------------------------------------------

    void caseloadTableSortsFiltersAndOpens()
    {
        writeAssessment(QStringLiteral("Петр 1.tlv"), Peter, QDate(2022, 2, 10), {{1, 1}});
        const QString peterLast = writeAssessment(QStringLiteral("Петр 2.tlv"), Peter, QDate(2023, 3, 15),
                                                  {{1, 2}, {2, 1}, {3, 2}});
        const QString anna = writeAssessment(QStringLiteral("Анна.tlv"), Anna, QDate(2024, 1, 5), {{1, 2}});
        {
            QFile file(app->path(QStringLiteral("Сломан.tlv")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("not an assessment at all");
        }
        // Taken before the folder is listed, so reading the files for the table is covered as well
        // as opening them and making a history.
        const QByteArray annaBefore = hashOf(anna);
        const QByteArray peterBefore = hashOf(peterLast);
        app->show();
        app->platform.answerNextFileDialog(app->dir());
        app->ui().choose(QStringLiteral("mnuFileCaseload"));
        QVERIFY(app->platform.dialogs.constLast().folder);
        QVERIFY(caseload());
        QVERIFY(caseload()->isVisible());
        QVERIFY2(app->platform.messages.isEmpty(), qPrintable(messageTexts().join('\n')));

        // By child, then date; the file that cannot be read last, with its reason.
        QCOMPARE(tableColumn(CaseloadWindow::ChildColumn),
                 (QStringList{QStringLiteral("Иванов Петр"), QStringLiteral("Иванов Петр"),
                              QStringLiteral("Смирнова Анна"), QStringLiteral("файл не прочитан")}));
        // Only the first three rows have a date to compare; the fourth is the file that could not
        // be read.
        QCOMPARE(tableColumn(CaseloadWindow::DateColumn).mid(0, 3),
                 (QStringList{QStringLiteral("10.02.2022"), QStringLiteral("15.03.2023"),
                              QStringLiteral("05.01.2024")}));
        QCOMPARE(tableColumn(CaseloadWindow::FileColumn).constLast(), QStringLiteral("Сломан.tlv"));
        QCOMPARE(tableColumn(CaseloadWindow::AgeColumn).constFirst(), QStringLiteral("2 года 10 месяцев"));

        // Sorted by points, most first: numbers as numbers.
        auto* table = caseload()->findChild<QTableView*>(QStringLiteral("tblCaseload"));
        // The ratings written add up to 5 for «Петр 2.tlv», 2 for Anna and 1 for «Петр 1.tlv».
        // This order stays in force for the rest of the test.
        table->sortByColumn(CaseloadWindow::PointsColumn, Qt::DescendingOrder);
        QCOMPARE(tableColumn(CaseloadWindow::FileColumn).mid(0, 3),
                 (QStringList{QStringLiteral("Петр 2.tlv"), QStringLiteral("Анна.tlv"),
                              QStringLiteral("Петр 1.tlv")}));

        // Filtered by the child's name, «ё» and case aside.
        const WindowDriver window(caseload());
        window.type(QStringLiteral("edtCaseloadFilter"), QStringLiteral("СМИР"));
        // The row of the unreadable file is filtered out too, as it has no child's name to match.
        // Emptying the filter brings all four rows back.
        QCOMPARE(tableColumn(CaseloadWindow::FileColumn), QStringList{QStringLiteral("Анна.tlv")});
        window.type(QStringLiteral("edtCaseloadFilter"), QString());
        QCOMPARE(tableColumn(CaseloadWindow::FileColumn).size(), 4);

        // A file that cannot be read is not opened: its reason is said.
        chooseTableRow(QStringLiteral("Сломан.tlv"));
        const QString reason = window.label(QStringLiteral("lblCaseloadDetails"))->text();
        QVERIFY2(reason.contains(QStringLiteral("Сломан.tlv")) &&
                     reason.contains(QStringLiteral("не файл оценки")),
                 qPrintable(reason));
        // Return acts on the current row of the table, so the row must be chosen first and the key
        // sent to the table itself.
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(app->platform.messages.size(), 1);
        QVERIFY(messageTexts().constFirst().startsWith(QStringLiteral("Файл не открыт. ")));
        // The refusal comes before the main window takes up the file: nothing has been opened at
        // this point.
        QVERIFY(!app->ui().controller()->isFileOpen());
        app->platform.clearMessages();

        // Enter opens the chosen file in the main window.
        chooseTableRow(QStringLiteral("Анна.tlv"));
        QTest::keyClick(table, Qt::Key_Return);
        QCOMPARE(app->ui().openFile(), anna);
        QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QCOMPARE(hashOf(anna), annaBefore);

        // The history of the chosen child: the child's files of the folder.
        chooseTableRow(QStringLiteral("Петр 2.tlv"));
        QStringList offered;
        // The dialog is answered by «Составить», the default, so a path to save under has to be
        // queued before the button is pressed.
        whenHistoryDialogShows([&](HistoryFilesDialog& dialog) { offered = listed(dialog); });
        const QString saved = app->path(QStringLiteral("петр.pdf"));
        app->platform.answerNextFileDialog(saved);
        window.click(QStringLiteral("btnCaseloadHistory"));
        // Anna's file is the one open in the main window, yet Peter's are offered: the history
        // follows the row chosen in the table. Within the list the order is by date, whatever the
        // table is sorted by.
        QCOMPARE(offered, (QStringList{QStringLiteral("Петр 1.tlv"), QStringLiteral("Петр 2.tlv")}));
        QVERIFY2(text(saved).contains(QStringLiteral("15.03.2023")), qPrintable(messageTexts().join('\n')));
        // Listing and the history write nothing into any assessment.
        QCOMPARE(hashOf(peterLast), peterBefore);
    }
};

// The test class is declared in this source file, so the moc output must be included below it;
// without that its signals, slots and test list would not be defined.
QTEST_MAIN(TestChildOverTime)
#include "tst_childovertime.moc"
