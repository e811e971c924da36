// Moves through the questionnaire: the button states they leave, the end marks "C!"
// and "A_" compared exactly, links that lead nowhere, duplicate keys, and the close
// step that performs one more move before the window goes.
#include "appfixture.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The keys serve as row keys, as link targets and as the expected text of lblQUID, so a move is
// checked by comparing the label with the same constant.
const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");
const QString Q3 = QStringLiteral("3");

// "+" enabled, "-" disabled, for yes, no, next, previous.
QString buttonStates(const TfrmMain& form)
{
    // The driver is built from a non-const pointer, hence the cast; here it is used only to find
    // buttons and read their state, so the form is not changed.
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    QStringList states;
    for (const QPushButton* button :
         {ui.button(QStringLiteral("btnYes")), ui.button(QStringLiteral("btnNo")),
          ui.button(QStringLiteral("btnNext")), ui.button(QStringLiteral("btnPrevious"))})
        states.append(button->isEnabled() ? QStringLiteral("+") : QStringLiteral("-"));
    // The order and the single spaces matter, because callers compare the whole string: "+ + - +"
    // means that only next is disabled.
    return states.join(QLatin1Char(' '));
}

} // namespace

// QtTest runs each private slot as a test and pairs it with the slot of the same name ending in
// _data, which supplies its rows. Renaming one half of a pair breaks the link. The tests share the
// window and questionnaire file members, app and file, which they inherit from the base class.
class TestNavigation : public WindowTestCase
{
    Q_OBJECT

private slots:

    void buttonStateTable_data();
    void buttonStateTable();
    void endMarkLeavesQuestionAndViewAlone();
    void nearMissesAreLookedUp_data();
    void nearMissesAreLookedUp();
    void linkToNowhereEmptiesTheLabels();
    void duplicateKeysTakeTheFirstRow();
    void noMoveKeepsTheYesStateAndWritesNoAnswer();
    void comingBackShowsStoredRatingsAndComments();
    void closeMovesBackWhenPreviousIsEnabled();
    void closeMovesOnEvenWithNextDisabled();
    void closingAtAnEndMarkKeepsTheComment_data();
    void closingAtAnEndMarkKeepsTheComment();
    void closingWithoutAFileTouchesNothing();

private:
    // Kept out of the slots section so that QtTest does not run it as a test of its own.
    void act(const QString& action);
};

void TestNavigation::act(const QString& action)
{
    // QVERIFY2 returns only from this helper. An unknown action is recorded as a failure, but the
    // calling test carries on with its next statement.
    QVERIFY2(app->step(action, file), qPrintable(QStringLiteral("unknown action ") + action));
}

void TestNavigation::buttonStateTable_data()
{
    // The actions run in order from the first question. The quid column tells a real move from one
    // stopped by an end mark, which the button string alone cannot always do.
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("quid");
    QTest::addColumn<QString>("buttons"); // yes no next previous

    // With no actions, the row pins the starting state: previous is the only disabled button.
    QTest::newRow("show step") << QStringList{} << Q1 << "+ + + -";
    QTest::newRow("next move enables previous") << QStringList{"next"} << Q2 << "+ + + +";
    QTest::newRow("no move enables previous") << QStringList{"no"} << Q3 << "+ + + +";
    // The button does not follow the link of the question shown. Question 1 has "A_" as its
    // previous link, yet the button stays enabled until a move actually runs into that mark, as
    // the next row does.
    QTest::newRow("previous move leaves previous enabled")
        << QStringList{"next", "previous"} << Q1 << "+ + + +";
    QTest::newRow("previous at A_ disables previous only")
        << QStringList{"next", "previous", "previous"} << Q1 << "+ + + -";
    // The no link leads from 1 to 3, and next then meets "C!": the label stays at 3 and next goes
    // off, while previous stays on from the earlier move.
    QTest::newRow("next at C! disables next") << QStringList{"no", "next"} << Q3 << "+ + - +";
    QTest::newRow("no at C! disables next, not no") << QStringList{"no", "no"} << Q3 << "+ + - +";
    QTest::newRow("previous move enables next again")
        << QStringList{"no", "next", "previous"} << Q2 << "+ + + +";
    QTest::newRow("next stays enabled through later moves back")
        << QStringList{"no", "next", "previous", "previous"} << Q1 << "+ + + +";
    QTest::newRow("no moves on after coming back from C!")
        << QStringList{"no", "next", "previous", "previous", "no"} << Q3 << "+ + + +";
    // Answering yes does not move, so the label stays at 1 and previous keeps its starting state.
    QTest::newRow("yes answer disables yes") << QStringList{"yes"} << Q1 << "- + + -";
    QTest::newRow("yes state off on a question not answered")
        << QStringList{"yes", "next"} << Q2 << "+ + + +";
    QTest::newRow("yes state on when coming back")
        << QStringList{"yes", "next", "previous"} << Q1 << "- + + +";
    // Traced: no goes 1 to 3, yes is answered there, previous goes to 2, and no goes to 3 again.
    // The yes button is off at the end because of the answer given on 3, not because of the no
    // move.
    QTest::newRow("no leaves the yes button of the next question")
        << QStringList{"no", "yes", "previous", "no"} << Q3 << "- + + +";
    // Before the reopen, next and yes are both disabled and previous is enabled, so each of the
    // three has to change back for this row to pass.
    QTest::newRow("show step resets after a file command")
        << QStringList{"no", "next", "yes", "reopen"} << Q1 << "+ + + -";
}

void TestNavigation::buttonStateTable()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, quid);
    QFETCH(QString, buttons);

    start(chainFixture());
    for (const QString& action : actions)
        act(action);
    // The joined message texts are passed along so that a failure shows what the program reported.
    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    // The three labels are checked before the buttons, so that a matching button string on the
    // wrong question cannot pass.
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), quid);
    QCOMPARE(app->ui().label(QStringLiteral("lblStatement"))->text(),
             QStringLiteral("Утверждение %1").arg(quid));
    QCOMPARE(app->ui().label(QStringLiteral("lblQuestion"))->text(), QStringLiteral("Вопрос %1?").arg(quid));
    QCOMPARE(buttonStates(*app->form), buttons);
}

void TestNavigation::endMarkLeavesQuestionAndViewAlone()
{
    start(chainFixture());
    act(QStringLiteral("no"));
    act(QStringLiteral("yes"));
    QCOMPARE(app->ui().FieldHolders().size(), 1);
    // A QPointer turns null when its object is destroyed. The comparison below therefore fails for
    // a rebuilt panel even if the new one lands at the same address.
    const QPointer<QFrame> panel = app->ui().FieldHolders()[0].Panel;
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("ещё не сохранено"));

    // Both links of question 3 are "C!", so both moves are refused and the label must still read
    // 3.
    act(QStringLiteral("next"));
    act(QStringLiteral("no"));

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q3);
    QCOMPARE(app->ui().FieldHolders().size(), 1);
    QCOMPARE(app->ui().FieldHolders()[0].Panel, panel);
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), QStringLiteral("ещё не сохранено"));
    // The typed comment is stored all the same: a move stores what was typed before it looks
    // where it leads.
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 30")).toString(),
        QStringLiteral("ещё не сохранено"));
}

void TestNavigation::nearMissesAreLookedUp_data()
{
    // Each row pairs a move with a link that is not an end mark for that move: wrong case, an
    // extra space, or the mark of the other direction. "A_" ends only previous, and "C!" ends only
    // next and no.
    QTest::addColumn<QString>("move");
    QTest::addColumn<QString>("link");

    QTest::newRow("next to c!") << "next"
                                << "c!";
    QTest::newRow("next to 'C! '") << "next"
                                   << "C! ";
    QTest::newRow("next to ' C!'") << "next"
                                   << " C!";
    QTest::newRow("next to A_") << "next"
                                << "A_";
    QTest::newRow("no to c!") << "no"
                              << "c!";
    QTest::newRow("no to 'C! '") << "no"
                                 << "C! ";
    QTest::newRow("previous to a_") << "previous"
                                    << "a_";
    QTest::newRow("previous to 'A_ '") << "previous"
                                       << "A_ ";
    QTest::newRow("previous to C!") << "previous"
                                    << "C!";
}

void TestNavigation::nearMissesAreLookedUp()
{
    QFETCH(QString, move);
    QFETCH(QString, link);

    // The third question uses the link text itself as its key. If the link were taken for an end
    // mark, the label would stay at 2; if it were trimmed or changed in case, the lookup would
    // miss this row.
    FixtureQuestionnaire q;
    // The link is set on the second question so that "previous" starts enabled.
    q.question(Q1, Q2, Q2, QStringLiteral("A_"))
        .question(Q2, move == QLatin1String("next") ? link : Q1, move == QLatin1String("no") ? link : Q1,
                  move == QLatin1String("previous") ? link : Q1)
        .question(link, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"),
                  QStringLiteral("найден по ключу"));
    start(q);
    act(QStringLiteral("next"));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q2);

    act(move);

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), link);
    QCOMPARE(app->ui().label(QStringLiteral("lblStatement"))->text(), QStringLiteral("найден по ключу"));
    // An end mark would have disabled the button of its direction, so four enabled buttons confirm
    // an ordinary move.
    QCOMPARE(buttonStates(*app->form), QStringLiteral("+ + + +"));
}

void TestNavigation::linkToNowhereEmptiesTheLabels()
{
    FixtureQuestionnaire q;
    // No question has the key that next points to. The skill has field number 5, and the stored
    // yes answer opens its view at once, which gives the test a comment to type into.
    q.question(Q1, QStringLiteral("нет такого"), Q1, QStringLiteral("A_")).skill(Q1, 5, 1);
    q.answeredYes.insert(Q1);
    start(q);
    QCOMPARE(app->ui().FieldHolders().size(), 1);
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("до перехода"));

    act(QStringLiteral("next"));

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QString());
    QCOMPARE(app->ui().label(QStringLiteral("lblStatement"))->text(), QString());
    QCOMPARE(app->ui().label(QStringLiteral("lblQuestion"))->text(), QString());
    // The teardown still ran: the comment is stored and the view is gone.
    QVERIFY(app->ui().FieldHolders().isEmpty());
    QCOMPARE(app->ui().panelsInScrollBox(), 0);
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 5")).toString(),
        QStringLiteral("до перехода"));
    // A failed lookup sets the buttons as an ordinary next move does: previous becomes enabled and
    // next is not switched off, since no end mark was met.
    QCOMPARE(buttonStates(*app->form), QStringLiteral("+ + + +"));

    // Every later move reads empty links and finds nothing again.
    for (const char* move : {"next", "no", "previous"}) {
        act(QLatin1String(move));
        QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QString());
        QVERIFY(app->ui().FieldHolders().isEmpty());
    }
    QVERIFY(app->platform.messages.isEmpty());

    // Moves cannot leave the empty state, but opening the file again starts over from the first
    // question.
    act(QStringLiteral("reopen"));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
}

void TestNavigation::duplicateKeysTakeTheFirstRow()
{
    FixtureQuestionnaire q;
    // The two rows with key 2 differ in their next link: "C!" in the first and 3 in the second.
    // The second next move shows which row was loaded, because the second row would have led on to
    // 3 with next still enabled.
    q.question(Q1, Q2, Q2, QStringLiteral("A_"))
        .question(Q2, QStringLiteral("C!"), Q1, Q1, QStringLiteral("первая строка"))
        .question(Q2, Q3, Q3, Q1, QStringLiteral("вторая строка"))
        .question(Q3, QStringLiteral("C!"), QStringLiteral("C!"), Q2);
    start(q);

    act(QStringLiteral("next"));
    QCOMPARE(app->ui().label(QStringLiteral("lblStatement"))->text(), QStringLiteral("первая строка"));
    // The move reads its link from the row it loaded, not from the labels.
    act(QStringLiteral("next"));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q2);
    QVERIFY(!app->ui().button(QStringLiteral("btnNext"))->isEnabled());
}

void TestNavigation::noMoveKeepsTheYesStateAndWritesNoAnswer()
{
    start(chainFixture());
    act(QStringLiteral("yes"));
    // Recording begins after the yes answer, so the writes of that step do not appear in the list
    // checked at the end.
    FixtureDb::recordWrites(file);

    act(QStringLiteral("no"));

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q3);
    QCOMPARE(TestDb::value(file, QStringLiteral("SELECT State FROM Yes WHERE QUID = ?"), {Q1}).toInt(), 1);
    // Nothing is written: the comment of the field left behind was only looked at.
    QCOMPARE(FixtureDb::writes(file), QStringList());
}

void TestNavigation::comingBackShowsStoredRatingsAndComments()
{
    start(chainFixture());
    act(QStringLiteral("yes"));
    // This pointer is used only before the move. The view is torn down and built again on the way
    // back, so the checks below look the selectors up anew.
    QComboBox* selector = app->ui().selectorOf(2);
    QVERIFY(selector);
    app->ui().pickRating(selector, 2);
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("говорит «мама»"));

    act(QStringLiteral("next"));
    // Question 2 has no yes answer, so its view is empty. The values checked after coming back
    // must therefore come from storage and not from widgets left in place.
    QVERIFY(app->ui().FieldHolders().isEmpty());
    act(QStringLiteral("previous"));

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QVERIFY(!app->ui().button(QStringLiteral("btnYes"))->isEnabled());
    QCOMPARE(app->ui().FieldHolders().size(), 1);
    // The first selector was never touched, which shows that the rating picked on the second was
    // stored for that one alone.
    QCOMPARE(app->ui().selectorOf(1)->currentText(), QStringLiteral("Не используется"));
    QCOMPARE(app->ui().selectorOf(2)->currentText(), QStringLiteral("Усвоено"));
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), QStringLiteral("говорит «мама»"));
}

void TestNavigation::closeMovesBackWhenPreviousIsEnabled()
{
    FixtureQuestionnaire q = chainFixture();
    // The stored answer makes the view of question 2 open on arrival, so there is an unsaved
    // comment when the window closes.
    q.answeredYes.insert(Q2);
    start(q);
    act(QStringLiteral("next"));
    QCOMPARE(app->ui().FieldHolders().size(), 1);
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("перед закрытием"));

    QVERIFY(app->form->close());

    QVERIFY(!app->form->isVisible());
    // The form object outlives close(), so its labels can still be read. Reading 1 proves that the
    // closing move followed the previous link.
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 20")).toString(),
        QStringLiteral("перед закрытием"));
    QVERIFY(app->platform.messages.isEmpty());
}

void TestNavigation::closeMovesOnEvenWithNextDisabled()
{
    // A no answer that meets the end mark on the first question leaves neither way enabled (a
    // move back enables next again, so only this reaches that state).
    FixtureQuestionnaire q;
    // Only the no link is an end mark; next leads to 2. The no move switches next off, but the
    // link behind the button is still good, and the closing move from 1 to 2 follows it.
    q.question(Q1, Q2, QStringLiteral("C!"), QStringLiteral("A_"))
        .question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    start(q);
    act(QStringLiteral("no"));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QCOMPARE(buttonStates(*app->form), QStringLiteral("+ + - -"));

    QVERIFY(app->form->close());

    QVERIFY(!app->form->isVisible());
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q2);
}

void TestNavigation::closingAtAnEndMarkKeepsTheComment_data()
{
    QTest::addColumn<QStringList>("moves");
    // Without moves, previous is disabled, so closing tries next and meets "C!". In the second
    // row, going to 2 and back leaves previous enabled on question 1, so closing tries previous
    // and meets "A_".
    QTest::newRow("next at C!") << QStringList{};
    QTest::newRow("previous at A_") << QStringList{"next", "previous"};
}

void TestNavigation::closingAtAnEndMarkKeepsTheComment()
{
    QFETCH(QStringList, moves);
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), Q2, QStringLiteral("A_")).question(Q2, Q1, Q1, Q1);
    // The second row needs a next link that really leads to 2, or its first move would be refused.
    // The "C!" set for this link above is thus kept only for the row without moves.
    q.questions[0].Next = moves.isEmpty() ? QStringLiteral("C!") : Q2;
    q.skill(Q1, 7, 5);
    q.answeredYes.insert(Q1);
    start(q);
    for (const QString& move : moves)
        act(move);
    // Both rows must reach this point on question 1 with its view open, or the comment would
    // belong to another field.
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QCOMPARE(app->ui().FieldHolders().size(), 1);
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("последний комментарий"));

    QVERIFY(app->form->close());

    QVERIFY(!app->form->isVisible());
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 7")).toString(),
        QStringLiteral("последний комментарий"));
    QVERIFY(app->platform.messages.isEmpty());
}

void TestNavigation::closingWithoutAFileTouchesNothing()
{
    // This test does not call start(): the fixture is written and the window shown, but no file is
    // picked.
    chainFixture().writeInto(app->dir());
    app->show();
    // std::nullopt makes the dialog end without a chosen file, so the click on the open button
    // leaves the window with no file.
    app->platform.answerNextFileDialog(std::nullopt);
    app->ui().click(QStringLiteral("btnOpenMatrix"));
    // Messages from the steps so far are dropped, so the check after closing counts only what the
    // close itself reports.
    app->platform.clearMessages();

    QVERIFY(app->form->close());

    QVERIFY(!app->form->isVisible());
    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(app->ui().plainText(QStringLiteral("memLog"))->toPlainText(), QString());
    // The label still reads 1, so the closing step made no move here, unlike in the tests with an
    // open file.
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
}

// The class with Q_OBJECT is declared in this source file, so its generated moc code has to be
// included here, after the class; without it the test would not link.
QTEST_MAIN(TestNavigation)
#include "tst_navigation.moc"
