/*
 * Checks the geometry, numbering and texts of the 80 report cells against literal expected values.
 * The same cells exist in two orders: levelOrderCells() gives them row by row down the sheet,
 * arrangeInFieldOrder() turns that into field order, and levelPositionOfField() maps one to the
 * other. The expected table is in field order and drives one data row per cell, while the other
 * tests check properties of the whole set, such as a complete mapping and widths that fill the
 * strip. Field numbers and positions count from 1 but array indexes from 0, hence the conversions
 * by one.
 */
#include "reportfields.h"

#include <QtTest>

namespace {

// The sheet's cells in field order, as printed on the report.
struct ExpectedCell
{
    // Counts from 1 and must equal the row's index plus 1, because the test uses the same index
    // for this table and for the arranged fields.
    int field;
    // Not unique: C1 stands on five levels, so only code and level together identify a cell.
    const char* code;
    // Runs from 1 to 7 and fixes Top and Bottom: cells of one level share both values.
    int level;
    // Place in level order, counted from 1. It runs left to right through one level before going
    // on to the next, so field 9 (C1 on level 4) has position 16, after the eight cells of level
    // 3.
    int position;
    // Sheet pixels with both edges included, so width is right - left + 1: field 1 spans 885 to
    // 1181, which is 297 columns, not 296.
    int left, top, right, bottom, width, height;
    // Sum of the widths of the preceding fields. Field 3 starts at 297 + 1715 = 2012, so changing
    // one width shifts this value in every later row.
    int stripX;
};

// clang-format off
const ExpectedCell expectedCells[] = {
    // field code level pos  Left   Top Right Bottom Width Height Strip x
    {1,  "A1",  1,  1,  885,  118, 1181,  591,  297, 474,     0},
    {2,  "A2",  1,  2, 1239,  118, 2953,  591, 1715, 474,   297},
    {3,  "A3",  1,  3, 3365,  118, 4016,  591,  652, 474,  2012},
    {4,  "B1",  2,  4,  885,  649, 1181, 1122,  297, 474,  2664},
    {5,  "B2",  2,  5, 1239,  649, 1890, 1122,  652, 474,  2961},
    {6,  "B3",  2,  6, 1948,  649, 2953, 1122, 1006, 474,  3613},
    {7,  "B4",  2,  7, 3365,  649, 4016, 1122,  652, 474,  4619},
    {8,  "C1",  3,  8,  885, 1180, 1181, 1654,  297, 475,  5271},
    {9,  "C1",  4, 16,  885, 1712, 1181, 2185,  297, 474,  5568},
    {10, "C1",  5, 30,  885, 2243, 1181, 2717,  297, 475,  5865},
    {11, "C1",  6, 47,  885, 2775, 1181, 3248,  297, 474,  6162},
    {12, "C1",  7, 64,  885, 3306, 1181, 3780,  297, 475,  6459},
    {13, "C2",  3,  9, 1239, 1180, 1536, 1654,  298, 475,  6756},
    {14, "C2",  4, 17, 1239, 1712, 1536, 2185,  298, 474,  7054},
    {15, "C2",  5, 31, 1239, 2243, 1536, 2717,  298, 475,  7352},
    {16, "C2",  6, 48, 1239, 2775, 1536, 3248,  298, 474,  7650},
    {17, "C2",  7, 65, 1239, 3306, 1536, 3780,  298, 475,  7948},
    {18, "C3",  3, 10, 1594, 1180, 1890, 1654,  297, 475,  8246},
    {19, "C3",  4, 18, 1594, 1712, 1890, 2185,  297, 474,  8543},
    {20, "C3",  5, 32, 1594, 2243, 1890, 2717,  297, 475,  8840},
    {21, "C3",  6, 49, 1594, 2775, 1890, 3248,  297, 474,  9137},
    {22, "C3",  7, 66, 1594, 3306, 1890, 3780,  297, 475,  9434},
    {23, "C4",  3, 11, 1948, 1180, 2244, 1654,  297, 475,  9731},
    {24, "C4",  4, 19, 1948, 1712, 2244, 2185,  297, 474, 10028},
    {25, "C4",  5, 33, 1948, 2243, 2244, 2717,  297, 475, 10325},
    {26, "C4",  6, 50, 1948, 2775, 2244, 3248,  297, 474, 10622},
    {27, "C4",  7, 67, 1948, 3306, 2244, 3780,  297, 475, 10919},
    {28, "C5",  3, 12, 2302, 1180, 2599, 1654,  298, 475, 11216},
    {29, "C5",  4, 20, 2302, 1712, 2599, 2185,  298, 474, 11514},
    {30, "C5",  5, 34, 2302, 2243, 2599, 2717,  298, 475, 11812},
    {31, "C5",  6, 51, 2302, 2775, 2599, 3248,  298, 474, 12110},
    {32, "C5",  7, 68, 2302, 3306, 2599, 3780,  298, 475, 12408},
    {33, "C6",  3, 13, 2657, 1180, 2953, 1654,  297, 475, 12706},
    {34, "C6",  4, 21, 2657, 1712, 2953, 2185,  297, 474, 13003},
    {35, "C6",  5, 35, 2657, 2243, 2953, 2717,  297, 475, 13300},
    {36, "C6",  6, 52, 2657, 2775, 2953, 3248,  297, 474, 13597},
    {37, "C6",  7, 69, 2657, 3306, 2953, 3780,  297, 475, 13894},
    {38, "C7",  5, 36, 3011, 2243, 3307, 2717,  297, 475, 14191},
    {39, "C7",  6, 53, 3011, 2775, 3307, 3248,  297, 474, 14488},
    {40, "C7",  7, 70, 3011, 3306, 3307, 3780,  297, 475, 14785},
    {41, "C8",  3, 14, 3365, 1180, 3661, 1654,  297, 475, 15082},
    {42, "C8",  4, 22, 3365, 1712, 3661, 2185,  297, 474, 15379},
    {43, "C8",  5, 37, 3365, 2243, 3661, 2717,  297, 475, 15676},
    {44, "C8",  6, 54, 3365, 2775, 3661, 3248,  297, 474, 15973},
    {45, "C8",  7, 71, 3365, 3306, 3661, 3780,  297, 475, 16270},
    {46, "C9",  3, 15, 3720, 1180, 4016, 1654,  297, 475, 16567},
    {47, "C9",  4, 23, 3720, 1712, 4016, 2185,  297, 474, 16864},
    {48, "C9",  5, 38, 3720, 2243, 4016, 2717,  297, 475, 17161},
    {49, "C9",  6, 55, 3720, 2775, 4016, 3248,  297, 474, 17458},
    {50, "C9",  7, 72, 3720, 3306, 4016, 3780,  297, 475, 17755},
    {51, "C10", 4, 24, 4074, 1712, 4370, 2185,  297, 474, 18052},
    {52, "C10", 5, 39, 4074, 2243, 4370, 2717,  297, 475, 18349},
    {53, "C10", 6, 56, 4074, 2775, 4370, 3248,  297, 474, 18646},
    {54, "C10", 7, 73, 4074, 3306, 4370, 3780,  297, 475, 18943},
    {55, "C11", 4, 25, 4428, 1712, 4724, 2185,  297, 474, 19240},
    {56, "C11", 5, 40, 4428, 2243, 4724, 2717,  297, 475, 19537},
    {57, "C11", 6, 57, 4428, 2775, 4724, 3248,  297, 474, 19834},
    {58, "C11", 7, 74, 4428, 3306, 4724, 3780,  297, 475, 20131},
    {59, "C12", 4, 26, 4782, 1712, 5079, 2185,  298, 474, 20428},
    {60, "C12", 5, 41, 4782, 2243, 5079, 2717,  298, 475, 20726},
    {61, "C12", 6, 58, 4782, 2775, 5079, 3248,  298, 474, 21024},
    {62, "C12", 7, 75, 4782, 3306, 5079, 3780,  298, 475, 21322},
    {63, "C13", 4, 27, 5137, 1712, 5433, 2185,  297, 474, 21620},
    {64, "C13", 5, 42, 5137, 2243, 5433, 2717,  297, 475, 21917},
    {65, "C13", 6, 59, 5137, 2775, 5433, 3248,  297, 474, 22214},
    {66, "C13", 7, 76, 5137, 3306, 5433, 3780,  297, 475, 22511},
    {67, "C14", 4, 28, 5491, 1712, 5787, 2185,  297, 474, 22808},
    {68, "C14", 5, 43, 5491, 2243, 5787, 2717,  297, 475, 23105},
    {69, "C14", 6, 60, 5491, 2775, 5787, 3248,  297, 474, 23402},
    {70, "C14", 7, 77, 5491, 3306, 5787, 3780,  297, 475, 23699},
    {71, "C15", 4, 29, 5845, 1712, 6142, 2185,  298, 474, 23996},
    {72, "C15", 5, 44, 5845, 2243, 6142, 2717,  298, 475, 24294},
    {73, "C15", 6, 61, 5845, 2775, 6142, 3248,  298, 474, 24592},
    {74, "C15", 7, 78, 5845, 3306, 6142, 3780,  298, 475, 24890},
    {75, "C16", 5, 45, 6200, 2243, 6496, 2717,  297, 475, 25188},
    {76, "C16", 6, 62, 6200, 2775, 6496, 3248,  297, 474, 25485},
    {77, "C16", 7, 79, 6200, 3306, 6496, 3780,  297, 475, 25782},
    {78, "C17", 5, 46, 6554, 2243, 6850, 2717,  297, 475, 26079},
    {79, "C17", 6, 63, 6554, 2775, 6850, 3248,  297, 474, 26376},
    {80, "C17", 7, 80, 6554, 3306, 6850, 3780,  297, 475, 26673},
};
// clang-format on

} // namespace

// Because Q_OBJECT is used in a .cpp file, the generated moc source has to be included at the end,
// after the class is complete.
class TestReportFieldTable : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with the test of the same name without "_data" and runs that test
    // once for each row added here.
    void fieldOrderMatchesTheSheet_data();
    void fieldOrderMatchesTheSheet();
    void levelOrderRunsLevelByLevelLeftToRight();
    void arrangingCopiesWholeRecordsIncludingVal();
    void stripWidthsAddUpToTheStrip();
    void levelRows();
    void captionsAndGroups_data();
    void captionsAndGroups();
    void columnsMissingFromUpperLevels();
    void numbersOutOfRange();
};

void TestReportFieldTable::fieldOrderMatchesTheSheet_data()
{
    // Only the index travels through the data table. The test looks up the expected cell itself,
    // and the row name carries field, code and level so that a failure can be traced to a cell.
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(expectedCells)); ++i) {
        const ExpectedCell& e = expectedCells[i];
        QTest::addRow("field %d (%s, level %d)", e.field, e.code, e.level) << i;
    }
}

// Takes one cell through every lookup that depends on its field number: geometry, level position,
// place in the strip and text.
void TestReportFieldTable::fieldOrderMatchesTheSheet()
{
    QFETCH(int, index);
    const ExpectedCell& e = expectedCells[index];
    // Guards the expected table itself: a row inserted or dropped out of sequence would otherwise
    // compare the wrong cells.
    QCOMPARE(e.field, index + 1);

    const ReportFieldTable fields = arrangeInFieldOrder(levelOrderCells());
    const TReportField& cell = fields[index];
    // Val starts at 0 in the built table; painting states are set on a copy afterwards.
    QCOMPARE(int(cell.Val), 0);
    QCOMPARE(cell.Left, e.left);
    QCOMPARE(cell.Top, e.top);
    QCOMPARE(cell.Right, e.right);
    QCOMPARE(cell.Bottom, e.bottom);
    QCOMPARE(cell.Width, e.width);
    QCOMPARE(cell.Height, e.height);
    // Width and Height are stored next to the edges they follow from, so both forms must agree.
    // For field 2, 2953 - 1239 + 1 = 1715.
    QCOMPARE(cell.Width, cell.Right - cell.Left + 1);
    QCOMPARE(cell.Height, cell.Bottom - cell.Top + 1);
    QVERIFY(cell.Height == 474 || cell.Height == 475);

    QCOMPARE(levelPositionOfField(e.field), e.position);
    // Takes the index from 0, unlike levelPositionOfField() and cellText(), which take the field
    // number from 1.
    QCOMPARE(stripX(fields, index), e.stripX);
    // A 475-row cell starts at strip row 0 and a 474-row cell at row 1, so both end at row 474: 0
    // + 475 - 1 and 1 + 474 - 1.
    QCOMPARE(stripFirstRow(cell), cell.Height == 475 ? 0 : 1);

    const ReportCellText text = cellText(e.field);
    QCOMPARE(text.code, QString::fromLatin1(e.code));
    QCOMPARE(text.level, e.level);
}

void TestReportFieldTable::levelOrderRunsLevelByLevelLeftToRight()
{
    const ReportFieldTable cells = levelOrderCells();
    for (const TReportField& cell : cells)
        QCOMPARE(int(cell.Val), 0);
    // Comparing neighbours is enough to prove the whole order. Top decides first and Left only
    // within a level: from A3 to B1 Left drops from 3365 to 885, but Top rises from 118 to 649.
    // The comparison is strict, so two cells at the same place fail too.
    for (int i = 1; i < ReportFieldCount; ++i) {
        const TReportField& before = cells[i - 1];
        const TReportField& after = cells[i];
        QVERIFY2(after.Top > before.Top || (after.Top == before.Top && after.Left > before.Left),
                 qPrintable(QStringLiteral("cells %1 and %2 of level order").arg(i).arg(i + 1)));
    }
    // Every position is taken by exactly one field.
    QSet<int> positions;
    for (int field = 1; field <= ReportFieldCount; ++field)
        positions.insert(levelPositionOfField(field));
    // Eighty distinct values with minimum 1 and maximum 80 can only be 1 to 80 without gaps. The
    // size check also comes first because the minimum and maximum of an empty set could not be
    // dereferenced.
    QCOMPARE(positions.size(), ReportFieldCount);
    QCOMPARE(*std::min_element(positions.begin(), positions.end()), 1);
    QCOMPARE(*std::max_element(positions.begin(), positions.end()), ReportFieldCount);
}

void TestReportFieldTable::arrangingCopiesWholeRecordsIncludingVal()
{
    ReportFieldTable levelCells = levelOrderCells();
    // Gives neighbouring cells different values 0, 1, 2, so a Val left behind while the geometry
    // moves shows up. Field 9 must receive the value of level index 15, which is 0, and not that
    // of index 8, which is 2.
    for (int i = 0; i < ReportFieldCount; ++i)
        levelCells[i].Val = std::uint8_t(i % 3);
    const ReportFieldTable fields = arrangeInFieldOrder(levelCells);
    for (int k = 0; k < ReportFieldCount; ++k) {
        // The field number is k + 1, and the position it yields counts from 1 as well, so 1 is
        // taken off again to index the array.
        const TReportField& from = levelCells[levelPositionOfField(k + 1) - 1];
        QCOMPARE(int(fields[k].Val), int(from.Val));
        QCOMPARE(fields[k].Left, from.Left);
        QCOMPARE(fields[k].Top, from.Top);
    }
    // Level and field order agree for the first eight cells only.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(levelPositionOfField(k + 1), k + 1);
    // The first field where the orders part: field order goes on down column C1 to level 4, while
    // level order first finishes level 3 at positions 8 to 15.
    QCOMPARE(levelPositionOfField(9), 16);
}

// The cells lie side by side in the strip without gaps or overlap, so their widths must use up
// StripWidth exactly.
void TestReportFieldTable::stripWidthsAddUpToTheStrip()
{
    const ReportFieldTable fields = arrangeInFieldOrder(levelOrderCells());
    int sum = 0;
    for (const TReportField& cell : fields)
        sum += cell.Width;
    QCOMPARE(sum, StripWidth);
    // An index one past the last cell is accepted here and gives the end of the strip, the sum of
    // all the widths.
    QCOMPARE(stripX(fields, ReportFieldCount), StripWidth);
    // The last column used, counted from 0: field 80 starts at 26673 and is 297 wide, so 26673 +
    // 297 - 1 = 26969.
    QCOMPARE(stripX(fields, ReportFieldCount - 1) + fields[ReportFieldCount - 1].Width - 1, 26969);
}

void TestReportFieldTable::levelRows()
{
    struct Row
    {
        int top, bottom;
        const char* label;
    };
    // Top and bottom repeat the values the cells of each level have in the expected table, so the
    // level rows and the cells cannot drift apart unnoticed.
    const Row rows[] = {
        {118, 591, "Ненамеренное поведение"},
        {649, 1122, "Намеренное поведение"},
        {1180, 1654, "Нестандартное общение"},
        {1712, 2185, "Стандартное общение"},
        {2243, 2717, "Конкретные символы"},
        {2775, 3248, "Абстрактные символы"},
        {3306, 3780, "Язык"},
    };
    const auto& levels = reportLevels();
    for (int i = 0; i < ReportLevelCount; ++i) {
        QCOMPARE(levels[i].number, i + 1);
        QCOMPARE(levels[i].top, rows[i].top);
        QCOMPARE(levels[i].bottom, rows[i].bottom);
        QCOMPARE(levels[i].label, QString::fromUtf8(rows[i].label));
        // Levels 1, 2, 4 and 6 are 474 rows high, levels 3, 5 and 7 are 475.
        const bool tall = levels[i].number == 3 || levels[i].number == 5 || levels[i].number == 7;
        // Both edges count: 591 - 118 + 1 = 474 for level 1, and 1654 - 1180 + 1 = 475 for level
        // 3.
        QCOMPARE(levels[i].bottom - levels[i].top + 1, tall ? 475 : 474);
    }
}

void TestReportFieldTable::captionsAndGroups_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("group");
    // One row per code instead of one per field, since caption and group have to be the same on
    // every level where the code occurs.
    const char* const rows[][3] = {
        {"A1", "Выражение дискомфорта", ""},
        {"A2", "Выражение комфорта", ""},
        {"A3", "Проявляет интерес к другим людям", ""},
        {"B1", "Протестует", ""},
        {"B2", "Продолжает действие", ""},
        {"B3", "Желает получить больше", ""},
        {"B4", "Привлекает внимание", ""},
        {"C1", "Отказывается, отклоняет", "Отказ"},
        {"C2", "Просит продолжить действие", "Получение"},
        {"C3", "Просит новое действие", "Получение"},
        {"C4", "Просит чего-то больше", "Получение"},
        {"C5", "Делает выбор", "Получение"},
        {"C6", "Просит новый предмет", "Получение"},
        {"C7", "Просит дать отсутствующий предмет", "Получение"},
        {"C8", "Требует внимания", "Социальное взаимодействие"},
        {"C9", "Демонстрирует привязанность", "Социальное взаимодействие"},
        {"C10", "Приветствует людей", "Социальное взаимодействие"},
        {"C11", "Предлагает, делится", "Социальное взаимодействие"},
        {"C12", "Привлекает ваше внимание к чему-либо", "Социальное взаимодействие"},
        {"C13", "Вежливые формы общения", "Социальное взаимодействие"},
        {"C14", "Отвечает на закрытые вопросы (с вариантами «да» или «нет»)", "Информация"},
        {"C15", "Задает вопросы", "Информация"},
        {"C16", "Называет предметы и людей", "Информация"},
        {"C17", "Комментирует", "Информация"},
    };
    // The code serves both as the row's name and as the value searched for. The texts go through
    // fromUtf8 because they hold Cyrillic letters.
    for (const auto& r : rows)
        QTest::newRow(r[0]) << QString::fromUtf8(r[0]) << QString::fromUtf8(r[1]) << QString::fromUtf8(r[2]);
}

void TestReportFieldTable::captionsAndGroups()
{
    QFETCH(QString, code);
    QFETCH(QString, caption);
    QFETCH(QString, group);
    // Counts the matching fields so that a code found nowhere fails at the end instead of passing
    // without a single comparison.
    int cells = 0;
    for (int field = 1; field <= ReportFieldCount; ++field) {
        const ReportCellText text = cellText(field);
        if (text.code != code)
            continue;
        ++cells;
        QCOMPARE(text.caption, caption);
        QCOMPARE(text.group, group);
    }
    QVERIFY(cells > 0);
}

void TestReportFieldTable::columnsMissingFromUpperLevels()
{
    // Collects the levels under each code, so that a column absent from an upper level shows as a
    // missing number: C7 has no cell on levels 3 and 4.
    QMultiMap<QString, int> levelsOfCode;
    for (int field = 1; field <= ReportFieldCount; ++field)
        levelsOfCode.insert(cellText(field).code, cellText(field).level);
    auto levelsOf = [&levelsOfCode](const char* code) {
        QList<int> levels = levelsOfCode.values(QString::fromLatin1(code));
        // values() returns the latest insertion first, which would give 7, 6, 5, 4, 3 for C1, so
        // the levels are sorted before comparing.
        std::sort(levels.begin(), levels.end());
        return levels;
    };
    QCOMPARE(levelsOf("C1"), QList<int>({3, 4, 5, 6, 7}));
    QCOMPARE(levelsOf("C7"), QList<int>({5, 6, 7}));
    QCOMPARE(levelsOf("C10"), QList<int>({4, 5, 6, 7}));
    QCOMPARE(levelsOf("C15"), QList<int>({4, 5, 6, 7}));
    QCOMPARE(levelsOf("C16"), QList<int>({5, 6, 7}));
    QCOMPARE(levelsOf("C17"), QList<int>({5, 6, 7}));
    QCOMPARE(levelsOf("A2"), QList<int>({1}));
    QCOMPARE(levelsOf("B4"), QList<int>({2}));
}

void TestReportFieldTable::numbersOutOfRange()
{
    // The nearest numbers outside 1 to 80 on either side. Position 0 means "no such field" and
    // cannot be mistaken for a real one, since positions start at 1; callers must check it before
    // subtracting 1 for an index.
    QCOMPARE(levelPositionOfField(0), 0);
    QCOMPARE(levelPositionOfField(81), 0);
    // An unknown field yields a text with an empty code, which is how a caller can tell it from a
    // real cell.
    QVERIFY(cellText(0).code.isEmpty());
    QVERIFY(cellText(81).code.isEmpty());
}

// Runs the tests without creating an application object, so code called from here must not depend
// on one.
QTEST_APPLESS_MAIN(TestReportFieldTable)
#include "tst_reportfields.moc"
