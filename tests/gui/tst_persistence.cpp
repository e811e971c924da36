// What the rating view stores: a rating the moment it changes (never typed text), every
// comment the assessor changed on each teardown exactly as the box holds it, and nothing of one
// assessment file in another.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// The position of each text is the number kept in the Value column: item 2, «Усвоено», is stored
// as 2. The tests compare index, shown text and stored number through this list, so its order must
// match the selector's.
const QStringList RatingItems = {QStringLiteral("Не используется"), QStringLiteral("На стадии становления"),
                                 QStringLiteral("Усвоено")};
const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");

// A NULL comment comes back as an empty string, so this helper cannot tell a comment never written
// from one stored empty.
QString storedComment(const QString& file, int field)
{
    return TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString();
}

// A NULL rating reads as 0 here, the same as «Не используется» chosen. Where that difference
// matters, a test has to look at the recorded writes as well.
int storedValue(const QString& file, int rowId)
{
    return TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId}).toInt();
}

// Question 1 (answered yes in the template) lists skill 17 in field 12 and skill 18 in
// field 13; question 2 lists skill 19 in field 40.
FixtureQuestionnaire ratedQuestionnaire()
{
    FixtureQuestionnaire q;
    // Next leads from question 1 to question 2 and Previous leads back, which the tests that leave
    // a view and return to it depend on.
    q.question(Q1, Q2, Q2, QStringLiteral("A_")).question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    // The last argument fixes the rowid in User. The tests address selectors and stored values by
    // 17, 18 and 19, so these numbers must change together with them.
    q.skill(Q1, 12, 1, {}, 17).skill(Q1, 13, 2, {}, 18).skill(Q2, 40, 9, {}, 19);
    // With the yes answer already stored, the rating view is up as soon as start() returns, and no
    // test has to click «Да» first.
    q.answeredYes.insert(Q1);
    return q;
}

} // namespace

// Tests that count writes call recordWrites() only after start(), so the log holds what the step
// under test wrote and nothing from the setup. A log entry is the table name, a bar and the row's
// key, as in "User|17".
class TestPersistence : public WindowTestCase
{
    Q_OBJECT

private slots:

    void ratingChangeIsWrittenAtOnce_data();
    void ratingChangeIsWrittenAtOnce();
    void typedKeysNeverStoreTextThatIsNoItem_data();
    void typedKeysNeverStoreTextThatIsNoItem();
    void teardownFreesEveryPanelAndWritesNothing();
    void teardownWithoutViewWritesNothing();
    void commentStoredExactly_data();
    void commentStoredExactly();
    void laterPanelOfTheSameFieldWins();
    void teardownRebuildsForAQuestionAnsweredYes();
    void switchingFilesStoresIntoTheOldFileOnly_data();
    void switchingFilesStoresIntoTheOldFileOnly();
};

// Each row picks an item other than the stored one, because picking the item already shown would
// be no change and would give nothing to write.
void TestPersistence::ratingChangeIsWrittenAtOnce_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("picked");

    QTest::newRow("Усвоено") << 0 << 2;
    QTest::newRow("На стадии становления") << 2 << 1;
    QTest::newRow("Не используется") << 2 << 0;
}

void TestPersistence::ratingChangeIsWrittenAtOnce()
{
    QFETCH(int, before);
    QFETCH(int, picked);

    FixtureQuestionnaire q = ratedQuestionnaire();
    q.storedValues = {{17, before}};
    start(q);
    QComboBox* selector = app->ui().selectorOf(17);
    QVERIFY(selector);
    FixtureDb::recordWrites(file);

    // The value is read back straight after the pick, with no move to another question between, so
    // the write can only come from the change itself and not from a teardown.
    app->ui().pickRating(selector, picked);

    QCOMPARE(storedValue(file, 17), picked);
    QCOMPARE(FixtureDb::writes(file), QStringList{QStringLiteral("User|17")});
}

void TestPersistence::typedKeysNeverStoreTextThatIsNoItem_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<int>("after"); // the item shown and stored afterwards

    // Over «Усвоено», keys that begin no item change nothing: the selector is a list.
    QTest::newRow("a letter no item begins with") << 2 << QStringLiteral("х") << 2;
    // None of the letters in this word begins an item, so the result is the same whether the list
    // searches for the keys one by one or as a whole.
    QTest::newRow("a word") << 2 << QStringLiteral("хорошо") << 2;
    QTest::newRow("digits and signs") << 2 << QStringLiteral("7?;") << 2;
    // The first letter of an item chooses it, as in any list.
    QTest::newRow("first letter of an item") << 0 << QStringLiteral("у") << 2;
}

void TestPersistence::typedKeysNeverStoreTextThatIsNoItem()
{
    QFETCH(int, before);
    QFETCH(QString, keys);
    QFETCH(int, after);
    FixtureQuestionnaire q = ratedQuestionnaire();
    q.storedValues = {{17, before}};
    start(q);
    QComboBox* selector = app->ui().selectorOf(17);
    FixtureDb::recordWrites(file);

    typeText(selector, keys);

    QCOMPARE(selector->currentIndex(), after);
    QCOMPARE(selector->currentText(), RatingItems[after]);
    QCOMPARE(storedValue(file, 17), after);
    // The stored number alone would not reveal a needless rewrite of the same value, so an
    // unchanged rating must also leave the log empty. For «у» typed over 0, the index becomes 2
    // and exactly one write of row 17 is expected.
    if (after == before)
        QVERIFY(FixtureDb::writes(file).isEmpty());
    else
        QCOMPARE(FixtureDb::writes(file), QStringList{QStringLiteral("User|17")});
}

// Five skills give three panels here, since the three skills of field 12 share one. The rowids run
// from 1 to 5 in the order the skills are added.
void TestPersistence::teardownFreesEveryPanelAndWritesNothing()
{
    FixtureQuestionnaire q;
    q.question(Q1, Q2, Q2, QStringLiteral("A_")).question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    // Field 12: three skills rated 1, 2 and 0. Field 40: one skill rated 2, about to show no item.
    q.skill(Q1, 12, 1).skill(Q1, 12, 1).skill(Q1, 12, 3).skill(Q1, 40, 9).skill(Q1, 41, 9);
    q.storedValues = {{1, 1}, {2, 2}, {3, 0}, {4, 2}, {5, 0}};
    q.answeredYes.insert(Q1);
    start(q);
    QCOMPARE(app->ui().FieldHolders().size(), 3);
    // This comes before the recording starts, so the log says nothing about it. That clearing the
    // selector stored nothing shows in row 4 still holding 2 at the end.
    app->ui().selectorOf(4)->setCurrentIndex(-1);
    // A QPointer turns null when its object is destroyed, so the check after the move proves that
    // the panels were deleted and not just hidden or taken out of the scroll box.
    QList<QPointer<QFrame>> panels;
    for (const TFieldHolder& holder : app->ui().FieldHolders())
        panels.append(holder.Panel);

    FixtureDb::recordWrites(file);
    app->ui().click(QStringLiteral("btnNext"));

    QVERIFY(FixtureDb::writes(file).isEmpty());
    QVERIFY(app->ui().FieldHolders().isEmpty());
    QCOMPARE(app->ui().panelsInScrollBox(), 0);
    for (const QPointer<QFrame>& panel : panels)
        QVERIFY(panel.isNull());
    // The teardown writes no ratings and no field values; a selector showing no item stored none.
    QCOMPARE(TestDb::rows(file, QStringLiteral("SELECT Value FROM User ORDER BY rowid")),
             (QStringList{"1", "2", "0", "2", "0"}));
    // DISTINCT folds equal values together, so a single "0" means that every row of Fields still
    // holds 0.
    QCOMPARE(TestDb::rows(file, QStringLiteral("SELECT DISTINCT FieldVal FROM Fields")), QStringList{"0"});
}

// With the yes answer removed no panels are ever built, and the move to question 2 has to cope
// with an empty view.
void TestPersistence::teardownWithoutViewWritesNothing()
{
    FixtureQuestionnaire q = ratedQuestionnaire();
    q.answeredYes.clear();
    start(q);
    FixtureDb::recordWrites(file);

    app->ui().click(QStringLiteral("btnNext"));

    QVERIFY(FixtureDb::writes(file).isEmpty());
    QVERIFY(app->ui().button(QStringLiteral("btnYes"))->isEnabled());
}

// A "\n" counts as the Return key only when it is a piece of its own. The box holds a line break
// as a single "\n", while the file gets "\r\n": «а», Return, Return, «б» is stored with two such
// pairs between the letters.
void TestPersistence::commentStoredExactly_data()
{
    QTest::addColumn<QStringList>("typing"); // pieces, with "\n" meaning the Return key
    QTest::addColumn<QString>("stored");

    QTest::newRow("one line") << QStringList{"говорит слоги"} << "говорит слоги";
    QTest::newRow("several lines") << QStringList{"первая", "\n", "вторая", "\n", "третья"}
                                   << "первая\r\nвторая\r\nтретья";
    QTest::newRow("empty line between") << QStringList{"а", "\n", "\n", "б"} << "а\r\n\r\nб";
    QTest::newRow("line break at the end kept as typed") << QStringList{"конец", "\n"} << "конец\r\n";
    QTest::newRow("quotes and semicolons")
        << QStringList{"он сказал \"да\"; потом 'нет'; (и всё)"} << "он сказал \"да\"; потом 'нет'; (и всё)";
    QTest::newRow("empty") << QStringList{} << "";
}

void TestPersistence::commentStoredExactly()
{
    QFETCH(QStringList, typing);
    QFETCH(QString, stored);

    FixtureQuestionnaire q = ratedQuestionnaire();
    // An old comment in the file makes even the "empty" row a real change: the text is deleted in
    // the box, and the stored comment must become empty too.
    q.storedComments = {{12, QStringLiteral("будет заменён")}};
    start(q);
    QPlainTextEdit* box = app->ui().FieldHolders()[0].memComment;
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    for (const QString& piece : typing) {
        if (piece == QLatin1String("\n"))
            QTest::keyClick(box, Qt::Key_Return);
        else
            typeText(box, piece);
    }
    // The text is copied now because the click on Next destroys the panel together with this box;
    // the pointer must not be used after it.
    const QString shown = box->toPlainText();

    app->ui().click(QStringLiteral("btnNext"));

    QCOMPARE(storedComment(file, 12), stored);
    // Coming back shows the comment as it was typed.
    app->ui().click(QStringLiteral("btnPrevious"));
    QCOMPARE(app->ui().FieldHolders()[0].Num, 12);
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), shown);
}

void TestPersistence::laterPanelOfTheSameFieldWins()
{
    FixtureQuestionnaire q;
    q.question(Q1, Q2, Q2, QStringLiteral("A_")).question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    // Field 3 returns after field 5 and so gets a second panel, unlike skills of one field that
    // follow each other. The holders are therefore 3, 5, 3.
    q.skill(Q1, 3, 1).skill(Q1, 5, 1).skill(Q1, 3, 1);
    q.answeredYes.insert(Q1);
    start(q);
    FixtureDb::recordWrites(file);
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("в первой панели"));
    app->ui().type(app->ui().FieldHolders()[1].memComment, QStringLiteral("поле пять"));
    app->ui().type(app->ui().FieldHolders()[2].memComment, QStringLiteral("в последней панели"));
    // Both panels of field 3 show the comment last typed: the field has one comment.
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), QStringLiteral("в последней панели"));

    app->ui().click(QStringLiteral("btnNext"));

    // Three boxes were typed in, but field 3 appears once in the log, ahead of field 5.
    QCOMPARE(FixtureDb::writes(file), (QStringList{"Fields|3", "Fields|5"}));
    QCOMPARE(storedComment(file, 3), QStringLiteral("в последней панели"));
    QCOMPARE(storedComment(file, 5), QStringLiteral("поле пять"));
}

// Leaving question 1 must store its comment and then build the view of question 2 in the same
// move. The two panels of fields 12 and 13 give way to the single one of field 40.
void TestPersistence::teardownRebuildsForAQuestionAnsweredYes()
{
    FixtureQuestionnaire q = ratedQuestionnaire();
    q.answeredYes.insert(Q2);
    q.storedValues = {{19, 1}};
    start(q);
    app->ui().type(app->ui().FieldHolders()[1].memComment, QStringLiteral("поле 13"));

    app->ui().click(QStringLiteral("btnNext"));

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q2);
    QCOMPARE(storedComment(file, 13), QStringLiteral("поле 13"));
    QCOMPARE(app->ui().FieldHolders().size(), 1);
    QCOMPARE(app->ui().FieldHolders()[0].Num, 40);
    QCOMPARE(app->ui().panelsInScrollBox(), 1);
    QCOMPARE(app->ui().selectorOf(19)->currentIndex(), 1);
    QVERIFY(!app->ui().button(QStringLiteral("btnYes"))->isEnabled());
}

void TestPersistence::switchingFilesStoresIntoTheOldFileOnly_data()
{
    QTest::addColumn<bool>("create");
    QTest::newRow("create from the question screen") << true;
    QTest::newRow("open from the question screen") << false;
}

void TestPersistence::switchingFilesStoresIntoTheOldFileOnly()
{
    QFETCH(bool, create);

    start(ratedQuestionnaire(), QStringLiteral("first.tlv"));
    const QString first = file;
    // Creating makes this file itself, but opening needs one that exists, so in that case the
    // template is copied first.
    const QString second = app->path(QStringLiteral("second.tlv"));
    if (!create)
        QVERIFY(QFile::copy(app->path(QStringLiteral("Template.dat")), second));
    app->ui().pickRating(17, 2);
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("о первом ребёнке"));
    QList<QPointer<QFrame>> panels;
    for (const TFieldHolder& holder : app->ui().FieldHolders())
        panels.append(holder.Panel);

    // The answer has to be queued before the action is triggered, because the action asks for the
    // file name while it runs.
    app->platform.answerNextFileDialog(second);
    (create ? app->ui().action(QStringLiteral("mnuFileCreate"))
            : app->ui().action(QStringLiteral("mnuFileOpen")))
        ->trigger();

    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(app->ui().openFile(), second);
    // Next was never clicked, so the comment can only have been stored by the teardown that the
    // file command itself causes.
    QCOMPARE(storedComment(first, 12), QStringLiteral("о первом ребёнке"));
    QCOMPARE(storedValue(first, 17), 2);
    QCOMPARE(storedComment(second, 12), QString());
    QCOMPARE(storedValue(second, 17), 0);
    // The old view is gone before the new file is connected, so none of its controls
    // can write into the new one.
    QVERIFY(app->ui().FieldHolders().isEmpty());
    for (const QPointer<QFrame>& panel : panels)
        QVERIFY(panel.isNull());
    QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    // The question screen is put away until the new file's profile is stored.
    QVERIFY(!app->ui().widget(QStringLiteral("pnlMain"))->isVisible());

    app->fillProfile(QStringLiteral("Второй"));
    app->ui().click(QStringLiteral("btnNextToMain"));

    // Question 1 is answered yes in the new file too: its own, empty view comes up.
    QCOMPARE(app->ui().FieldHolders().size(), 2);
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), QString());
    // The first file holds 2 for this skill; index 0 shows that the rating was read from the new
    // file and not carried over.
    QCOMPARE(app->ui().selectorOf(17)->currentIndex(), 0);
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("о втором ребёнке"));
    app->ui().click(QStringLiteral("btnNext"));
    QCOMPARE(storedComment(second, 12), QStringLiteral("о втором ребёнке"));
    // The first file is read again after the second was written, to catch a comment that went into
    // both.
    QCOMPARE(storedComment(first, 12), QStringLiteral("о первом ребёнке"));
    QVERIFY(app->platform.messages.isEmpty());
}

QTEST_MAIN(TestPersistence)
#include "tst_persistence.moc"
