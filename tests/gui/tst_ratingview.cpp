// The rating view built by a yes answer: its panels, blocks, selectors and comment boxes,
// where they sit, what they show from the assessment file, and that building it writes
// nothing but the yes state.
#include "appfixture.h"
#include "questionscreen.h"
#include "ratingview.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QComboBox>
#include <QFile>
#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QtTest>

namespace {

// Question numbers are text, in the fixture calls as well as in the QUID column. start() expects
// Q1 on the screen, so a test's main question has to be Q1.
const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");

// The position in this list is the number stored in User.Value: 0, 1 and 2 from left to right.
// Reordering the items would break the expectations that index this list by the stored value.
const QStringList RatingItems = {QStringLiteral("Не используется"), QStringLiteral("На стадии становления"),
                                 QStringLiteral("Усвоено")};

// Listed in category order starting from category 1, so category c has its name at index c - 1.
const QStringList CategoryNames = {QStringLiteral("Телодвижения"),
                                   QStringLiteral("Ранние звуки"),
                                   QStringLiteral("Выражения лица"),
                                   QStringLiteral("Визуальные"),
                                   QStringLiteral("Простые жесты"),
                                   QStringLiteral("Стандартные жесты и голосовые звуки"),
                                   QStringLiteral("Конкретные символы"),
                                   QStringLiteral("Абстрактные символы"),
                                   QStringLiteral("Язык")};

// Reads the items in display order, so that one comparison with RatingItems checks their number,
// texts and order together.
QStringList itemsOf(const QComboBox* selector)
{
    QStringList items;
    for (int i = 0; i < selector->count(); ++i)
        items.append(selector->itemText(i));
    return items;
}

// A view's structure as "Num(category:rowid,rowid category:rowid) ...".
QString structureOf(const TfrmMain& form)
{
    // The driver takes a non-const form. The cast only lets a const form be passed in; nothing
    // below changes it.
    const WindowDriver ui(const_cast<TfrmMain*>(&form));
    QStringList panels;
    // Panels, blocks and row numbers keep the order in which the view holds them, so a comparison
    // of the string checks order and repeats too. A view without panels gives an empty string.
    for (const TFieldHolder& holder : ui.FieldHolders()) {
        QStringList blocks;
        for (const TSkill& block : holder.Skills) {
            QStringList ids;
            for (qint32 id : block.RowIDs)
                ids.append(QString::number(id));
            blocks.append(QStringLiteral("%1:%2").arg(block.intCat).arg(ids.join(QLatin1Char(','))));
        }
        panels.append(QStringLiteral("%1(%2)").arg(holder.Num).arg(blocks.join(QLatin1Char(' '))));
    }
    return panels.join(QLatin1Char(' '));
}

// Whether any rating went into the file since FixtureDb::recordWrites() was called on it.
bool ratingWritten(const QString& file)
{
    // A recorded write starts with its table name and a bar, as in "Yes|1". Having the bar in the
    // prefix keeps out any table whose name merely begins with User.
    for (const QString& write : FixtureDb::writes(file))
        if (write.startsWith(QLatin1String("User|")))
            return true;
    return false;
}

} // namespace

// The tests describe a questionnaire with FixtureQuestionnaire, open a file made from it through
// start() and mostly click btnYes, then read the controls through app->ui() and the tables through
// TestDb. The tests of a refused questionnaire call writeInto(), show() and create() themselves,
// because start() expects question 1 on the screen and a refused one never gets there.
class TestRatingView : public WindowTestCase
{
    Q_OBJECT

private slots:

    void yesAnswerShowsStoredRatingsAndComments();
    void buildingWritesOnlyTheYesState();
    void controlsSitInTheirRows();
    void ratingTextsFitTheirSelectors();
    void everyCategoryHasItsNameAndIcon();
    void storedValueShownInTheSelector_data();
    void storedValueShownInTheSelector();
    void skillWithoutRatingRowCannotBeRated();
    void templateWithoutAFieldsRowMakesNoFile();
    void questionWithoutSkillsSaysSo();
    void onlyTheFirstFiftyRowsAreShown();
    void grouping_data();
    void grouping();
    void splitFieldShowsTheSameCommentTwice();
    void categoryOutsideOneToNineIsRefused();
    void secondYesLeavesNoOrphanPanels();
    void failedBuildIsTornDownWithoutLosingComments();
    void questionWithoutYesRowShowsNoViewNextTime();

private:
    void start(const FixtureQuestionnaire& questionnaire);
};

// Hides the base class's start(), hence the qualified call inside. The added check makes sure
// question 1 is the current one, since the tests click btnYes without choosing a question first.
void TestRatingView::start(const FixtureQuestionnaire& questionnaire)
{
    WindowTestCase::start(questionnaire);
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
}

namespace {

// Question 1: field 12 with categories 1 (skills 1, 2) and 2 (skill 3); field 13 with
// category 4 (skill 4). Skill 2 is rated 2, skill 3 rated 1; field 13 has a comment.
FixtureQuestionnaire twoFields()
{
    FixtureQuestionnaire q;
    // The questions name each other, which lets a test leave question 1 with btnNext and come back
    // with btnPrevious.
    q.question(Q1, Q2, Q2, QStringLiteral("A_")).question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    // Skills are numbered in the order of these calls, so the fifth one, of question 2, has number
    // 5. It must stay out of the view of question 1.
    q.skill(Q1, 12, 1).skill(Q1, 12, 1).skill(Q1, 12, 2).skill(Q1, 13, 4).skill(Q2, 40, 9);
    // Pairs of skill number and rating. Skills 1 and 4 are left out and are expected to show the
    // first item.
    q.storedValues = {{2, 2}, {3, 1}};
    // Keyed by field number. The line break is stored as CR LF, while the comment box gives the
    // text back with LF alone.
    q.storedComments = {{13, QStringLiteral("строка один\r\nстрока два")}};
    return q;
}

} // namespace

void TestRatingView::yesAnswerShowsStoredRatingsAndComments()
{
    start(twoFields());
    // Recording has to begin after the file is open and before the click, so that the list holds
    // what the answer writes and nothing from the start.
    FixtureDb::recordWrites(file);
    app->ui().click(QStringLiteral("btnYes"));

    QVERIFY(app->platform.messages.isEmpty());
    QCOMPARE(TestDb::value(file, QStringLiteral("SELECT State FROM Yes WHERE QUID = ?"), {Q1}).toInt(), 1);
    QVERIFY(!app->ui().button(QStringLiteral("btnYes"))->isEnabled());
    QVERIFY(app->ui().button(QStringLiteral("btnNo"))->isEnabled());
    QCOMPARE(structureOf(*app->form), QStringLiteral("12(1:1,2 2:3) 13(4:4)"));
    QCOMPARE(app->ui().panelsInScrollBox(), 2);

    // Follows from twoFields(): skills 1 to 4 hold 0, 2, 1 and 0. Row numbers start at 1 and the
    // list at 0, hence rowId - 1 below.
    const QStringList expected = {RatingItems[0], RatingItems[2], RatingItems[1], RatingItems[0]};
    for (int rowId = 1; rowId <= 4; ++rowId) {
        const QComboBox* selector = app->ui().selectorOf(rowId);
        QVERIFY(selector);
        // A list, not an edit field: no typed text can stand in for a rating.
        QVERIFY(!selector->isEditable());
        QCOMPARE(itemsOf(selector), RatingItems);
        QCOMPARE(selector->currentText(), expected[rowId - 1]);
        // Tag ties the selector to its row in User. A skill that has no such row gets 0 instead,
        // see skillWithoutRatingRowCannotBeRated().
        QCOMPARE(selector->property("Tag").toInt(), rowId);
    }
    QCOMPARE(app->ui().FieldHolders()[0].Skills[0].txtSkills,
             (QStringList{QStringLiteral("Навык 1 (поле 12)"), QStringLiteral("Навык 2 (поле 12)")}));
    QCOMPARE(app->ui().FieldHolders()[0].Skills[0].lblSkills[1]->text(), QStringLiteral("Навык 2 (поле 12)"));
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), QString());
    QCOMPARE(app->ui().FieldHolders()[1].memComment->toPlainText(),
             QStringLiteral("строка один\nстрока два"));
    QVERIFY(!ratingWritten(file));
}

void TestRatingView::buildingWritesOnlyTheYesState()
{
    FixtureQuestionnaire q = twoFields();
    // Ratings on both sides of the default, 0 among them. Filling a selector changes its current
    // item, and that must not be taken for a choice by the user and saved.
    q.storedValues = {{1, 2}, {2, 1}, {3, 0}, {4, 2}};
    start(q);
    FixtureDb::recordWrites(file);
    // A copy of the table taken before the click. Together with the write list it checks the
    // result in two ways: the list would show a rating rewritten with the same value, the copy
    // shows any changed one.
    const QStringList ratingsBefore = TestDb::rows(file, QStringLiteral("SELECT rowid, Value FROM User"));

    app->ui().click(QStringLiteral("btnYes"));

    // The whole list is compared, so a second write of the state would fail here as well as a
    // write to another table.
    QCOMPARE(FixtureDb::writes(file), QStringList{QStringLiteral("Yes|1")});
    QCOMPARE(TestDb::rows(file, QStringLiteral("SELECT rowid, Value FROM User")), ratingsBefore);
    QVERIFY(!ratingWritten(file));
}

void TestRatingView::controlsSitInTheirRows()
{
    start(twoFields());
    app->ui().click(QStringLiteral("btnYes"));
    QCOMPARE(app->ui().scrollArea(QStringLiteral("scrBox"))->width(), 753);
    // Panel width. The controls keep 8 pixels from both edges: a full row is w - 16 wide, and a
    // selector starts at w - 164 = 557 and ends at 557 + 156 = 713, which is 8 short of 721.
    const int w = 721;

    const TFieldHolder first = app->ui().FieldHolders()[0];
    // The panels are children of the scrolled content, not of the scroll box, so the positions
    // below are in content coordinates and don't depend on scrolling.
    QCOMPARE(first.Panel->parentWidget(), app->ui().widget(QStringLiteral("scrContent")));
    // Rows: the caption line at 8, heading 1 at 36, skills at 108 and 180, heading 2 at 252,
    // skill at 324, comment at 396.
    QCOMPARE(first.Panel->geometry(), QRect(8, 8, w, 396 + 128));
    QCOMPARE(app->ui().label(QStringLiteral("lblField12"))->geometry(), QRect(8, 8, w - 16, 20));
    QCOMPARE(first.Skills[0].imgCat->geometry(), QRect(8, 36, 64, 64));
    // The name starts after the icon and a gap, 8 + 64 + 8 = 80, and its width of w - 88 takes it
    // to the right margin.
    QCOMPARE(first.Skills[0].lblCat->geometry(), QRect(80, 36, w - 88, 64));
    QCOMPARE(first.Skills[0].lblCat->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    // The text is 541 wide and ends at 549, which leaves a gap of 8 before the selector at 557.
    QCOMPARE(first.Skills[0].lblSkills[0]->geometry(), QRect(8, 108, w - 180, 64));
    QCOMPARE(first.Skills[0].lblSkills[0]->alignment(), Qt::AlignLeft | Qt::AlignTop);
    QVERIFY(!first.Skills[0].lblSkills[0]->wordWrap());
    QCOMPARE(first.Skills[0].cbxSkills[0]->geometry(), QRect(w - 164, 108, 156, 64));
    QCOMPARE(first.Skills[0].lblSkills[1]->geometry(), QRect(8, 180, w - 180, 64));
    QCOMPARE(first.Skills[0].cbxSkills[1]->geometry(), QRect(w - 164, 180, 156, 64));
    QCOMPARE(first.Skills[1].imgCat->geometry(), QRect(8, 252, 64, 64));
    QCOMPARE(first.Skills[1].lblCat->geometry(), QRect(80, 252, w - 88, 64));
    QCOMPARE(first.Skills[1].cbxSkills[0]->geometry(), QRect(w - 164, 324, 156, 64));
    QCOMPARE(first.memComment->geometry(), QRect(8, 396, w - 16, 120));
    QCOMPARE(first.memComment->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(first.memComment->lineWrapMode(), QPlainTextEdit::WidgetWidth);

    // One block of one skill: caption at 8, heading at 36, skill at 108, comment at 180, 308
    // high; 8 below the first.
    const TFieldHolder second = app->ui().FieldHolders()[1];
    // The top is the first panel's top plus its height and the gap, 8 + 524 + 8 = 540. The height
    // is 180 + 120 + 8 = 308.
    QCOMPARE(second.Panel->geometry(), QRect(8, 8 + 524 + 8, w, 308));
    QCOMPARE(second.memComment->geometry(), QRect(8, 180, w - 16, 120));
    for (const TFieldHolder& holder : app->ui().FieldHolders()) {
        // Direct children only: the comment box has inner widgets of its own, whose geometry is
        // relative to the box and can't be compared with the panel's rectangle.
        for (QWidget* child : holder.Panel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY2(holder.Panel->rect().contains(child->geometry()),
                     qPrintable(QStringLiteral("a control sticks out of panel %1").arg(holder.Num)));
            // Asks about visibility relative to the panel, so a control counts even when its panel
            // is scrolled out of sight.
            QVERIFY(child->isVisibleTo(holder.Panel));
        }
    }
    // The scroll box scrolls over every panel.
    QVERIFY(app->ui().widget(QStringLiteral("scrContent"))->height() >=
            second.Panel->geometry().bottom() + 1);
}

void TestRatingView::ratingTextsFitTheirSelectors()
{
    start(twoFields());
    app->ui().click(QStringLiteral("btnYes"));
    QComboBox* selector = app->ui().selectorOf(1);
    // Lets pending events run first, so that the selector is measured with its final size and
    // font.
    QApplication::processEvents();

    // The text field of the 156-pixel selector (beside its arrow) shows each rating whole.
    QStyleOptionComboBox option;
    // initFrom() copies what any widget has, such as its rectangle, font metrics and state. The
    // fields of a combo box are not among that and are set by hand below; the style needs them to
    // work out the text field.
    option.initFrom(selector);
    option.editable = selector->isEditable();
    option.frame = selector->hasFrame();
    const QRect field = selector->style()->subControlRect(QStyle::CC_ComboBox, &option,
                                                          QStyle::SC_ComboBoxEditField, selector);
    QCOMPARE(selector->width(), 156);
    // Keeps 2 pixels free at both ends of the text field, so a text that only just touches the
    // edges counts as too long.
    const int room = field.width() - 2 * 2;
    for (const QString& item : RatingItems)
        QVERIFY2(selector->fontMetrics().horizontalAdvance(item) <= room,
                 qPrintable(QStringLiteral("«%1» needs %2 px, the selector has %3 px in the font %4")
                                .arg(item)
                                .arg(selector->fontMetrics().horizontalAdvance(item))
                                .arg(room)
                                .arg(QFontInfo(selector->font()).family())));
}

void TestRatingView::everyCategoryHasItsNameAndIcon()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    // One field with nine categories in a row must give a single panel with nine blocks in
    // category order.
    for (int category = 1; category <= 9; ++category)
        q.skill(Q1, 33, category);
    start(q);
    app->ui().click(QStringLiteral("btnYes"));

    QCOMPARE(app->ui().FieldHolders().size(), 1);
    const QVector<TSkill> blocks = app->ui().FieldHolders()[0].Skills;
    QCOMPARE(blocks.size(), 9);
    for (int i = 0; i < 9; ++i) {
        QCOMPARE(blocks[i].intCat, i + 1);
        QCOMPARE(blocks[i].lblCat->text(), CategoryNames[i]);
        const QImage shown = blocks[i].imgCat->pixmap().toImage();
        // The icon resources are numbered from 0 and the categories from 1: category 1 has
        // SKILLCAT0, category 9 has SKILLCAT8.
        const QImage resource(QStringLiteral(":/SKILLCAT%1").arg(i));
        QVERIFY2(!resource.isNull(), "icon resource missing");
        QCOMPARE(shown.size(), QSize(64, 64));
        // Both images are brought to one format, since the pixmap may return another than the
        // resource was loaded in and the comparison is meant for the pixels.
        QCOMPARE(shown.convertToFormat(QImage::Format_ARGB32),
                 resource.convertToFormat(QImage::Format_ARGB32));
    }
}

void TestRatingView::storedValueShownInTheSelector_data()
{
    // A QVariant, because the column must also be able to take NULL, which an empty QVariant is
    // bound as.
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    QTest::newRow("0") << QVariant(0) << 0 << RatingItems[0];
    QTest::newRow("1") << QVariant(1) << 1 << RatingItems[1];
    QTest::newRow("2") << QVariant(2) << 2 << RatingItems[2];
    // A rating never set shows no item (the selector says «не оценено» in grey).
    QTest::newRow("null shows no rating yet") << QVariant() << -1 << QString();
    // Numbers outside 0 to 2 must not be moved to the nearest item: the selector shows nothing,
    // the same as for NULL.
    QTest::newRow("3 selects nothing") << QVariant(3) << -1 << QString();
    QTest::newRow("-1 selects nothing") << QVariant(-1) << -1 << QString();
}

void TestRatingView::storedValueShownInTheSelector()
{
    QFETCH(QVariant, stored);
    QFETCH(int, index);
    QFETCH(QString, text);

    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_")).skill(Q1, 1, 1);
    start(q);
    // Set directly in the file, which allows NULL and values outside the scale. It must come
    // before recordWrites(), or this update would be in the list compared at the end.
    TestDb::exec(file, QStringLiteral("UPDATE User SET Value = ? WHERE rowid = 1"), {stored});
    FixtureDb::recordWrites(file);

    app->ui().click(QStringLiteral("btnYes"));

    const QComboBox* selector = app->ui().selectorOf(1);
    QCOMPARE(selector->currentText(), text);
    QCOMPARE(RatingView::SelectedRating(selector), index);
    // Showing a missing or unknown rating must leave it in the file as it is; the answer is still
    // the only write.
    QCOMPARE(FixtureDb::writes(file), QStringList{QStringLiteral("Yes|1")});
}

void TestRatingView::skillWithoutRatingRowCannotBeRated()
{
    FixtureQuestionnaire q = twoFields();
    // Skill 2 now has no row in User, although twoFields() gives it a rating of 2.
    q.withoutUser.insert(2);
    start(q);
    q.writeLaterValues(file);
    app->ui().click(QStringLiteral("btnYes"));
    // Recorded only from here on, after the answer has been written, so that the list must be
    // empty once the rating is picked.
    FixtureDb::recordWrites(file);

    QComboBox* selector = app->ui().selectorOf(2);
    QCOMPARE(selector->currentText(), RatingItems[0]);
    // With Tag 0 there is no row to write to: picking a rating changes the selector alone and
    // brings no message.
    QCOMPARE(selector->property("Tag").toInt(), 0);
    app->ui().pickRating(selector, 2);

    QVERIFY(FixtureDb::writes(file).isEmpty());
    QVERIFY(!ratingWritten(file));
    QVERIFY(app->platform.messages.isEmpty());
}

// A comment of a field without a Fields row could never be stored: such a template makes no
// new file at all.
void TestRatingView::templateWithoutAFieldsRowMakesNoFile()
{
    FixtureQuestionnaire q = twoFields();
    // Field 13 still has its skill and its stored comment in the questionnaire; only its row in
    // Fields is left out.
    q.withoutFields.insert(13);
    q.writeInto(app->dir());
    app->show();
    app->create(QStringLiteral("child.tlv"));
    QCOMPARE(app->platform.messages.size(), 1);
    QVERIFY2(app->platform.messages[0].text.contains(QStringLiteral("Template.dat")) &&
                 app->platform.messages[0].text.contains(QStringLiteral("поля 13")),
             qPrintable(app->platform.messages[0].text));
    // The refusal must leave no partly made file behind, and the window stays on the file choice.
    QVERIFY(!QFile::exists(app->path(QStringLiteral("child.tlv"))));
    QVERIFY(app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
}

void TestRatingView::questionWithoutSkillsSaysSo()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    // The only skill belongs to another question, so the skill table is not empty and yet question
    // 1 finds no rows.
    q.skill(Q2, 1, 1);
    start(q);

    app->ui().click(QStringLiteral("btnYes"));

    QCOMPARE(app->platform.messages.size(), 1);
    QCOMPARE(app->platform.messages[0].text, QStringLiteral("cntTable <= 0"));
    QCOMPARE(app->platform.messages[0].caption, QStringLiteral("Ошибка"));
    QCOMPARE(app->platform.messages[0].icon, Platform::Icon::Error);
    QVERIFY(app->ui().FieldHolders().isEmpty());
    QCOMPARE(app->ui().panelsInScrollBox(), 0);
    QVERIFY(!app->ui().button(QStringLiteral("btnYes"))->isEnabled());
    QVERIFY(app->ui().button(QStringLiteral("btnNo"))->isEnabled());
    // The yes state is kept although no view could be built, and the buttons agree with it: btnYes
    // is off and btnNo is on.
    QCOMPARE(TestDb::value(file, QStringLiteral("SELECT State FROM Yes WHERE QUID = ?"), {Q1}).toInt(), 1);
}

void TestRatingView::onlyTheFirstFiftyRowsAreShown()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    // Rows 1-20 in field 1, 21-40 in field 2, 41-60 in field 3: the cut falls in field 3.
    for (int i = 0; i < 60; ++i)
        q.skill(Q1, i / 20 + 1, 1);
    start(q);

    app->ui().click(QStringLiteral("btnYes"));

    // Fields 1 and 2 take 40 rows, which leaves 10 of the 50 for field 3. Its panel is still made,
    // with a block for rows 41 to 50.
    QCOMPARE(app->ui().FieldHolders().size(), 3);
    const QVector<QComboBox*> selectors = app->ui().selectors();
    QCOMPARE(selectors.size(), 50);
    for (int i = 0; i < 50; ++i)
        QCOMPARE(selectors[i]->property("Tag").toInt(), i + 1);
    QCOMPARE(app->ui().FieldHolders()[2].Skills[0].RowIDs.size(), 10);
    QVERIFY(!app->ui().selectorOf(51));
}

void TestRatingView::grouping_data()
{
    QTest::addColumn<QString>("rows"); // "field:category" in rowid order
    QTest::addColumn<QString>("structure");

    // A new panel starts wherever the field differs from the row before, so field 3 gets two. A
    // block lists all rows of its field and category, not just those of its run, which is why both
    // panels of field 3 show rows 1 and 3.
    QTest::newRow("fields 3, 5, 3") << "3:1 5:1 3:1"
                                    << "3(1:1,3) 5(1:2) 3(1:1,3)";
    // The same rule inside one field: a change of category starts a block. Rows 1 and 2 make one,
    // row 3 the second and row 4 the third, which repeats rows 1, 2 and 4.
    QTest::newRow("categories 1, 1, 2, 1") << "7:1 7:1 7:2 7:1"
                                           << "7(1:1,2,4 2:3 1:1,2,4)";
    // A change of field separates blocks even where the category stays the same.
    QTest::newRow("two fields sharing a category") << "4:2 4:2 6:2"
                                                   << "4(2:1,2) 6(2:3)";
}

void TestRatingView::grouping()
{
    QFETCH(QString, rows);
    QFETCH(QString, structure);

    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    // "3:1" splits at the colon into field 3 and category 1. The order of the pairs gives the
    // skill numbers that the expected structure refers to.
    for (const QString& pair : rows.split(QLatin1Char(' ')))
        q.skill(Q1, pair.section(QLatin1Char(':'), 0, 0).toInt(),
                pair.section(QLatin1Char(':'), 1, 1).toInt());
    start(q);
    app->ui().click(QStringLiteral("btnYes"));

    QCOMPARE(structureOf(*app->form), structure);
    // Every block shows its own skills' texts, and panels follow each other 8 apart.
    int top = 8;
    for (const TFieldHolder& holder : app->ui().FieldHolders()) {
        // The expected top is carried along: 8 for the first panel, then the height of each panel
        // plus 8 for the next.
        QCOMPARE(holder.Panel->y(), top);
        top += holder.Panel->height() + 8;
        for (const TSkill& block : holder.Skills) {
            // Compared first, because the loop below uses one index for both lists.
            QCOMPARE(block.lblSkills.size(), block.RowIDs.size());
            for (int i = 0; i < block.RowIDs.size(); ++i)
                QCOMPARE(block.lblSkills[i]->text(),
                         QStringLiteral("Навык %1 (поле %2)").arg(block.RowIDs[i]).arg(holder.Num));
        }
    }
}

void TestRatingView::splitFieldShowsTheSameCommentTwice()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(Q1, 3, 1).skill(Q1, 5, 1).skill(Q1, 3, 1);
    // Stored once for the field, while field 3 has two panels here. Both boxes must be filled from
    // that one row.
    q.storedComments = {{3, QStringLiteral("общий")}};
    start(q);
    app->ui().click(QStringLiteral("btnYes"));

    QCOMPARE(app->ui().FieldHolders().size(), 3);
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), QStringLiteral("общий"));
    QCOMPARE(app->ui().FieldHolders()[2].memComment->toPlainText(), QStringLiteral("общий"));
    QCOMPARE(app->ui().FieldHolders()[1].memComment->toPlainText(), QString());
}

// A skill of no category 1 to 9 is no skill of this questionnaire: the questionnaire is refused
// at start with the reason, and no file is made for it.
void TestRatingView::categoryOutsideOneToNineIsRefused()
{
    FixtureQuestionnaire q;
    q.question(Q1, QStringLiteral("C!"), QStringLiteral("C!"), QStringLiteral("A_"));
    q.skill(Q1, 2, 1).skill(Q1, 2, 12);
    q.writeInto(app->dir());
    app->show();
    // The message comes from show() alone, before any file command is given.
    QCOMPARE(app->platform.messages.size(), 1);
    QVERIFY2(app->platform.messages[0].text.contains(QStringLiteral("у навыка с номером 2 поле отчета 2 и "
                                                                    "категория 12")),
             qPrintable(app->platform.messages[0].text));
    QCOMPARE(app->platform.messages[0].caption, QStringLiteral("Ошибка"));

    // Drops the message from the start, so that the count below covers only the create command,
    // which must refuse the questionnaire again.
    app->platform.clearMessages();
    app->create(QStringLiteral("child.tlv"));
    QCOMPARE(app->platform.messages.size(), 1);
    QVERIFY(!QFile::exists(app->path(QStringLiteral("child.tlv"))));
    QVERIFY(app->ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible());
}

void TestRatingView::secondYesLeavesNoOrphanPanels()
{
    start(twoFields());
    app->ui().click(QStringLiteral("btnYes"));
    // QPointer becomes null when the panel is destroyed, which shows below that the old view is
    // really deleted and not just dropped from the list.
    const QPointer<QFrame> oldPanel = app->ui().FieldHolders()[0].Panel;
    // Typed but not saved by any command. To survive, it has to be stored before the old panels go
    // and read again for the new ones.
    app->ui().type(app->ui().FieldHolders()[0].memComment, QStringLiteral("не потеряется"));

    // A click performed by the program runs the handler whatever the button's state.
    app->ui().find<QuestionScreen>(QStringLiteral("pnlMain"))->btnYesClick();

    QVERIFY(oldPanel.isNull());
    QCOMPARE(app->ui().FieldHolders().size(), 2);
    // Counts the panels in the scroll box itself; one left over from the first view would make
    // this larger than the list of holders.
    QCOMPARE(app->ui().panelsInScrollBox(), 2);
    QCOMPARE(app->ui().FieldHolders()[0].memComment->toPlainText(), QStringLiteral("не потеряется"));
}

void TestRatingView::failedBuildIsTornDownWithoutLosingComments()
{
    FixtureQuestionnaire q = twoFields();
    // Both fields have a comment, so an empty one written over either would be noticed at the end.
    q.storedComments = {{12, QStringLiteral("комментарий поля 12")},
                        {13, QStringLiteral("комментарий поля 13")}};
    start(q);
    // A rating that is no number stops the build at the second selector of field 12.
    TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 'много' WHERE rowid = 2"));

    app->ui().click(QStringLiteral("btnYes"));

    QCOMPARE(app->platform.messages.size(), 1);
    QCOMPARE(app->platform.messages[0].caption, QStringLiteral("Ошибка"));
    // The build fails inside the first field, so at most its unfinished panel can remain, and the
    // next check wants no panel in the scroll box that the list doesn't know.
    QVERIFY(app->ui().FieldHolders().size() <= 1);
    QCOMPARE(app->ui().panelsInScrollBox(), app->ui().FieldHolders().size());

    // The rating is made readable while the unfinished view is still there, so that leaving it and
    // building it anew can be checked in turn.
    TestDb::exec(file, QStringLiteral("UPDATE User SET Value = 1 WHERE rowid = 2"));
    app->ui().click(QStringLiteral("btnNext"));

    // Still the one message from the failed build: leaving the question with an unfinished view
    // adds none.
    QCOMPARE(app->platform.messages.size(), 1);
    QVERIFY(app->ui().FieldHolders().isEmpty());
    QCOMPARE(app->ui().panelsInScrollBox(), 0);
    // The panel without a comment box wrote no empty comment over the stored one.
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 12")).toString(),
        QStringLiteral("комментарий поля 12"));
    // The build stopped before field 13, so no panel of it existed when the question was left.
    QCOMPARE(
        TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 13")).toString(),
        QStringLiteral("комментарий поля 13"));

    // Back on the question, the whole view comes up.
    app->ui().click(QStringLiteral("btnPrevious"));
    QCOMPARE(structureOf(*app->form), QStringLiteral("12(1:1,2 2:3) 13(4:4)"));
    // The selector that stopped the build earlier now shows the rating set above, 1.
    QCOMPARE(app->ui().selectorOf(2)->currentIndex(), 1);
}

void TestRatingView::questionWithoutYesRowShowsNoViewNextTime()
{
    FixtureQuestionnaire q = twoFields();
    // Question 1 has no row in the Yes table, so there is no place that keeps its answer.
    q.withoutYes.insert(Q1);
    start(q);
    app->ui().click(QStringLiteral("btnYes"));
    // The click builds the view even so; the missing row matters only when the question is shown
    // again.
    QCOMPARE(app->ui().FieldHolders().size(), 2);

    app->ui().click(QStringLiteral("btnNext"));
    app->ui().click(QStringLiteral("btnPrevious"));

    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QVERIFY(app->ui().FieldHolders().isEmpty());
    QCOMPARE(app->ui().panelsInScrollBox(), 0);
    // Coming back goes by the file, which holds no yes, so the question looks unanswered and can
    // be answered again.
    QVERIFY(app->ui().button(QStringLiteral("btnYes"))->isEnabled());
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestRatingView)
#include "tst_ratingview.moc"
