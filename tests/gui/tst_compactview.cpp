// The compact list of skills: chosen in «Вид» and remembered, a screenful of rows at the window's
// default size, what each row shows, the field caption that stays in view, and that a switch
// between the two views keeps the ratings, the typed comments and the place. The keys, the screen
// reader's names and the whole questionnaire by one key per skill are tested with the design's
// view in tst_keyboard and tst_accessible.
#include "commentautosave.h"
#include "compactview.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

namespace {

const QString Q1 = QStringLiteral("1");

// Question 1 lists 14 skills of field 1 in two categories, 10 of field 2 and 6 of field 3;
// question 2 one of field 4. Every skill never rated, question 1 answered yes.
FixtureQuestionnaire longQuestion()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("A_"));
    q.question(QStringLiteral("2"), QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    for (int i = 1; i <= 30; ++i) {
        const int field = i <= 14 ? 1 : i <= 24 ? 2 : 3;
        q.skill(Q1, field, i <= 10 ? 1 : 2, QStringLiteral("Навык %1: тянется к предмету").arg(i));
        q.storedValues.insert(i, QVariant());
    }
    q.skill(QStringLiteral("2"), 4, 5);
    q.answeredYes.insert(Q1);
    return q;
}

CompactView* compactView(const AppFixture& app)
{
    return app.ui().find<CompactView>(QStringLiteral("scrCompact"));
}

CompactSkillRow* rowOf(const AppFixture& app, int rowId)
{
    return app.ui().find<CompactSkillRow>(QStringLiteral("rowSkill%1").arg(rowId));
}

// A widget's place in the view's sight.
QRect inSight(const QScrollArea* view, const QWidget* widget)
{
    return {widget->mapTo(view->viewport(), QPoint(0, 0)), widget->size()};
}

// The skill rows the view shows whole, below the caption that covers its top.
int wholeRowsInSight(const AppFixture& app)
{
    CompactView* view = compactView(app);
    const QRect sight = view->viewport()->rect().adjusted(0, CompactGeometry::CaptionHeight, 0, 0);
    int rows = 0;
    for (const CompactSkillRow* row : view->RowsInOrder())
        if (sight.contains(inSight(view, row)))
            ++rows;
    return rows;
}

QString storedComment(const QString& file, int field)
{
    return TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString();
}

QVariant storedValue(const QString& file, int rowId)
{
    return TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {rowId});
}

void activate(TfrmMain& form)
{
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

} // namespace

class TestCompactView : public WindowTestCase
{
    Q_OBJECT

private slots:
    void menuItemSwitchesAndIsRemembered();
    void shortcutBelongsToNoOtherCommand();
    void twelveRowsAtTheDefaultSizeMoreEnlarged();
    void rowsShowTheQuestion();
    void longTextWrapsItsRow();
    void switchKeepsRatingsDraftsAndPlace_data();
    void switchKeepsRatingsDraftsAndPlace();
    void captionStaysInViewWhileItsRowsScroll();
    void clickStoresAndTheWheelOnlyScrolls();
    void refusedRatingShowsWhatTheFileHolds();
    void skillWithoutRatingRowCannotBeRated();
    void fieldListedTwiceSharesItsComment();
};

// «Вид» → «Компактный список» is a checked item; the view chosen is the one the next run starts
// with, and the design's view stays the default.
void TestCompactView::menuItemSwitchesAndIsRemembered()
{
    start(longQuestion());
    QAction* item = app->ui().action(QStringLiteral("mnuViewCompact"));
    QVERIFY(item->isCheckable());
    QVERIFY(!item->isChecked());
    QVERIFY(app->ui().widget(QStringLiteral("scrBox"))->isVisible());
    QVERIFY(!compactView(*app)->isVisible());
    QCOMPARE(app->ui().selectors().size(), 30);

    item->trigger();

    QVERIFY(item->isChecked());
    QVERIFY(compactView(*app)->isVisible());
    QVERIFY(!app->ui().widget(QStringLiteral("scrBox"))->isVisible());
    // The design's view holds no control any more, the compact one every skill.
    QCOMPARE(app->ui().selectors().size(), 0);
    QCOMPARE(compactView(*app)->RowsInOrder().size(), 30);

    app->restart();
    QVERIFY(app->ui().action(QStringLiteral("mnuViewCompact"))->isChecked());
    app->open(file);
    app->ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(compactView(*app)->isVisible());
    QCOMPARE(compactView(*app)->RowsInOrder().size(), 30);

    app->ui().useCompactView(false);
    app->restart();
    QVERIFY(!app->ui().action(QStringLiteral("mnuViewCompact"))->isChecked());
    QVERIFY(app->platform.messages.isEmpty());
}

// The item's key is no other command's, in any menu.
void TestCompactView::shortcutBelongsToNoOtherCommand()
{
    app->show();
    const QKeySequence key = app->ui().action(QStringLiteral("mnuViewCompact"))->shortcut();
    QVERIFY(!key.isEmpty());
    QStringList holders;
    for (const QAction* action : app->form->findChildren<QAction*>())
        if (action->shortcuts().contains(key))
            holders.append(action->objectName());
    QCOMPARE(holders, QStringList{QStringLiteral("mnuViewCompact")});
}

// At the window's size as it first shows, the list shows at least 12 whole rows under the
// field's caption; an enlarged window shows more.
void TestCompactView::twelveRowsAtTheDefaultSizeMoreEnlarged()
{
    start(longQuestion());
    app->ui().useCompactView(true);
    CompactView* view = compactView(*app);
    QCOMPARE(view->size(), app->ui().widget(QStringLiteral("scrBox"))->size());
    QCOMPARE(view->size(), QSize(753, 309));
    const int atDefault = wholeRowsInSight(*app);
    QVERIFY2(atDefault >= 12, qPrintable(QString::number(atDefault)));
    // Each row about one line of text high.
    const int line = std::max(view->fontMetrics().height(), CompactGeometry::SegmentHeight);
    for (const CompactSkillRow* row : view->RowsInOrder())
        QVERIFY2(row->height() <= line + 2 * CompactGeometry::RowPadding, qPrintable(row->objectName()));

    // The offscreen screen is 800 pixels high: 250 more.
    app->form->resize(app->form->width() + 10, app->form->height() + 250);
    QTest::qWait(50);
    QCOMPARE(view->height(), 309 + 250);
    // The 250 pixels hold the first field's comment box and the next field's caption and
    // heading too.
    const int enlarged = wholeRowsInSight(*app);
    QVERIFY2(enlarged >= atDefault + 6, qPrintable(QStringLiteral("%1 %2").arg(atDefault).arg(enlarged)));
}

// Each field: its caption named as the report prints it, a heading with the pictogram and name
// of each category, a row per skill with its text and rating (one never rated shown so), and a
// comment box of a few lines with the stored comment; in the order of the design's view.
void TestCompactView::rowsShowTheQuestion()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(Q1, 1, 1, QStringLiteral("Напрягается всем телом"))
        .skill(Q1, 1, 3, QStringLiteral("Хмурится"))
        .skill(Q1, 4, 9, QStringLiteral("Говорит «нет»"));
    q.storedValues = {{1, 2}, {2, QVariant()}, {3, 0}};
    q.storedComments = {{4, QStringLiteral("Протест словом")}};
    q.answeredYes.insert(Q1);
    start(q);
    app->ui().useCompactView(true);
    CompactView* view = compactView(*app);

    QStringList shown;
    QList<QWidget*> items = view->widget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::stable_sort(items.begin(), items.end(),
                     [](const QWidget* a, const QWidget* b) { return a->y() < b->y(); });
    for (const QWidget* item : items) {
        if (auto* caption = qobject_cast<const CompactCaption*>(item))
            shown.append(QStringLiteral("caption ") + caption->text());
        else if (auto* heading = qobject_cast<const CompactHeading*>(item))
            shown.append(QStringLiteral("heading %1 %2").arg(heading->category()).arg(heading->text()));
        else if (auto* row = qobject_cast<const CompactSkillRow*>(item))
            shown.append(QStringLiteral("row %1 %2").arg(row->text()).arg(row->rating()));
        else if (auto* box = qobject_cast<const QPlainTextEdit*>(item))
            shown.append(QStringLiteral("comment ") + box->toPlainText());
    }
    QCOMPARE(shown,
             (QStringList{
                 QStringLiteral("caption A1 Выражение дискомфорта"), QStringLiteral("heading 1 Телодвижения"),
                 QStringLiteral("row Напрягается всем телом 2"), QStringLiteral("heading 3 Выражения лица"),
                 QStringLiteral("row Хмурится -1"), QStringLiteral("comment "),
                 QStringLiteral("caption B1 Протестует"), QStringLiteral("heading 9 Язык"),
                 QStringLiteral("row Говорит «нет» 0"), QStringLiteral("comment Протест словом")}));
    // Every heading has its pictogram.
    for (int category : {1, 3, 9})
        QVERIFY(!QPixmap(QStringLiteral(":/SKILLCAT%1").arg(category - 1)).isNull());
    // A box of a few lines, as wide as the skill texts.
    auto* box = app->ui().plainText(QStringLiteral("memComment4"));
    const int lines = box->height() / box->fontMetrics().lineSpacing();
    QVERIFY2(lines >= 3 && lines <= 5, qPrintable(QString::number(lines)));
    // The segments show the keys, in the row's sight.
    const CompactSkillRow* row = rowOf(*app, 1);
    for (int i = 0; i < 3; ++i)
        QVERIFY(row->rect().contains(row->segmentRect(i)));
    QVERIFY(row->segmentRect(0).right() < row->segmentRect(1).left());
    // Never rated and «Не используется» look different.
    const QImage unrated = rowOf(*app, 2)->grab().toImage();
    rowOf(*app, 2)->showRating(0);
    QVERIFY(rowOf(*app, 2)->grab().toImage() != unrated);
    QVERIFY(app->platform.messages.isEmpty());
}

// A skill text longer than the room beside the ratings wraps: its row grows by the lines it
// needs and the whole text shows; a short row stays one line high.
void TestCompactView::longTextWrapsItsRow()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    const QString longText = QStringLiteral("Показывает взрослому предмет, который хочет получить, и "
                                            "смотрит попеременно то на предмет, то на взрослого, пока "
                                            "тот не ответит");
    q.skill(Q1, 1, 1, QStringLiteral("Плачет")).skill(Q1, 1, 1, longText);
    q.answeredYes.insert(Q1);
    start(q);
    app->ui().useCompactView(true);
    const CompactSkillRow* shortRow = rowOf(*app, 1);
    const CompactSkillRow* longRow = rowOf(*app, 2);
    QVERIFY2(longRow->height() > shortRow->height(),
             qPrintable(QStringLiteral("%1 %2").arg(longRow->height()).arg(shortRow->height())));
    // The rows follow each other without overlap.
    QCOMPARE(longRow->y(), shortRow->geometry().bottom() + 1);
    const int narrowHeight = longRow->height();

    // A wider window: fewer lines.
    app->form->resize(app->form->width() + 10, app->form->height());
    QTest::qWait(50);
    QVERIFY(longRow->height() <= narrowHeight);
    // A narrower window: more lines, still the whole text.
    app->form->resize(QSize(560, app->form->height()));
    QTest::qWait(50);
    QVERIFY2(longRow->height() > narrowHeight, qPrintable(QString::number(longRow->height())));
    QVERIFY(longRow->segmentRect(2).right() < longRow->width());
    QVERIFY(compactView(*app)->widget()->width() <= compactView(*app)->viewport()->width());
}

void TestCompactView::switchKeepsRatingsDraftsAndPlace_data()
{
    QTest::addColumn<bool>("toCompact");
    QTest::addColumn<QString>("focus");
    QTest::newRow("to compact, on a skill") << true << "skill";
    QTest::newRow("to compact, in a comment box") << true << "comment";
    QTest::newRow("to compact, on a button") << true << "button";
    QTest::newRow("to design, on a skill") << false << "skill";
    QTest::newRow("to design, in a comment box") << false << "comment";
    QTest::newRow("to design, on a button") << false << "button";
}

// Whatever the view, the ratings given and the text typed (a draft, not stored yet) show again
// in the other one, and the assessor stays where they were: on the same skill or in the same
// comment box, or with the same skill at the top of the view. Nothing is written by the switch.
void TestCompactView::switchKeepsRatingsDraftsAndPlace()
{
    QFETCH(bool, toCompact);
    QFETCH(QString, focus);
    start(longQuestion());
    app->ui().autosave()->setDelays(600000, 600000);
    app->ui().useCompactView(!toCompact);
    activate(*app->form);
    app->ui().rate(3, 2);
    app->ui().rate(17, 1);
    auto* box = app->ui().plainText(QStringLiteral("memComment2"));
    app->ui().type(box, QStringLiteral("смотрит в глаза"));
    FixtureDb::recordWrites(file);

    QWidget* before = nullptr;
    if (focus == QLatin1String("skill")) {
        before = app->ui().ratingControlOf(17);
        before->setFocus();
    } else if (focus == QLatin1String("comment")) {
        before = app->ui().plainText(QStringLiteral("memComment2"));
        before->setFocus();
    } else {
        // The view scrolled to skill 8 by the scroll bar; the focus on «Следующий».
        auto* view =
            app->ui().scrollArea(toCompact ? QStringLiteral("scrBox") : QStringLiteral("scrCompact"));
        QWidget* top = app->ui().ratingControlOf(8);
        const int covered = toCompact ? 8 : CompactGeometry::CaptionHeight + CompactGeometry::RowPadding;
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + inSight(view, top).y() -
                                            covered);
        before = app->ui().button(QStringLiteral("btnNext"));
        before->setFocus();
    }
    QTRY_COMPARE(QApplication::focusWidget(), before);

    app->ui().useCompactView(toCompact);

    QCOMPARE(app->ui().ratingControlOf(1)->inherits("CompactSkillRow"), toCompact);
    QCOMPARE(app->ui().shownRating(3), 2);
    QCOMPARE(app->ui().shownRating(17), 1);
    QCOMPARE(app->ui().shownRating(4), -1);
    QCOMPARE(app->ui().plainText(QStringLiteral("memComment2"))->toPlainText(),
             QStringLiteral("смотрит в глаза"));
    auto* view = app->ui().scrollArea(toCompact ? QStringLiteral("scrCompact") : QStringLiteral("scrBox"));
    QWidget* now = QApplication::focusWidget();
    if (focus == QLatin1String("skill")) {
        QCOMPARE(now, app->ui().ratingControlOf(17));
    } else if (focus == QLatin1String("comment")) {
        QCOMPARE(now, app->ui().plainText(QStringLiteral("memComment2")));
    } else {
        QCOMPARE(now, before);
        // Skill 8 at the top, below what covers it.
        const int covered = toCompact ? CompactGeometry::CaptionHeight + CompactGeometry::RowPadding : 8;
        QCOMPARE(inSight(view, app->ui().ratingControlOf(8)).y(), covered);
    }
    if (now != before)
        QVERIFY(view->viewport()->rect().contains(inSight(view, now)));
    QCOMPARE(FixtureDb::writes(file), QStringList());
    QCOMPARE(storedComment(file, 2), QString());

    // What the other view shows is stored as before: a rating at once, the comment by command.
    app->ui().rate(4, 0);
    QCOMPARE(storedValue(file, 4).toInt(), 0);
    app->ui().choose(QStringLiteral("mnuFileSave"));
    QCOMPARE(storedComment(file, 2), QStringLiteral("смотрит в глаза"));
    QVERIFY(app->platform.messages.isEmpty());
}

// The caption of a field stays at the top of the view while its rows scroll under it, until the
// field's end pushes it up; the next field's caption takes its place.
void TestCompactView::captionStaysInViewWhileItsRowsScroll()
{
    start(longQuestion());
    app->ui().useCompactView(true);
    CompactView* view = compactView(*app);
    QWidget* first = app->ui().widget(QStringLiteral("capField1"));
    QWidget* second = app->ui().widget(QStringLiteral("capField2"));
    QScrollBar* bar = view->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QCOMPARE(inSight(view, first).y(), 0);

    // Row 12 at the top.
    bar->setValue(rowOf(*app, 12)->y());
    QCOMPARE(inSight(view, first).y(), 0);
    QVERIFY(inSight(view, second).y() > 0);
    // Nothing covers the caption.
    QCOMPARE(view->viewport()->childAt(QPoint(view->viewport()->width() / 2, 2)), first);

    // The end of the field's comment box at the top: the caption goes up with it.
    QWidget* lastBox = app->ui().widget(QStringLiteral("memComment1"));
    bar->setValue(lastBox->geometry().bottom() - 5);
    QVERIFY2(inSight(view, first).y() < 0 && inSight(view, first).bottom() >= 0,
             qPrintable(QString::number(inSight(view, first).y())));

    // Row 20 of the second field at the top: its caption, and the first one gone above.
    bar->setValue(rowOf(*app, 20)->y());
    QCOMPARE(bar->value(), rowOf(*app, 20)->y());
    QCOMPARE(inSight(view, second).y(), 0);
    QVERIFY(inSight(view, first).bottom() < 0);
    QCOMPARE(view->viewport()->childAt(QPoint(view->viewport()->width() / 2, 2)), second);
}

// A click on a segment stores that rating at once; the wheel over a row scrolls the list and
// changes no rating.
void TestCompactView::clickStoresAndTheWheelOnlyScrolls()
{
    start(longQuestion());
    app->ui().useCompactView(true);
    activate(*app->form);
    CompactSkillRow* row = rowOf(*app, 2);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->segmentRect(2).center());
    QCOMPARE(row->rating(), 2);
    QCOMPARE(storedValue(file, 2).toInt(), 2);
    QCOMPARE(QApplication::focusWidget(), row);
    // A click on the text only takes the focus.
    QTest::mouseClick(rowOf(*app, 5), Qt::LeftButton, Qt::NoModifier,
                      QPoint(30, rowOf(*app, 5)->height() / 2));
    QCOMPARE(rowOf(*app, 5)->rating(), -1);
    QVERIFY(storedValue(file, 5).isNull());

    QScrollBar* bar = compactView(*app)->verticalScrollBar();
    const int before = bar->value();
    const QPoint at = row->segmentRect(1).center();
    QWheelEvent wheel(at, row->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(row, &wheel);
    QVERIFY2(bar->value() > before, qPrintable(QString::number(bar->value())));
    QCOMPARE(row->rating(), 2);
    QCOMPARE(storedValue(file, 2).toInt(), 2);
}

// A rating the file does not take is told, and the row shows what the file holds.
void TestCompactView::refusedRatingShowsWhatTheFileHolds()
{
    FixtureQuestionnaire q = longQuestion();
    q.storedValues.insert(1, 1);
    start(q);
    app->ui().useCompactView(true);
    TestDb::exec(file, QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON User "
                                      "BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
    CompactSkillRow* row = rowOf(*app, 1);
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->segmentRect(2).center());

    QCOMPARE(app->platform.messages.size(), 1);
    app->platform.clearMessages();
    QCOMPARE(row->rating(), 1);
    QCOMPARE(storedValue(file, 1).toInt(), 1);
}

// A skill the file has no rating row for shows, but takes neither the focus nor a rating.
void TestCompactView::skillWithoutRatingRowCannotBeRated()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(Q1, 1, 1).skill(Q1, 1, 1).skill(Q1, 1, 1);
    q.withoutUser.insert(2);
    start(q);
    app->ui().useCompactView(true);
    q.writeLaterValues(file);
    activate(*app->form);
    app->ui().click(QStringLiteral("btnYes"));

    CompactSkillRow* row = rowOf(*app, 2);
    QVERIFY(!row->canRate());
    QVERIFY(!row->isEnabled());
    QCOMPARE(compactView(*app)->RowsInOrder(), (QVector<CompactSkillRow*>{rowOf(*app, 1), rowOf(*app, 3)}));
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->segmentRect(1).center());
    QCOMPARE(row->rating(), -1);
    // The digit on the skill before it goes on past it.
    rowOf(*app, 1)->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), rowOf(*app, 1));
    QTest::keyClick(rowOf(*app, 1), Qt::Key_2);
    QCOMPARE(QApplication::focusWidget(), rowOf(*app, 3));
    QCOMPARE(storedValue(file, 1).toInt(), 1);
    QVERIFY(app->platform.messages.isEmpty());
}

// A question that lists a field twice shows its comment in both places, and typing in one shows
// in the other.
void TestCompactView::fieldListedTwiceSharesItsComment()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(Q1, 1, 1).skill(Q1, 2, 1).skill(Q1, 1, 2);
    q.storedComments = {{1, QStringLiteral("было")}};
    q.answeredYes.insert(Q1);
    start(q);
    app->ui().useCompactView(true);
    const QList<QPlainTextEdit*> boxes =
        app->form->findChildren<QPlainTextEdit*>(QStringLiteral("memComment1"));
    QCOMPARE(boxes.size(), 2);
    for (QPlainTextEdit* box : boxes)
        QCOMPARE(box->toPlainText(), QStringLiteral("было"));
    app->ui().type(boxes.first(), QStringLiteral("стало"));
    QCOMPARE(boxes.last()->toPlainText(), QStringLiteral("стало"));
    app->ui().choose(QStringLiteral("mnuFileSave"));
    QCOMPARE(storedComment(file, 1), QStringLiteral("стало"));
}

QTEST_MAIN(TestCompactView)
#include "tst_compactview.moc"
