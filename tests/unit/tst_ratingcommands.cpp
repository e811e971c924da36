// The commands over the ratings, below every widget: the rest of a field rated at once, undo
// and redo of rating changes, and the search for a skill across the questionnaire. What they
// store is read back from the file on disk.
#include "assessmentcontroller.h"
#include "assessormessages.h"
#include "questionnairefixture.h"
#include "ratinghistory.h"
#include "skillsearch.h"
#include "testdb.h"
#include "usererror.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Stands in for the dialogs. It keeps the texts it is told, so a test can check that a command
// reported through its result or an exception and opened no message.
class ToldMessages : public AssessorMessages
{
public:
    QStringList told;

    void ShowMessage(const QString& text, const QString&, Platform::Icon) override { told.append(text); }
    // Answers no, so whatever asks before going on does not go on.
    bool AskToProceed(const QString&, const QString&, const QString&) override { return false; }
};

// Three questions 1 → 2 → 3. Question 1: field 12 with skills 1 to 3 (skill 2 rated
// «Усвоено»), field 20 with skill 4. Question 2: field 30 with skills 5 and 6. Question 3,
// never answered yes: field 40 with skill 7. Every other skill was never rated.
FixtureQuestionnaire threeQuestions()
{
    const QString q1 = QStringLiteral("1");
    const QString q2 = QStringLiteral("2");
    const QString q3 = QStringLiteral("3");
    FixtureQuestionnaire q;
    // The last argument leads back: question 2 names 1 there and question 3 names 2. After
    // question 3 comes «C!», the end that findGoesAcrossQuestions reaches.
    q.question(q1, q2, q3, QStringLiteral("A_"))
        .question(q2, q3, q3, q1)
        .question(q3, QStringLiteral("C!"), QStringLiteral("C!"), q2);
    // The order of these calls gives the skills their row numbers 1 to 7, which the tests use
    // directly. Rows 3, 5 and 7 share the word «Машет» for the search across questions, and row 6
    // has the «ё».
    q.skill(q1, 12, 1, QStringLiteral("Тянется к игрушке"))
        .skill(q1, 12, 1, QStringLiteral("Смотрит на взрослого"))
        .skill(q1, 12, 2, QStringLiteral("Машет рукой"))
        .skill(q1, 20, 1, QStringLiteral("Улыбается знакомым"))
        .skill(q2, 30, 5, QStringLiteral("Машет рукой на прощание"))
        .skill(q2, 30, 5, QStringLiteral("Берёт ложку"))
        .skill(q3, 40, 5, QStringLiteral("Машет флажком"));
    // A null value means never rated, which is not the same as 0: a 0 is a rating that was set,
    // «Не используется».
    for (qint64 row = 1; row <= 7; ++row)
        q.storedValues.insert(row, row == 2 ? QVariant(2) : QVariant());
    q.answeredYes = {q1, q2};
    return q;
}

// The stored value of each of the seven skills: the rating, or -1 for none.
QVector<int> storedRatings(const QString& file)
{
    // Row n is at index n - 1, so at(4) is the rating of skill 5.
    QVector<int> values;
    for (int row = 1; row <= 7; ++row) {
        const QVariant value =
            TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {row});
        // The null check comes first because toInt() turns a null into 0, which would look like a
        // rating that was set.
        values.append(value.isNull() ? -1 : value.toInt());
    }
    return values;
}

// Makes the file refuse updates of one row until the trigger is dropped, while other rows can
// still be written.
void blockWritesOf(const QString& file, int row)
{
    // ABORT undoes the failing statement but not earlier ones of the same transaction, so taking
    // those back is left to the code under test. The row number is put into the text because a
    // trigger cannot hold bound parameters.
    TestDb::exec(file, QStringLiteral("CREATE TRIGGER Blocked BEFORE UPDATE ON User WHEN OLD.rowid = %1 "
                                      "BEGIN SELECT RAISE(ABORT, 'запись запрещена'); END")
                           .arg(row));
}

// A fresh folder, file and controller for each test that needs them. Members are destroyed in
// reverse order, so the controller goes before the messages it was given and before the folder is
// removed.
struct Folder
{
    QTemporaryDir dir;
    ToldMessages messages;
    std::unique_ptr<AssessmentController> controller;
    QString file;

    Folder()
    {
        // Written first, so that the paths handed to the controller name files that exist.
        threeQuestions().writeInto(dir.path());
        controller = std::make_unique<AssessmentController>(dir.filePath(QStringLiteral("Talvenor.db")),
                                                            dir.filePath(QStringLiteral("Template.dat")),
                                                            QStringLiteral("dd.MM.yyyy"), messages);
        file = dir.filePath(QStringLiteral("child.tlv"));
        controller->createFile(file);
        ProfileRecord profile;
        profile.assessorSurname = QStringLiteral("Иванова");
        profile.assessorName = QStringLiteral("Мария");
        profile.assessorPatronymic = QStringLiteral("Петровна");
        profile.assessmentDate = QDate(2024, 6, 20);
        profile.childSurname = QStringLiteral("Сидоров");
        profile.childName = QStringLiteral("Петя");
        profile.birthDate = QDate(2019, 4, 1);
        // The profile is filled in before the questionnaire starts; after that the controller
        // stands at question 1.
        controller->saveProfile(profile);
        controller->startQuestionnaire();
    }
    QString quid() const { return controller->question().QUID; }
    // Looks only through the view of the question on screen.
    bool unratedInView(int rowId) const
    {
        for (const ViewField& field : controller->ratingView())
            for (const ViewBlock& block : field.blocks)
                for (const ViewSkill& skill : block.skills)
                    if (skill.rowId == rowId)
                        return skill.unrated;
        // A skill that is not shown gives the same answer as a rated one, so a false result means
        // something only for a skill of the current question.
        return false;
    }
};

} // namespace

// The slots share no state, so their order does not matter. Most go through the controller; the
// last two use SkillSearch and RatingHistory directly.
class TestRatingCommands : public QObject
{
    Q_OBJECT

private slots:
    void restOfFieldLeavesRatedSkillsAlone();
    void restOfFieldIsOneTransaction();
    void undoAndRedoAcrossTheRestOfAField();
    void undoShowsTheQuestionOfItsStep();
    void undoThatCannotBeStoredKeepsItsStep();
    void historyEndsWithTheFile();
    void findGoesAcrossQuestions();
    void searchMatchesEveryWordInAnyOrder_data();
    void searchMatchesEveryWordInAnyOrder();
    void historyDropsWhatCanBeDoneAgainOnANewStep();
};

void TestRatingCommands::restOfFieldLeavesRatedSkillsAlone()
{
    Folder f;
    QCOMPARE(f.quid(), QStringLiteral("1"));
    // Compared as a difference, so the test does not depend on how many skills the fixture has
    // rated.
    const int ratedBefore = f.controller->ratedCount().rated;
    // Set up before the command, since a spy records only the signals sent after it is made.
    QSignalSpy shown(f.controller.get(), &AssessmentController::ratingShown);

    const AssessmentController::CommandResult result = f.controller->rateRestOfField(12);

    // Skills 1 and 3 were never rated; skill 2 keeps «Усвоено»; field 20 is another field.
    QCOMPARE(storedRatings(f.file), (QVector<int>{0, 2, 0, -1, -1, -1, -1}));
    QVERIFY2(result.message.contains(QStringLiteral("2 навыкам")), qPrintable(result.message));
    QCOMPARE(f.controller->ratedCount().rated, ratedBefore + 2);
    QVERIFY(!f.unratedInView(1) && !f.unratedInView(3));
    // The signal carries the row and its rating. Rows shown as 0 are gathered and only looked up,
    // so further signals for other rows do no harm.
    QList<int> shownRows;
    for (const QList<QVariant>& signal : shown)
        if (signal.at(1).toInt() == 0)
            shownRows << signal.at(0).toInt();
    QVERIFY2(shownRows.contains(1) && shownRows.contains(3), qPrintable(QString::number(shownRows.size())));

    // Again: nothing is left to rate, and no step is added to undo.
    const AssessmentController::CommandResult again = f.controller->rateRestOfField(12);
    QVERIFY2(again.message.contains(QStringLiteral("уже оценены")), qPrintable(again.message));
    // One undo takes back both skills and leaves nothing more to undo. Had the second command
    // added an empty step, this undo would have used that one up and rows 1 and 3 would still be
    // 0.
    f.controller->undo();
    QCOMPARE(storedRatings(f.file), (QVector<int>{-1, 2, -1, -1, -1, -1, -1}));
    QVERIFY(!f.controller->canUndo());

    // A field the view does not show is refused.
    QVERIFY_THROWS_EXCEPTION(UserError, f.controller->rateRestOfField(30));
    // Both the outcomes and the refusal came back to the caller; nothing went through a dialog.
    QVERIFY(f.messages.told.isEmpty());
}

void TestRatingCommands::restOfFieldIsOneTransaction()
{
    Folder f;
    // Skill 1 is written before skill 3 fails.
    blockWritesOf(f.file, 3);

    QVERIFY_THROWS_EXCEPTION(UserError, f.controller->rateRestOfField(12));

    // Skill 1 had already been set to 0 when skill 3 failed, so its -1 here shows the rollback.
    QCOMPARE(storedRatings(f.file), (QVector<int>{-1, 2, -1, -1, -1, -1, -1}));
    QVERIFY(f.unratedInView(1));
    // A command that failed leaves no step, or undo would offer to take back something the file
    // never kept.
    QVERIFY(!f.controller->canUndo());
}

void TestRatingCommands::undoAndRedoAcrossTheRestOfAField()
{
    Folder f;
    // Three steps for the history: row 4 from none to 2, row 2 from 2 to 0, then rows 1 and 3 from
    // none to 0. They are undone below in reverse order.
    f.controller->setRating(4, 2);
    f.controller->setRating(2, 0);
    f.controller->rateRestOfField(12);
    QCOMPARE(storedRatings(f.file), (QVector<int>{0, 0, 0, 2, -1, -1, -1}));

    // The bulk command is one step: both skills lose their rating again.
    AssessmentController::CommandResult result = f.controller->undo();
    // Row 2 stays 0, because it was rated when the bulk command ran and so is no part of that
    // step.
    QCOMPARE(storedRatings(f.file), (QVector<int>{-1, 0, -1, 2, -1, -1, -1}));
    QVERIFY2(result.message.startsWith(QStringLiteral("Отменено: «Не используется» для 2 навыков")),
             qPrintable(result.message));
    QVERIFY(f.unratedInView(1) && f.unratedInView(3));
    // A value that was stored comes back as it was.
    result = f.controller->undo();
    QCOMPARE(storedRatings(f.file), (QVector<int>{-1, 2, -1, 2, -1, -1, -1}));
    // The result names the skill that changed, so the caller can point to it.
    QCOMPARE(result.rowId, 2);
    QVERIFY2(result.message.contains(QStringLiteral("снова «Усвоено»")), qPrintable(result.message));
    f.controller->undo();
    QCOMPARE(storedRatings(f.file), (QVector<int>{-1, 2, -1, -1, -1, -1, -1}));
    QVERIFY(!f.controller->canUndo());
    // Undo with an empty history is no error: it answers with a message and changes nothing.
    QCOMPARE(f.controller->undo().message, QStringLiteral("Отменять нечего."));

    // Redo repeats the steps in the order they were first made, the bulk command last, and ends at
    // the same stored values as before the undos.
    f.controller->redo();
    f.controller->redo();
    result = f.controller->redo();
    QVERIFY2(result.message.startsWith(QStringLiteral("Повторено: ")), qPrintable(result.message));
    QCOMPARE(storedRatings(f.file), (QVector<int>{0, 0, 0, 2, -1, -1, -1}));
    QVERIFY(!f.controller->canRedo());
    // Rows 1 to 4 hold a value, and a 0 counts as rated; rows 5 to 7 have none.
    QCOMPARE(f.controller->ratedCount().rated, 4);
    QVERIFY(f.messages.told.isEmpty());
}

void TestRatingCommands::undoShowsTheQuestionOfItsStep()
{
    Folder f;
    f.controller->move(AssessmentController::Move::Next);
    QCOMPARE(f.quid(), QStringLiteral("2"));
    f.controller->setRating(5, 1);
    // Leaves the question where the rating was made, so that undo has to bring it back on screen
    // by itself.
    f.controller->move(AssessmentController::Move::Previous);
    QCOMPARE(f.quid(), QStringLiteral("1"));

    const AssessmentController::CommandResult result = f.controller->undo();

    QCOMPARE(f.quid(), QStringLiteral("2"));
    QVERIFY(f.controller->isAnsweredYes());
    QCOMPARE(result.rowId, 5);
    // The view has to belong to question 2 by now, otherwise skill 5 would not be found in it and
    // this would fail.
    QVERIFY(f.unratedInView(5));
    QCOMPARE(storedRatings(f.file).at(4), -1);
    // A question shown this way has both moves.
    QVERIFY(f.controller->buttons().previous && f.controller->buttons().next);
}

void TestRatingCommands::undoThatCannotBeStoredKeepsItsStep()
{
    Folder f;
    f.controller->setRating(1, 2);
    // Blocked only after the rating is stored, so it is the undo that fails and not setRating().
    blockWritesOf(f.file, 1);
    // Set up after setRating(), so the signals recorded below come from the failed undo.
    QSignalSpy shown(f.controller.get(), &AssessmentController::ratingShown);

    QVERIFY_THROWS_EXCEPTION(UserError, f.controller->undo());

    QCOMPARE(storedRatings(f.file).at(0), 2);
    // The step stays on the undo side and does not move over to redo, since the file still holds
    // the rating.
    QVERIFY(f.controller->canUndo());
    QVERIFY(!f.controller->canRedo());
    // The control shows again what the file holds.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.constLast(), (QList<QVariant>{1, 2}));
    // With the cause gone the same step can be undone, which shows that the failure left it
    // intact.
    TestDb::exec(f.file, QStringLiteral("DROP TRIGGER Blocked"));
    f.controller->undo();
    QCOMPARE(storedRatings(f.file).at(0), -1);
}

void TestRatingCommands::historyEndsWithTheFile()
{
    Folder f;
    f.controller->setRating(1, 1);
    QVERIFY(f.controller->canUndo());
    QSignalSpy changed(f.controller.get(), &AssessmentController::historyChanged);

    f.controller->closeFile();

    QVERIFY(!f.controller->canUndo());
    // The signal lets whatever shows undo and redo follow when the history is emptied without a
    // command.
    QVERIFY(!changed.isEmpty());
    QVERIFY(f.controller->openFile(f.file));
    f.controller->startQuestionnaire();
    QVERIFY(!f.controller->canUndo());
    QCOMPARE(f.controller->undo().message, QStringLiteral("Отменять нечего."));
    // Closing drops the steps but not what they stored: the rating of 1 is still in the file and
    // can no longer be undone.
    QCOMPARE(storedRatings(f.file).at(0), 1);
}

void TestRatingCommands::findGoesAcrossQuestions()
{
    Folder f;
    // Question 3 answered «Нет» (the end of the questionnaire), then back to question 1.
    f.controller->move(AssessmentController::Move::Next);
    f.controller->move(AssessmentController::Move::Next);
    QCOMPARE(f.quid(), QStringLiteral("3"));
    // Answering «Нет» gives question 3 an answer other than yes, which the third search below
    // depends on.
    f.controller->move(AssessmentController::Move::No);
    QVERIFY(f.controller->atEnd());
    // Two moves back are enough from the end: the first leads to question 2 and the second to
    // question 1.
    f.controller->move(AssessmentController::Move::Previous);
    f.controller->move(AssessmentController::Move::Previous);
    QCOMPARE(f.quid(), QStringLiteral("1"));
    const QString query = QStringLiteral("машет");
    AssessmentController::FoundSkill found = f.controller->findSkill(query);
    QVERIFY(found.found);
    QCOMPARE(found.rowId, 3);
    QVERIFY(found.answeredYes);
    // Counted over the whole questionnaire: rows 3, 5 and 7 match, and row 3 is the first of them.
    QCOMPARE(found.message, QStringLiteral("Вопрос 1: найдено 1 из 3."));

    // The same words again go on to the next question that has them.
    found = f.controller->findSkill(query);
    QCOMPARE(found.rowId, 5);
    QCOMPARE(f.quid(), QStringLiteral("2"));
    QVERIFY(found.answeredYes);

    // The question answered «Нет»: shown without its view, and the line says so.
    found = f.controller->findSkill(query);
    QCOMPARE(found.rowId, 7);
    QCOMPARE(f.quid(), QStringLiteral("3"));
    QVERIFY(!found.answeredYes);
    QVERIFY(!f.controller->isAnsweredYes());
    QVERIFY2(found.message.startsWith(QStringLiteral("Вопрос 3 (на него не ответили «Да»): найдено 3 из 3.")),
             qPrintable(found.message));

    // After the last one, round to the first.
    found = f.controller->findSkill(query);
    // Still the same words, so the search goes on from row 7, finds nothing after it and starts
    // over at row 3.
    QCOMPARE(found.rowId, 3);
    QCOMPARE(f.quid(), QStringLiteral("1"));

    // Other words start from the question on screen; «ё» is found by «е».
    found = f.controller->findSkill(QStringLiteral("берет"));
    // Only «Берёт ложку» matches, and the search moves from question 1 to question 2 to show it.
    QCOMPARE(found.rowId, 6);
    QCOMPARE(f.quid(), QStringLiteral("2"));

    // Nothing found: the question stays.
    found = f.controller->findSkill(QStringLiteral("рисует кружок"));
    QVERIFY(!found.found);
    QCOMPARE(found.message, QStringLiteral("Навык со словами «рисует кружок» не найден."));
    QCOMPARE(f.quid(), QStringLiteral("2"));
    // A query of blanks finds nothing, instead of matching each skill for want of a word to miss.
    QVERIFY(!f.controller->findSkill(QStringLiteral("  ")).found);
}

void TestRatingCommands::searchMatchesEveryWordInAnyOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("matches");
    // One text for the whole table, so the rows differ only in the query and its expected result.
    const QString skill = QStringLiteral("Берёт ложку со стола");
    QTest::newRow("part of a word") << skill << QStringLiteral("лож") << true;
    QTest::newRow("other case") << skill << QStringLiteral("ЛОЖКУ") << true;
    QTest::newRow("е for ё") << skill << QStringLiteral("берет") << true;
    QTest::newRow("ё typed") << skill << QStringLiteral("берёт") << true;
    // Two blanks between the words: the empty piece between them must not count as a word.
    QTest::newRow("words in any order") << skill << QStringLiteral("стола  берёт") << true;
    QTest::newRow("one word missing") << skill << QStringLiteral("берёт вилку") << false;
    QTest::newRow("only blanks") << skill << QStringLiteral(" \t ") << false;
}

void TestRatingCommands::searchMatchesEveryWordInAnyOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, query);
    QFETCH(bool, matches);
    QCOMPARE(SkillSearch::matches(text, query), matches);
    // The first entry matches none of the queries, so a hit must be the second.
    const SkillSearch search(
        {{QStringLiteral("1"), 1, QStringLiteral("Другой навык")}, {QStringLiteral("2"), 2, text}});
    // find() gives a position in the list and not a row number: the match has row 2 but position
    // 1, and -1 means no match.
    QCOMPARE(search.find(query, 0), matches ? 1 : -1);
}

void TestRatingCommands::historyDropsWhatCanBeDoneAgainOnANewStep()
{
    RatingHistory history;
    // A default HeldRating stands for a skill without a value; the second member of the next one
    // marks the 2 as really held.
    const HeldRating none;
    const HeldRating learnt{2, true};
    // A change that changes nothing is no step.
    history.record({QStringLiteral("1"), QStringLiteral("ничего"), {{1, learnt, learnt}}});
    QVERIFY(!history.canUndo());
    // Each change lists the row, the rating before and the rating after; the text is what the step
    // is called.
    history.record({QStringLiteral("1"), QStringLiteral("первая"), {{1, none, learnt}}});
    history.record({QStringLiteral("1"), QStringLiteral("вторая"), {{2, none, learnt}}});
    // toUndo() only looks at the step, while undone() moves it to the redo side.
    history.undone();
    QCOMPARE(history.toRedo().what, QStringLiteral("вторая"));
    // Recording «третья» while «вторая» waits to be redone drops «вторая», as it would otherwise
    // be redone over a state it was not made from.
    history.record({QStringLiteral("1"), QStringLiteral("третья"), {{3, none, learnt}}});
    QVERIFY(!history.canRedo());
    QCOMPARE(history.toUndo().what, QStringLiteral("третья"));
    history.undone();
    // The undo side went from «первая, вторая» to «первая», then «первая, третья», and now back to
    // «первая»; «вторая» is on neither side.
    QCOMPARE(history.toUndo().what, QStringLiteral("первая"));
}

// The controller works without widgets, so a core application is enough and the test runs without
// a display.
QTEST_GUILESS_MAIN(TestRatingCommands)
#include "tst_ratingcommands.moc"
