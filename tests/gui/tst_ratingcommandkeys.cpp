// The commands over the ratings at the keyboard: Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y undo and redo
// ratings, Ctrl+1 rates the rest of a field, Ctrl+F, Enter and F3 find a skill. What they store
// is read back from the file, what they say from the status line.
#include "testdb.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QtTest>

namespace {

QString focusedName()
{
    QWidget* widget = QApplication::focusWidget();
    return widget ? widget->objectName() : QStringLiteral("(nothing)");
}

// A key to the control that has the focus, as the keyboard gives it.
void press(QWidget* window, const QKeySequence& keys)
{
    const QKeyCombination combination = keys[0];
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(target, combination.key(), combination.keyboardModifiers());
}

void pressAlt(QWidget* window, QChar letter)
{
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    const auto key = Qt::Key(letter.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, target, key, QString(letter), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, QApplication::focusWidget() ? QApplication::focusWidget() : window,
                        key, QString(letter), Qt::AltModifier);
}

// The four skills of the chain never rated; questions 1 and 2 answered yes, 3 not.
FixtureQuestionnaire unratedChain()
{
    FixtureQuestionnaire q = chainFixture();
    for (qint64 row = 1; row <= 4; ++row)
        q.storedValues.insert(row, QVariant());
    q.answeredYes = {QStringLiteral("1"), QStringLiteral("2")};
    return q;
}

} // namespace

class TestRatingCommandKeys : public WindowTestCase
{
    Q_OBJECT

private:
    // The stored rating of a skill, -1 for none.
    int stored(int row) const
    {
        const QVariant value =
            TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {row});
        return value.isNull() ? -1 : value.toInt();
    }
    QString statusLine() const { return app->form->statusBar()->currentMessage(); }
    void startOnQuestionOne()
    {
        start(unratedChain());
        app->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(app->form.get()));
        QTRY_COMPARE(focusedName(), QStringLiteral("cbxSkill1"));
    }

private slots:
    void undoAndRedoKeys_data();
    void undoAndRedoKeys();
    void restOfFieldByItsKey();
    void commentBoxKeepsItsOwnUndo();
    void findAcrossQuestions();
    void commandsWaitForTheQuestionScreen();
};

void TestRatingCommandKeys::undoAndRedoKeys_data()
{
    QTest::addColumn<QKeySequence>("redoKeys");
    QTest::newRow("Ctrl+Shift+Z") << QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
    QTest::newRow("Ctrl+Y") << QKeySequence(Qt::CTRL | Qt::Key_Y);
}

void TestRatingCommandKeys::undoAndRedoKeys()
{
    QFETCH(QKeySequence, redoKeys);
    startOnQuestionOne();
    QWidget* window = app->form.get();
    press(window, QKeySequence(Qt::Key_3));
    press(window, QKeySequence(Qt::Key_2));
    QCOMPARE(stored(1), 2);
    QCOMPARE(stored(2), 1);

    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(stored(2), -1);
    QCOMPARE(app->ui().selectorOf(2)->currentIndex(), -1);
    QVERIFY2(statusLine().startsWith(QStringLiteral("Отменено: оценка «На стадии становления» навыка")),
             qPrintable(statusLine()));
    QCOMPARE(focusedName(), QStringLiteral("cbxSkill2"));
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(stored(1), -1);
    QCOMPARE(focusedName(), QStringLiteral("cbxSkill1"));

    press(window, redoKeys);
    QCOMPARE(stored(1), 2);
    QCOMPARE(app->ui().selectorOf(1)->currentIndex(), 2);
    QVERIFY2(statusLine().startsWith(QStringLiteral("Повторено: оценка «Усвоено»")),
             qPrintable(statusLine()));
    QVERIFY(app->ui().action(QStringLiteral("mnuEditUndo"))->isEnabled());
    QVERIFY(app->ui().action(QStringLiteral("mnuEditRedo"))->isEnabled());
    press(window, redoKeys);
    QCOMPARE(stored(2), 1);
    QVERIFY(!app->ui().action(QStringLiteral("mnuEditRedo"))->isEnabled());
    QVERIFY(app->platform.messages.isEmpty());
}

void TestRatingCommandKeys::restOfFieldByItsKey()
{
    startOnQuestionOne();
    QWidget* window = app->form.get();
    press(window, QKeySequence(Qt::Key_3));
    QCOMPARE(focusedName(), QStringLiteral("cbxSkill2"));

    press(window, QKeySequence(Qt::CTRL | Qt::Key_1));

    // Skill 1 keeps «Усвоено»; skill 2 of the same field gets «Не используется».
    QCOMPARE(stored(1), 2);
    QCOMPARE(stored(2), 0);
    QCOMPARE(app->ui().selectorOf(2)->currentIndex(), 0);
    QVERIFY2(statusLine().contains(QStringLiteral("поставлено 1 навыку")), qPrintable(statusLine()));
    // One step back takes the whole command back, and only it.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));
    QCOMPARE(stored(2), -1);
    QCOMPARE(stored(1), 2);
    QCOMPARE(app->ui().selectorOf(2)->currentIndex(), -1);
    QVERIFY(app->platform.messages.isEmpty());
}

void TestRatingCommandKeys::commentBoxKeepsItsOwnUndo()
{
    startOnQuestionOne();
    QWidget* window = app->form.get();
    press(window, QKeySequence(Qt::Key_3));
    QPlainTextEdit* box = app->ui().plainText(QStringLiteral("memComment12"));
    box->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), box);
    typeText(box, QStringLiteral("машет"));

    press(window, QKeySequence(Qt::CTRL | Qt::Key_Z));

    // The typing is undone in the box; the rating stays.
    QVERIFY2(box->toPlainText() != QStringLiteral("машет"), qPrintable(box->toPlainText()));
    QCOMPARE(stored(1), 2);
    QVERIFY(statusLine().isEmpty());
}

void TestRatingCommandKeys::findAcrossQuestions()
{
    startOnQuestionOne();
    QWidget* window = app->form.get();
    press(window, QKeySequence(Qt::CTRL | Qt::Key_F));
    QLineEdit* line = app->ui().lineEdit(QStringLiteral("edtFindSkill"));
    QVERIFY(line->isVisible());
    QCOMPARE(QApplication::focusWidget(), line);
    QLabel* result = app->ui().label(QStringLiteral("lblFindResult"));

    // Skill 3 is on question 2: shown, and the skill takes the focus.
    typeText(line, QStringLiteral("поле 20"));
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("2"));
    QCOMPARE(focusedName(), QStringLiteral("cbxSkill3"));
    QCOMPARE(result->text(), QStringLiteral("Вопрос 2: найдено 1 из 1."));
    press(window, QKeySequence(Qt::Key_2));
    QCOMPARE(stored(3), 1);

    // F3 goes on; question 3 was never answered yes: the line says so and «Да» waits, and once
    // answered the skill found takes the focus.
    line->clear();
    typeText(line, QStringLiteral("поле 30"));
    press(window, QKeySequence(Qt::Key_F3));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("3"));
    QVERIFY2(result->text().startsWith(QStringLiteral("Вопрос 3 (на него не ответили «Да»)")),
             qPrintable(result->text()));
    QCOMPARE(focusedName(), QStringLiteral("btnYes"));
    pressAlt(window, QChar(u'Д'));
    QTRY_COMPARE(focusedName(), QStringLiteral("cbxSkill4"));

    // Escape closes the line and gives the focus back.
    press(window, QKeySequence(Qt::CTRL | Qt::Key_F));
    QCOMPARE(QApplication::focusWidget(), line);
    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!line->isVisible());
    QCOMPARE(focusedName(), QStringLiteral("cbxSkill4"));
    QVERIFY(app->platform.messages.isEmpty());
}

void TestRatingCommandKeys::commandsWaitForTheQuestionScreen()
{
    for (const char* name :
         {"mnuEditUndo", "mnuEditRedo", "mnuEditRateRest", "mnuEditFind", "mnuEditFindNext"})
        QVERIFY2(!app->ui().action(QLatin1String(name))->isEnabled(), name);
    startOnQuestionOne();
    for (const char* name : {"mnuEditRateRest", "mnuEditFind", "mnuEditFindNext"})
        QVERIFY2(app->ui().action(QLatin1String(name))->isEnabled(), name);
    QVERIFY(!app->ui().action(QStringLiteral("mnuEditUndo"))->isEnabled());
}

QTEST_MAIN(TestRatingCommandKeys)
#include "tst_ratingcommandkeys.moc"
