// Where the assessor stands: the question's place in the questionnaire and the count of rated
// skills on the question screen, each field panel's caption line and comment placeholder, a
// rating never set shown apart from «Не используется», and the end line once a move met the
// questionnaire's end.
#include "appfixture.h"
#include "questionscreen.h"
#include "ratingview.h"
#include "windowtestcase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QtTest>

namespace {

const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");
const QString Q3 = QStringLiteral("3");
const QString NotUsed = QStringLiteral("Не используется");

// The chain of three questions (skills 1 and 2 on question 1, 3 on question 2, 4 on question
// 3), in a template that holds no rating yet, as the shipped one does.
FixtureQuestionnaire unratedChain()
{
    FixtureQuestionnaire q = chainFixture();
    for (const FixtureSkill& skill : q.skills)
        q.storedValues.insert(skill.rowid, QVariant());
    return q;
}

QVariant storedValue(const QString& file, int rowId)
{
    return TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId});
}

void waitForGeometry()
{
    // The offscreen platform reports geometry changes through the event queue.
    QTest::qWait(50);
}

} // namespace

class TestOrientation : public WindowTestCase
{
    Q_OBJECT

private slots:
    void placeLineFollowsTheMoves_data();
    void placeLineFollowsTheMoves();
    void ratedCountFollowsTheRatings();
    void ratedCountLeavesOutQuestionsAnsweredNo_data();
    void ratedCountLeavesOutQuestionsAnsweredNo();
    void ratedCountOfAFileOfEarlierBuilds();
    void ratingNeverSetShowsApartUntilSet();
    void panelsNameTheirFieldAboveTheirBlocks();
    void endLineAtTheEndHiddenAfterPrevious();
    void previousFromTheEndEnablesNext();
    void linesFitWithoutOverlap_data();
    void linesFitWithoutOverlap();

private:
    void act(const QString& action);
    QString text(const char* label) const { return app->ui().label(QLatin1String(label))->text(); }
};

void TestOrientation::act(const QString& action)
{
    QVERIFY2(app->step(action, file), qPrintable(QStringLiteral("unknown action ") + action));
}

void TestOrientation::placeLineFollowsTheMoves_data()
{
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QString>("quid");
    QTest::addColumn<QString>("place");

    QTest::newRow("start") << QStringList{} << Q1 << "Вопрос 1 из 3";
    QTest::newRow("yes stays") << QStringList{"yes"} << Q1 << "Вопрос 1 из 3";
    QTest::newRow("next") << QStringList{"next"} << Q2 << "Вопрос 2 из 3";
    QTest::newRow("no skips a question") << QStringList{"no"} << Q3 << "Вопрос 3 из 3";
    QTest::newRow("previous") << QStringList{"no", "previous"} << Q2 << "Вопрос 2 из 3";
    QTest::newRow("back to the first") << QStringList{"next", "previous"} << Q1 << "Вопрос 1 из 3";
    QTest::newRow("end mark keeps the last") << QStringList{"no", "next"} << Q3 << "Вопрос 3 из 3";
    QTest::newRow("start again after a file command") << QStringList{"no", "reopen"} << Q1 << "Вопрос 1 из 3";
}

void TestOrientation::placeLineFollowsTheMoves()
{
    QFETCH(QStringList, actions);
    QFETCH(QString, quid);
    QFETCH(QString, place);

    start(chainFixture());
    for (const QString& action : actions)
        act(action);
    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(text("lblQUID"), quid);
    QCOMPARE(text("lblPlace"), place);
    QVERIFY(app->ui().label(QStringLiteral("lblPlace"))->isVisible());
}

void TestOrientation::ratedCountFollowsTheRatings()
{
    start(unratedChain());
    // Nothing asked yet.
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 0 из 0"));
    act(QStringLiteral("yes"));
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 0 из 2"));

    // «Не используется» chosen is a rating given.
    app->ui().pickRating(1, 0);
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 1 из 2"));
    app->ui().pickRating(2, 2);
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 2 из 2"));
    // A rating changed again is still one skill.
    app->ui().pickRating(1, 1);
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 2 из 2"));

    act(QStringLiteral("next"));
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 2 из 2"));
    act(QStringLiteral("yes"));
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 2 из 3"));
    app->ui().pickRating(3, 2);
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 3 из 3"));

    act(QStringLiteral("reopen"));
    QCOMPARE(text("lblQUID"), Q1);
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 3 из 3"));
    // The program started again reads the same from the file.
    app->restart();
    app->open(file);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 3 из 3"));
    QVERIFY(app->platform.messages.isEmpty());
}

void TestOrientation::ratedCountLeavesOutQuestionsAnsweredNo_data()
{
    QTest::addColumn<QStringList>("yes");
    QTest::addColumn<QVariantList>("values"); // of skills 1..4; invalid: never rated
    QTest::addColumn<QString>("line");

    const QVariant none;
    // Every asked skill rated, «Не используется» among them: all of them, whatever question 2
    // (answered no) lists.
    QTest::newRow("all asked rated") << QStringList{Q1, Q3} << QVariantList{0, 2, none, 0}
                                     << "Оценено навыков: 3 из 3";
    QTest::newRow("one asked unrated")
        << QStringList{Q1, Q3} << QVariantList{0, none, none, 1} << "Оценено навыков: 2 из 3";
    // A rating left on a question answered no is not an asked skill.
    QTest::newRow("rating on a no question")
        << QStringList{Q1} << QVariantList{0, 0, 2, none} << "Оценено навыков: 2 из 2";
    QTest::newRow("nothing asked") << QStringList{} << QVariantList{none, none, 0, none}
                                   << "Оценено навыков: 0 из 0";
}

void TestOrientation::ratedCountLeavesOutQuestionsAnsweredNo()
{
    QFETCH(QStringList, yes);
    QFETCH(QVariantList, values);
    QFETCH(QString, line);

    FixtureQuestionnaire q = unratedChain();
    for (int row = 1; row <= values.size(); ++row)
        q.storedValues.insert(row, values.at(row - 1));
    for (const QString& quid : std::as_const(yes))
        q.answeredYes.insert(quid);
    start(q);
    QCOMPARE(text("lblRated"), line);
    act(QStringLiteral("next"));
    QCOMPARE(text("lblRated"), line);
}

void TestOrientation::ratedCountOfAFileOfEarlierBuilds()
{
    // Earlier templates held 0 in every row: a 0 stored once cannot be told from one chosen.
    start(chainFixture());
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 0 из 0"));
    act(QStringLiteral("yes"));
    QCOMPARE(text("lblRated"), QStringLiteral("Оценено навыков: 2 из 2"));
    QCOMPARE(app->ui().selectorOf(1)->currentText(), NotUsed);
    QCOMPARE(app->ui().selectorOf(1)->currentIndex(), 0);
}

void TestOrientation::ratingNeverSetShowsApartUntilSet()
{
    FixtureQuestionnaire q = unratedChain();
    q.storedValues.insert(2, 0);
    start(q);
    act(QStringLiteral("yes"));

    QComboBox* unrated = app->ui().selectorOf(1);
    QComboBox* notUsed = app->ui().selectorOf(2);
    QCOMPARE(unrated->currentIndex(), -1);
    QCOMPARE(unrated->placeholderText(), QStringLiteral("не оценено"));
    QCOMPARE(notUsed->currentIndex(), 0);
    QCOMPARE(notUsed->currentText(), NotUsed);
    // The two look different on screen.
    QApplication::processEvents();
    QVERIFY(unrated->grab().toImage() != notUsed->grab().toImage());
    // Shown, nothing stored.
    QVERIFY(storedValue(file, 1).isNull());

    app->ui().pickRating(unrated, 0);
    QCOMPARE(unrated->currentText(), NotUsed);
    QCOMPARE(storedValue(file, 1), QVariant(0));
    QVERIFY(!storedValue(file, 1).isNull());

    // Coming back shows the rating set, no longer the unrated state.
    act(QStringLiteral("next"));
    act(QStringLiteral("previous"));
    QCOMPARE(app->ui().selectorOf(1)->currentIndex(), 0);
    QCOMPARE(app->ui().selectorOf(1)->currentText(), NotUsed);
    QCOMPARE(app->ui().selectorOf(2)->currentIndex(), 0);
    QVERIFY(app->platform.messages.isEmpty());
}

void TestOrientation::panelsNameTheirFieldAboveTheirBlocks()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(Q1, 1, 1).skill(Q1, 8, 2).skill(Q1, 8, 3).skill(Q1, 67, 9);
    start(q);
    act(QStringLiteral("yes"));

    const QMap<int, QString> captions = {
        {1, QStringLiteral("A1 Выражение дискомфорта")},
        {8, QStringLiteral("C1 Отказывается, отклоняет")},
        // The longest caption of all.
        {67, QStringLiteral("C14 Отвечает на закрытые вопросы (с вариантами «да» или «нет»)")}};
    const QMap<int, QString> placeholders = {{1, QStringLiteral("Комментарий к полю A1")},
                                             {8, QStringLiteral("Комментарий к полю C1")},
                                             {67, QStringLiteral("Комментарий к полю C14")}};
    const QVector<TFieldHolder> holders = app->ui().FieldHolders();
    QCOMPARE(holders.size(), 3);
    for (const TFieldHolder& holder : holders) {
        const QLabel* caption =
            holder.Panel->findChild<QLabel*>(QStringLiteral("lblField%1").arg(holder.Num));
        QVERIFY2(caption, qPrintable(QString::number(holder.Num)));
        QCOMPARE(caption->text(), captions.value(holder.Num));
        QVERIFY(caption->isVisibleTo(holder.Panel));
        // Whole at the design size, inside its panel, above every other control of it.
        QVERIFY2(caption->fontMetrics().horizontalAdvance(caption->text()) <= caption->width(),
                 qPrintable(caption->text()));
        QVERIFY(holder.Panel->rect().contains(caption->geometry()));
        for (const QWidget* child :
             holder.Panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child == caption)
                continue;
            QVERIFY2(child->geometry().top() > caption->geometry().bottom(), qPrintable(child->objectName()));
        }
        QCOMPARE(holder.memComment->placeholderText(), placeholders.value(holder.Num));
        // A screen reader still hears the field's name on the box.
        QCOMPARE(holder.memComment->accessibleName(), captions.value(holder.Num));
    }
}

void TestOrientation::endLineAtTheEndHiddenAfterPrevious()
{
    start(chainFixture());
    const WindowDriver ui = app->ui();
    QLabel* end = ui.label(QStringLiteral("lblEnd"));
    QScrollArea* view = ui.scrollArea(QStringLiteral("scrBox"));
    const QRect viewBefore = view->geometry();
    QVERIFY(!end->isVisible());

    // The last question is not yet the end: its next move is.
    act(QStringLiteral("no"));
    QCOMPARE(text("lblQUID"), Q3);
    QVERIFY(!end->isVisible());
    act(QStringLiteral("next"));
    QVERIFY(end->isVisible());
    QVERIFY(end->text().startsWith(QStringLiteral("Вопросник пройден.")));
    QVERIFY(end->text().contains(QStringLiteral("«Отчет»")));
    // In the window, not in a box; the view makes room for it.
    QVERIFY(app->platform.messages.isEmpty());
    QVERIFY(!end->geometry().intersects(view->geometry()));
    QVERIFY(end->geometry().top() > ui.button(QStringLiteral("btnNo"))->geometry().bottom());
    QCOMPARE(view->geometry().bottom(), viewBefore.bottom());

    // A yes answer on the last question keeps it.
    act(QStringLiteral("yes"));
    QVERIFY(end->isVisible());
    QVERIFY(ui.FieldHolders().size() == 1);

    act(QStringLiteral("previous"));
    QVERIFY(!end->isVisible());
    QCOMPARE(view->geometry(), viewBefore);

    // The no answer meets the end mark too.
    act(QStringLiteral("next"));
    act(QStringLiteral("no"));
    QVERIFY(end->isVisible());
    // A file command starts the questionnaire again.
    act(QStringLiteral("reopen"));
    QVERIFY(!end->isVisible());
}

void TestOrientation::previousFromTheEndEnablesNext()
{
    start(chainFixture());
    const WindowDriver ui = app->ui();
    act(QStringLiteral("no"));
    act(QStringLiteral("next"));
    QVERIFY(!ui.button(QStringLiteral("btnNext"))->isEnabled());

    act(QStringLiteral("previous"));
    QCOMPARE(text("lblQUID"), Q2);
    QVERIFY(ui.button(QStringLiteral("btnNext"))->isEnabled());
    // «Следующий» leads on one question, where «Нет» would have skipped none here but may elsewhere.
    act(QStringLiteral("next"));
    QCOMPARE(text("lblQUID"), Q3);
    QCOMPARE(text("lblPlace"), QStringLiteral("Вопрос 3 из 3"));
}

void TestOrientation::linesFitWithoutOverlap_data()
{
    QTest::addColumn<QSize>("grow");
    QTest::addColumn<bool>("atEnd");

    QTest::newRow("design size") << QSize() << false;
    QTest::newRow("design size at the end") << QSize() << true;
    // The offscreen screen is 800 pixels square.
    QTest::newRow("enlarged") << QSize(10, 250) << false;
    QTest::newRow("enlarged at the end") << QSize(10, 250) << true;
    QTest::newRow("smallest") << QSize(-1, -1) << false;
    QTest::newRow("smallest at the end") << QSize(-1, -1) << true;
}

void TestOrientation::linesFitWithoutOverlap()
{
    QFETCH(QSize, grow);
    QFETCH(bool, atEnd);

    start(unratedChain());
    TfrmMain& form = *app->form;
    const WindowDriver ui = app->ui();
    if (atEnd) {
        act(QStringLiteral("no"));
        act(QStringLiteral("next"));
    }
    act(QStringLiteral("yes"));
    if (grow == QSize(-1, -1))
        form.resize(form.minimumSize());
    else if (grow.isValid())
        form.resize(form.size() + grow);
    waitForGeometry();
    const QWidget* screen = ui.widget(QStringLiteral("pnlMain"));
    if (grow == QSize(-1, -1))
        QCOMPARE(screen->size(), QuestionScreen::SmallestSize);
    else if (!grow.isValid())
        QCOMPARE(screen->size(), QuestionScreen::DesignSize);

    QList<const QWidget*> controls;
    for (const char* name : {"lblQUID", "lblStatement", "lblQuestion", "btnYes", "btnNo", "lblPlace",
                             "lblRated", "scrBox", "btnPrevious", "btnNext", "btnReport"})
        controls.append(ui.widget(QLatin1String(name)));
    if (atEnd)
        controls.append(ui.label(QStringLiteral("lblEnd")));
    for (const QWidget* control : controls) {
        QVERIFY2(control->isVisible(), control->objectName().toUtf8());
        QVERIFY2(screen->rect().contains(control->geometry()), control->objectName().toUtf8());
    }
    // The question's texts lie above the answer row, so only the rows below them are compared.
    for (int i = 3; i < controls.size(); ++i)
        for (int j = i + 1; j < controls.size(); ++j)
            QVERIFY2(!controls.at(i)->geometry().intersects(controls.at(j)->geometry()),
                     qPrintable(controls.at(i)->objectName() + QStringLiteral(" and ") +
                                controls.at(j)->objectName()));
    QVERIFY(ui.label(QStringLiteral("lblQuestion"))->geometry().bottom() <
            ui.button(QStringLiteral("btnYes"))->y());

    // Each line shows its whole text.
    for (const char* name : {"lblPlace", "lblRated"}) {
        const QLabel* label = ui.label(QLatin1String(name));
        QVERIFY2(!label->text().isEmpty(), name);
        QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(), name);
    }
    if (atEnd) {
        const QLabel* end = ui.label(QStringLiteral("lblEnd"));
        QVERIFY(end->heightForWidth(end->width()) <= end->height());
    }
}

QTEST_MAIN(TestOrientation)
#include "tst_orientation.moc"
