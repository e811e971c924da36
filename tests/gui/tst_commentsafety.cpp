// Typed comments are safe: stored soon after typing pauses, while typing goes on and when a
// box loses focus, only when they changed; a comment that cannot be stored keeps its view,
// its text and the question on screen, whatever step would have left it, and is stored once
// the cause is gone.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "commentautosave.h"
#include "filesizelimit.h"
#include "unprivileged.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");
const QString Q3 = QStringLiteral("3");

// 1 -> 2 -> 3 by "next" and "no"; 1 and 2 were answered yes: question 1 shows fields 12 and
// 13, question 2 field 40, question 3 nothing.
FixtureQuestionnaire questionnaire()
{
    FixtureQuestionnaire q;
    q.question(Q1, Q2, Q2, QStringLiteral("A_"))
        .question(Q2, Q3, Q3, Q1)
        .question(Q3, QStringLiteral("C!"), QStringLiteral("C!"), Q2);
    q.skill(Q1, 12, 1).skill(Q1, 13, 2).skill(Q2, 40, 9).skill(Q3, 50, 3);
    q.answeredYes = {Q1, Q2};
    q.storedComments = {{12, QStringLiteral("было")}, {40, QStringLiteral("раньше")}};
    return q;
}

QString storedComment(const QString& file, int field)
{
    return TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString();
}

QString buttonStates(const TfrmMain& form)
{
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    QStringList states;
    for (const QPushButton* button :
         {ui.button(QStringLiteral("btnYes")), ui.button(QStringLiteral("btnNo")),
          ui.button(QStringLiteral("btnNext")), ui.button(QStringLiteral("btnPrevious"))})
        states.append(button->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
    return states.join(QLatin1Char(' '));
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && file.write(bytes) == bytes.size();
}

// What the question screen shows, to compare before and after a step that must not happen.
struct Screen
{
    QString quid;
    QString buttons;
    QList<QFrame*> panels;
    QStringList comments;
    QString file;

    static Screen of(const TfrmMain& form)
    {
        const WindowDriver ui(const_cast<TfrmMain*>(&form));
        Screen screen{ui.label(QStringLiteral("lblQUID"))->text(), buttonStates(form), {}, {}, ui.openFile()};
        for (const TFieldHolder& holder : ui.FieldHolders()) {
            screen.panels.append(holder.Panel.data());
            screen.comments.append(holder.memComment->toPlainText());
        }
        return screen;
    }
    bool operator==(const Screen& other) const
    {
        return quid == other.quid && buttons == other.buttons && panels == other.panels &&
               comments == other.comments && file == other.file;
    }
};

} // namespace

class TestCommentSafety : public WindowTestCase
{
    Q_OBJECT

private slots:
    void storedWhenTypingPauses();
    void storedWhileTypingGoesOn();
    void storedWhenTheBoxLosesFocus();
    void nothingWrittenWhenNothingChanged_data();
    void nothingWrittenWhenNothingChanged();
    void endOfTheDesktopSessionStoresTheComments();
    void failedWriteKeepsTheViewAndRetryStores_data();
    void failedWriteKeepsTheViewAndRetryStores();
    void everyStepThatLeavesTheViewWaitsForTheComment_data();
    void everyStepThatLeavesTheViewWaitsForTheComment();
    void autosaveFailureIsShownOnce();
    void commentWithoutSpacesIsBrokenAnywhere();

private:
    QPlainTextEdit* box(int index) { return app->ui().FieldHolders()[index].memComment; }
};

void TestCommentSafety::storedWhenTypingPauses()
{
    start(questionnaire());
    // A short pause, and no other deadline within the test.
    app->ui().autosave()->setDelays(20, 600000);
    const QPointer<QFrame> panel = app->ui().FieldHolders()[0].Panel;

    box(0)->moveCursor(QTextCursor::End);
    typeText(box(0), QStringLiteral(" и ещё «слово»"));

    QTRY_COMPARE(storedComment(file, 12), QStringLiteral("было и ещё «слово»"));
    // Stored without leaving the question: the view stays as it was.
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QCOMPARE(app->ui().FieldHolders()[0].Panel, panel);
    QCOMPARE(storedComment(file, 13), QString());
    QVERIFY(app->platform.messages.isEmpty());
}

// Typing without any pause is stored all the same, at the latest a moment after the first key.
void TestCommentSafety::storedWhileTypingGoesOn()
{
    start(questionnaire());
    // The pause is longer than the test: only the latest moment can store.
    app->ui().autosave()->setDelays(600000, 20);

    typeText(box(1), QStringLiteral("без остановки"));

    QTRY_COMPARE(storedComment(file, 13), QStringLiteral("без остановки"));
}

void TestCommentSafety::storedWhenTheBoxLosesFocus()
{
    start(questionnaire());
    // No timer can store within the test: only the loss of focus does.
    app->ui().autosave()->setDelays(600000, 600000);
    app->form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(app->form.get()));
    box(1)->setFocus();
    QTRY_VERIFY(box(1)->hasFocus());
    typeText(box(1), QStringLiteral("говорит «мама»"));

    box(0)->setFocus();

    QTRY_COMPARE(storedComment(file, 13), QStringLiteral("говорит «мама»"));
    QCOMPARE(storedComment(file, 12), QStringLiteral("было"));
}

void TestCommentSafety::nothingWrittenWhenNothingChanged_data()
{
    QTest::addColumn<QString>("typing");
    QTest::newRow("only looked at") << QString();
    QTest::newRow("typed and taken back") << QStringLiteral("ab\b\b");
    QTest::newRow("stored already") << QStringLiteral("ещё");
}

void TestCommentSafety::nothingWrittenWhenNothingChanged()
{
    QFETCH(QString, typing);
    start(questionnaire());
    app->ui().autosave()->setDelays(600000, 600000);
    box(0)->moveCursor(QTextCursor::End);
    for (const QChar ch : typing) {
        if (ch == QLatin1Char('\b'))
            QTest::keyClick(box(0), Qt::Key_Backspace);
        else
            typeText(box(0), QString(ch));
    }
    if (typing == QStringLiteral("ещё")) {
        emit app->ui().autosave()->due();
        QCOMPARE(storedComment(file, 12), QStringLiteral("былоещё"));
    }
    FixtureDb::recordWrites(file);

    emit app->ui().autosave()->due();
    app->form->CommitData();
    app->ui().click(QStringLiteral("btnNext"));

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q2);
    // Question 2 was answered yes: showing it writes nothing.
    QVERIFY(FixtureDb::writes(file).isEmpty());
    QVERIFY(app->platform.messages.isEmpty());
}

// commitDataRequest (on Windows the end-of-session message) stores what is on screen and asks
// nothing; what cannot be stored stays on screen.
void TestCommentSafety::endOfTheDesktopSessionStoresTheComments()
{
    start(questionnaire());
    app->ui().autosave()->setDelays(600000, 600000);
    box(1)->setPlainText(QStringLiteral("перед выходом из системы"));

    QVERIFY(app->form->CommitData());
    QCOMPARE(storedComment(file, 13), QStringLiteral("перед выходом из системы"));

    box(1)->setPlainText(QStringLiteral("не запишется"));
    const QString away = file + QStringLiteral(".away");
    QVERIFY(QFile::rename(file, away));
    QVERIFY(!app->form->CommitData());
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(box(1)->toPlainText(), QStringLiteral("не запишется"));
    QVERIFY(QFile::rename(away, file));
    QVERIFY(app->form->CommitData());
    QCOMPARE(storedComment(file, 13), QStringLiteral("не запишется"));
}

void TestCommentSafety::failedWriteKeepsTheViewAndRetryStores_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("file refuses the write") << "trigger";
    QTest::newRow("file moved away and back") << "moved";
    QTest::newRow("file deleted, then restored from a copy") << "deleted";
    QTest::newRow("disk full") << "full";
    QTest::newRow("folder closed to writing") << "folder";
}

void TestCommentSafety::failedWriteKeepsTheViewAndRetryStores()
{
    QFETCH(QString, fault);
    if (fault == QLatin1String("folder"))
        RUN_AS_UNPRIVILEGED_USER();
    start(questionnaire());
    app->ui().autosave()->setDelays(600000, 600000);
    // Long enough to need pages the file does not have yet.
    const QString typed =
        QStringLiteral("Наблюдение: %1").arg(QStringLiteral("слоги «ба-ба»; ").repeated(400));
    box(0)->setPlainText(typed);
    const Screen before = Screen::of(*app->form);
    const QString away = file + QStringLiteral(".away");
    const QString folder = QFileInfo(file).absolutePath();
    const QByteArray kept = bytesOf(file);
    std::unique_ptr<FileSizeLimit> full;
    if (fault == QLatin1String("trigger")) {
        TestDb::exec(file, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Fields "
                                          "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    } else if (fault == QLatin1String("moved")) {
        QVERIFY(QFile::rename(file, away));
    } else if (fault == QLatin1String("deleted")) {
        QVERIFY(QFile::remove(file));
    } else if (fault == QLatin1String("full")) {
        full = std::make_unique<FileSizeLimit>(QFileInfo(file).size());
    } else {
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    }

    app->ui().click(QStringLiteral("btnNext"));

    QCOMPARE(app->platform.messages.size(), 1);
    const ScriptedPlatform::Message message = app->platform.messages.first();
    QCOMPARE(message.caption, QStringLiteral("Ошибка"));
    QVERIFY2(
        message.text.startsWith(QStringLiteral("Комментарий к полю 12 не сохранен. Переход к другому "
                                               "вопросу не выполнен. Текст комментария остался на экране")) &&
            message.text.contains(QDir::toNativeSeparators(file)),
        qPrintable(message.text));
    QVERIFY(Screen::of(*app->form) == before);
    QCOMPARE(box(0)->toPlainText(), typed);

    // The cause goes; the same button again.
    if (fault == QLatin1String("trigger"))
        TestDb::exec(file, QStringLiteral("DROP TRIGGER refuse"));
    else if (fault == QLatin1String("moved"))
        QVERIFY(QFile::rename(away, file));
    else if (fault == QLatin1String("deleted"))
        QVERIFY(writeFile(file, kept));
    else if (fault == QLatin1String("full"))
        full.reset();
    else
        QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner));
    app->platform.clearMessages();
    app->ui().click(QStringLiteral("btnNext"));

    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q2);
    QCOMPARE(storedComment(file, 12), typed);
}

void TestCommentSafety::everyStepThatLeavesTheViewWaitsForTheComment_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("stopped"); // the sentence that says what did not happen
    QTest::newRow("next") << "next"
                          << "Переход к другому вопросу не выполнен.";
    QTest::newRow("no") << "no"
                        << "Переход к другому вопросу не выполнен.";
    QTest::newRow("previous") << "previous"
                              << "Переход к другому вопросу не выполнен.";
    QTest::newRow("report") << "report"
                            << "Отчет не составлен.";
    QTest::newRow("create another file") << "create"
                                         << "Новая матрица не создана.";
    QTest::newRow("open another file") << "open"
                                       << "Другой файл не открыт.";
    QTest::newRow("close the window") << "close"
                                      << "Окно не закрыто.";
}

// Question 2 on screen with field 40 typed; the file moved away: nothing that would tear the
// view down happens, and once the file is back the same step stores the comment and goes on.
void TestCommentSafety::everyStepThatLeavesTheViewWaitsForTheComment()
{
    QFETCH(QString, step);
    QFETCH(QString, stopped);
    start(questionnaire());
    app->ui().autosave()->setDelays(600000, 600000);
    const QString other = app->path(QStringLiteral("other.tlv"));
    QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), other));
    app->ui().click(QStringLiteral("btnNext"));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q2);
    box(0)->moveCursor(QTextCursor::End);
    typeText(box(0), QStringLiteral(": повторяет за взрослым"));
    const QString typed = box(0)->toPlainText();
    const Screen before = Screen::of(*app->form);
    const QString away = file + QStringLiteral(".away");
    QVERIFY(QFile::rename(file, away));

    const auto perform = [&] {
        TfrmMain& form = *app->form;
        const WindowDriver ui(&form);
        if (step == QLatin1String("next"))
            ui.click(QStringLiteral("btnNext"));
        else if (step == QLatin1String("no"))
            ui.click(QStringLiteral("btnNo"));
        else if (step == QLatin1String("previous"))
            ui.click(QStringLiteral("btnPrevious"));
        else if (step == QLatin1String("report"))
            ui.choose(QStringLiteral("mnuReport"));
        else if (step == QLatin1String("create"))
            app->create(QStringLiteral("new.tlv"));
        else if (step == QLatin1String("open"))
            app->open(other);
        else
            form.close();
    };
    perform();

    const QStringList texts = app->platform.messageTexts();
    QVERIFY2(!texts.isEmpty() &&
                 texts.first().startsWith(QStringLiteral("Комментарий к полю 40 не сохранен. ")) &&
                 texts.first().contains(stopped),
             qPrintable(texts.join(QLatin1Char('\n'))));
    if (step == QLatin1String("close")) {
        QCOMPARE(texts.size(), 2);
        QVERIFY(app->form->isVisible());
    } else {
        QCOMPARE(texts.size(), 1);
    }
    QVERIFY(Screen::of(*app->form) == before);
    QCOMPARE(box(0)->toPlainText(), typed);
    QVERIFY(!QFile::exists(app->path(QStringLiteral("new.tlv"))));
    QVERIFY(!QFile::exists(app->path(QStringLiteral("Report.png"))));

    QVERIFY(QFile::rename(away, file));
    app->platform.clearMessages();
    perform();

    QCOMPARE(storedComment(file, 40), typed);
    if (step == QLatin1String("report"))
        QCOMPARE(app->platform.messages.size(), 2); // where the report lies, and the points
    else
        QVERIFY2(app->platform.messages.isEmpty(),
                 qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    if (step == QLatin1String("next") || step == QLatin1String("no"))
        QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q3);
    else if (step == QLatin1String("previous"))
        QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    else if (step == QLatin1String("create"))
        QCOMPARE(app->ui().openFile(), app->path(QStringLiteral("new.tlv")));
    else if (step == QLatin1String("open"))
        QCOMPARE(app->ui().openFile(), other);
    else if (step == QLatin1String("close"))
        QVERIFY(!app->form->isVisible());
}

// While the disk stays full, the autosave says so once, not at every pause.
void TestCommentSafety::autosaveFailureIsShownOnce()
{
    start(questionnaire());
    app->ui().autosave()->setDelays(600000, 600000);
    const QString away = file + QStringLiteral(".away");
    QVERIFY(QFile::rename(file, away));

    for (const QString& piece : {QStringLiteral("раз"), QStringLiteral("два"), QStringLiteral("три")}) {
        typeText(box(0), piece);
        emit app->ui().autosave()->due();
    }

    QCOMPARE(app->platform.messages.size(), 1);
    QVERIFY2(
        app->platform.messages.first().text.startsWith(QStringLiteral("Комментарий к полю 12 не сохранен.")),
        qPrintable(app->platform.messages.first().text));
    // Once it works again, a later failure is told again.
    QVERIFY(QFile::rename(away, file));
    emit app->ui().autosave()->due();
    QCOMPARE(storedComment(file, 12), box(0)->toPlainText());
    QVERIFY(QFile::rename(file, away));
    typeText(box(0), QStringLiteral("четыре"));
    emit app->ui().autosave()->due();
    QCOMPARE(app->platform.messages.size(), 2);
    QVERIFY(QFile::rename(away, file));
}

// A comment typed or pasted without spaces would be laid out word by word in time that grows
// with the square of its length (seconds for a megabyte, each time its question is shown):
// such a box breaks its lines anywhere, and goes back to whole words once the run is gone.
void TestCommentSafety::commentWithoutSpacesIsBrokenAnywhere()
{
    FixtureQuestionnaire q = questionnaire();
    const QString unbroken(1 << 20, QChar(0x0436));
    q.storedComments = {{12, unbroken}, {40, QStringLiteral("раньше")}};
    start(q);
    QCOMPARE(box(0)->toPlainText(), unbroken);
    QCOMPARE(box(0)->wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(box(1)->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    box(1)->setPlainText(QStringLiteral("слова, ") + QString(600, QLatin1Char('x')));
    QCOMPARE(box(1)->wordWrapMode(), QTextOption::WrapAnywhere);
    box(1)->setPlainText(QStringLiteral("обычный текст со словами"));
    QCOMPARE(box(1)->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);

    // Shown again after a move, and the text kept whole.
    app->ui().click(QStringLiteral("btnNext"));
    app->ui().click(QStringLiteral("btnPrevious"));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QCOMPARE(box(0)->wordWrapMode(), QTextOption::WrapAnywhere);
    QCOMPARE(storedComment(file, 12), unbroken);
    QVERIFY2(app->platform.messages.isEmpty(), qPrintable(app->platform.messageTexts().join('\n')));
}

QTEST_MAIN(TestCommentSafety)
#include "tst_commentsafety.moc"
