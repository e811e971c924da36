// The rating view's structure and pixel layout, worked out from skill rows alone: one
// field panel per run of equal fields, one block per run of equal categories among the
// rows of that field, rows 72 pixels apart, panels 8 apart.
#include "skillgrouping.h"
#include "viewgeometry.h"

#include <QtTest>

namespace {

// "field:category" pairs in row order, e.g. "3:1 5:1 3:1".
QVector<TMainDBSkills> rowsFrom(const QString& spec)
{
    // Turns "3:1 5:1" into two rows: field 3, category 1, then field 5, category 1. RowID counts
    // from 1, while the plans refer to rows by their position from 0.
    QVector<TMainDBSkills> rows;
    // Skipping empty parts makes an empty text give no rows. Otherwise the split would return one
    // empty string, which would become a row with field 0 and category 0.
    const QStringList pairs = spec.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString& pair : pairs) {
        TMainDBSkills row;
        row.RowID = rows.size() + 1;
        row.FieldNum = pair.section(QLatin1Char(':'), 0, 0).toInt();
        row.Skill = pair.section(QLatin1Char(':'), 1, 1).toInt();
        row.Text = QStringLiteral("skill %1").arg(row.RowID);
        rows.append(row);
    }
    return rows;
}

// A plan written as "Num(category:row,row category:row) Num(...)", rows counted from 0.
QString describe(const QVector<FieldPanelPlan>& plans)
{
    // Writes the whole plan as one line of text, so that a single comparison covers the order of
    // the panels, the blocks and the rows, and a failure prints both plans. A panel of field 4
    // with rows 0 and 1 in category 2 reads "4(2:0,1)".
    QStringList panels;
    for (const FieldPanelPlan& panel : plans) {
        QStringList blocks;
        for (const SkillBlockPlan& block : panel.blocks) {
            QStringList rows;
            for (int row : block.rows)
                rows.append(QString::number(row));
            blocks.append(QStringLiteral("%1:%2").arg(block.intCat).arg(rows.join(QLatin1Char(','))));
        }
        panels.append(QStringLiteral("%1(%2)").arg(panel.Num).arg(blocks.join(QLatin1Char(' '))));
    }
    return panels.join(QLatin1Char(' '));
}

} // namespace

// The cases follow the path from skill rows to pixels: groupSkills() makes the panel plans,
// layoutPanel() gives each plan its height, and panelTops() stacks those heights. The columns
// inside a panel are checked separately, from widths alone.
class TestGrouping : public QObject
{
    Q_OBJECT

private slots:
    void grouping_data();
    void grouping();
    void panelLayout_data();
    void panelLayout();
    void panelsStackWithoutOverlap_data();
    void panelsStackWithoutOverlap();
    void controlColumns_data();
    void controlColumns();
};

void TestGrouping::grouping_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("plan");

    QTest::newRow("no rows") << ""
                             << "";
    QTest::newRow("one skill") << "12:1"
                               << "12(1:0)";
    QTest::newRow("one field, one category") << "4:2 4:2 4:2"
                                             << "4(2:0,1,2)";
    // Field 3 occurs in rows 0 and 2 with field 5 between them. That makes two runs and so two
    // panels, yet each lists both rows and not just those of its own run.
    QTest::newRow("fields 3, 5, 3 give three panels, both of field 3 alike") << "3:1 5:1 3:1"
                                                                             << "3(1:0,2) 5(1:1) 3(1:0,2)";
    // The runs are 1 1, then 2, then 1, hence three blocks. Both blocks of category 1 list rows 0,
    // 1 and 3, so a skill can appear twice in one panel.
    QTest::newRow("categories 1, 1, 2, 1 give three blocks, each 1 with all its skills")
        << "7:1 7:1 7:2 7:1"
        << "7(1:0,1,3 2:2 1:0,1,3)";
    // Category 2 occurs in both fields, but a block takes rows of its own panel's field only.
    QTest::newRow("two fields sharing a category keep their own skills") << "4:2 4:2 6:2 6:2"
                                                                         << "4(2:0,1) 6(2:2,3)";
    // Field 3 owns rows 0 and 2, with categories 1 and 2. Read without row 1 they form two runs,
    // so both panels of field 3 show the same two blocks.
    QTest::newRow("blocks of a split field come from all rows of that field")
        << "3:1 5:2 3:2"
        << "3(1:0 2:2) 5(2:1) 3(1:0 2:2)";
    QTest::newRow("a field coming back starts a new panel") << "1:1 2:1 2:3 1:3"
                                                            << "1(1:0 3:3) 2(1:1 3:2) 1(1:0 3:3)";
    QTest::newRow("categories outside 1..9 group like any other") << "2:0 2:10 2:10"
                                                                  << "2(0:0 10:1,2)";
    QTest::newRow("fields outside 1..80 group like any other") << "0:1 81:1"
                                                               << "0(1:0) 81(1:1)";
}

void TestGrouping::grouping()
{
    QFETCH(QString, rows);
    QFETCH(QString, plan);
    QCOMPARE(describe(groupSkills(rowsFrom(rows))), plan);
}

// The row count is headings plus skill rows. The comment box starts at 36 + 72 × rows, and the
// height adds 120 + 8 to that: 3 rows give 36 + 216 = 252, then 380.
void TestGrouping::panelLayout_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<int>("rowCount");
    QTest::addColumn<int>("commentTop");
    QTest::addColumn<int>("height");

    // Caption line at 8 (20 high), heading at 36, skill at 108, comment box at 180, 120 high
    // plus a margin of 8.
    QTest::newRow("one block, one skill") << "1:1" << 2 << 180 << 308;
    QTest::newRow("one block, two skills") << "1:1 1:1" << 3 << 252 << 380;
    // Two headings and three skills make 5 rows: 36 + 360 = 396, and 396 + 128 = 524.
    QTest::newRow("two blocks") << "1:1 1:2 1:2" << 5 << 396 << 524;
    // Blocks 1, 2, 1: three headings, 3 + 1 + 3 skill rows.
    QTest::newRow("category order 1, 1, 2, 1") << "1:1 1:1 1:2 1:1" << 10 << 756 << 884;
}

void TestGrouping::panelLayout()
{
    QFETCH(QString, rows);
    QFETCH(int, rowCount);
    QFETCH(int, commentTop);
    QFETCH(int, height);

    const QVector<FieldPanelPlan> plans = groupSkills(rowsFrom(rows));
    // The specs above use field 1 alone, so there is exactly one panel. The check also guards
    // first(), which must not be called on an empty vector.
    QCOMPARE(plans.size(), 1);
    const ViewGeometry::PanelLayout layout = ViewGeometry::layoutPanel(plans.first());
    QCOMPARE(layout.rows, rowCount);
    QCOMPARE(layout.commentTop, commentTop);
    QCOMPARE(layout.height, height);
    // The caption line ends 8 above the first row.
    QCOMPARE(ViewGeometry::CaptionTop, 8);
    QCOMPARE(ViewGeometry::rowTop(0), ViewGeometry::CaptionTop + ViewGeometry::CaptionHeight + 8);
    QCOMPARE(ViewGeometry::rowTop(0), 36);
    // The comment box stands where the next row would begin, so the row formula gives its top too.
    QCOMPARE(ViewGeometry::rowTop(rowCount), commentTop);
}

void TestGrouping::panelsStackWithoutOverlap_data()
{
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QVector<int>>("tops");

    QTest::newRow("one panel") << "1:1" << QVector<int>{8};
    // Field 1 has one block of two skills (380 high); field 2 one skill (308 high).
    QTest::newRow("two panels") << "1:1 1:1 2:1" << QVector<int>{8, 396};
    // Both panels of field 3 hold two skills and are 380 high; field 5 has one and is 308. The
    // tops follow: 8, then 8 + 380 + 8 = 396, then 396 + 308 + 8 = 712.
    QTest::newRow("fields 3, 5, 3") << "3:1 5:1 3:1" << QVector<int>{8, 396, 712};
}

void TestGrouping::panelsStackWithoutOverlap()
{
    QFETCH(QString, rows);
    QFETCH(QVector<int>, tops);

    QVector<int> heights;
    for (const FieldPanelPlan& plan : groupSkills(rowsFrom(rows)))
        heights.append(ViewGeometry::layoutPanel(plan).height);
    const QVector<int> computed = ViewGeometry::panelTops(heights);
    QCOMPARE(computed, tops);
    // Checks the gap from the computed heights, so a changed panel height cannot hide an overlap
    // behind a fixed list of tops.
    for (int i = 1; i < computed.size(); ++i)
        QCOMPARE(computed.at(i) - (computed.at(i - 1) + heights.at(i - 1)), 8);
}

void TestGrouping::controlColumns_data()
{
    QTest::addColumn<int>("scrollBoxWidth");
    QTest::addColumn<int>("panelWidth");
    QTest::addColumn<int>("nameWidth");
    QTest::addColumn<int>("skillWidth");
    QTest::addColumn<int>("selectorLeft");
    QTest::addColumn<int>("commentWidth");

    // The panel is 32 narrower than the scroll box: 753 - 32 = 721. From that, the name loses 80
    // on the left and 8 on the right (633), the selector starts 156 + 8 before the edge (557), the
    // skill label ends 16 before the selector (541), and the comment loses 16 (705).
    QTest::newRow("scroll box as designed") << 753 << 721 << 633 << 541 << 557 << 705;
    QTest::newRow("narrower scroll box") << 500 << 468 << 380 << 288 << 304 << 452;
}

// Every width is computed from the panel width returned first, so a wrong panel width fails before
// the columns are compared.
void TestGrouping::controlColumns()
{
    QFETCH(int, scrollBoxWidth);
    QFETCH(int, panelWidth);
    QFETCH(int, nameWidth);
    QFETCH(int, skillWidth);
    QFETCH(int, selectorLeft);
    QFETCH(int, commentWidth);

    const int w = ViewGeometry::panelWidth(scrollBoxWidth);
    QCOMPARE(w, panelWidth);
    QCOMPARE(ViewGeometry::categoryNameLeft(), 80);
    QCOMPARE(ViewGeometry::categoryNameWidth(w), nameWidth);
    QCOMPARE(ViewGeometry::skillLabelWidth(w), skillWidth);
    QCOMPARE(ViewGeometry::selectorLeft(w), selectorLeft);
    // The selector is 156 wide whatever the panel width, and ends 8 inside the panel.
    QCOMPARE(ViewGeometry::selectorWidth(w), 156);
    QCOMPARE(ViewGeometry::selectorLeft(w) + ViewGeometry::selectorWidth(w), w - 8);
    QCOMPARE(ViewGeometry::commentWidth(w), commentWidth);
}

// The layout is plain arithmetic on values, so the test runs without any application object.
QTEST_APPLESS_MAIN(TestGrouping)
#include "tst_grouping.moc"
