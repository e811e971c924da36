/*
 * Two constant tables describe the cells of the report sheet, and the first use expands them into
 * one list of 80 cells in field order. Sorting that list by level and left edge gives each field's
 * place in level order. levelOrderCells and arrangeInFieldOrder share this mapping, so the second
 * turns the first one's order back into field order. Both lists are built once, on first use, and
 * only read afterwards. A cell's pixel columns come from the cell tables, its pixel rows from the
 * level table.
 */
#include "reportfields.h"

#include <algorithm>
#include <vector>

namespace {

// A cell of levels 1 and 2, spanning one or more whole columns.
struct WideCell
{
    const char* code;
    int level;
    int left;
    int right;
    const char* caption;
};

// The order here fixes field numbers 1 to 7. Codes and captions are decoded as UTF-8, so the
// literals must hold UTF-8 bytes.
const WideCell wideCells[] = {
    {"A1", 1, 885, 1181, "Выражение дискомфорта"},
    {"A2", 1, 1239, 2953, "Выражение комфорта"},
    {"A3", 1, 3365, 4016, "Проявляет интерес к другим людям"},
    {"B1", 2, 885, 1181, "Протестует"},
    {"B2", 2, 1239, 1890, "Продолжает действие"},
    {"B3", 2, 1948, 2953, "Желает получить больше"},
    {"B4", 2, 3365, 4016, "Привлекает внимание"},
};

// A column of levels 3 to 7: it has a cell in every level from firstLevel down to level 7.
struct Column
{
    int left;
    int right;
    int firstLevel;
    const char* caption;
    const char* group;
};

// The order here fixes the codes C1 to C17 and field numbers 8 to 80, so moving a row renumbers
// fields. The columns make 73 cells (eight of five levels, six of four, three of three), which
// with the 7 wide cells gives ReportFieldCount. The functions below index the list up to that
// count without checking its size.
const Column columns[] = {
    {885, 1181, 3, "Отказывается, отклоняет", "Отказ"},
    {1239, 1536, 3, "Просит продолжить действие", "Получение"},
    {1594, 1890, 3, "Просит новое действие", "Получение"},
    {1948, 2244, 3, "Просит чего-то больше", "Получение"},
    {2302, 2599, 3, "Делает выбор", "Получение"},
    {2657, 2953, 3, "Просит новый предмет", "Получение"},
    {3011, 3307, 5, "Просит дать отсутствующий предмет", "Получение"},
    {3365, 3661, 3, "Требует внимания", "Социальное взаимодействие"},
    {3720, 4016, 3, "Демонстрирует привязанность", "Социальное взаимодействие"},
    {4074, 4370, 4, "Приветствует людей", "Социальное взаимодействие"},
    {4428, 4724, 4, "Предлагает, делится", "Социальное взаимодействие"},
    {4782, 5079, 4, "Привлекает ваше внимание к чему-либо", "Социальное взаимодействие"},
    {5137, 5433, 4, "Вежливые формы общения", "Социальное взаимодействие"},
    {5491, 5787, 4, "Отвечает на закрытые вопросы (с вариантами «да» или «нет»)", "Информация"},
    {5845, 6142, 4, "Задает вопросы", "Информация"},
    {6200, 6496, 5, "Называет предметы и людей", "Информация"},
    {6554, 6850, 5, "Комментирует", "Информация"},
};

struct CellSpec
{
    ReportCellText text;
    int left;
    int right;
};

// The 80 cells in field order: the wide cells, then column by column, each column top-down.
const std::vector<CellSpec>& fieldOrderSpecs()
{
    static const std::vector<CellSpec> specs = [] {
        std::vector<CellSpec> all;
        for (const WideCell& c : wideCells)
            all.push_back({{QString::fromUtf8(c.code), QString::fromUtf8(c.caption), c.level, QString()},
                           c.left,
                           c.right});
        int number = 1;
        // C1 starts at level 3 and takes fields 8 to 12, then C2 takes 13 to 17; the cells of one
        // column share its code and differ in level.
        for (const Column& c : columns) {
            const QString code = QStringLiteral("C%1").arg(number++);
            for (int level = c.firstLevel; level <= ReportLevelCount; ++level)
                all.push_back({{code, QString::fromUtf8(c.caption), level, QString::fromUtf8(c.group)},
                               c.left,
                               c.right});
        }
        return all;
    }();
    return specs;
}

// Position (from 1) in level order of each field, by field index from 0.
const std::array<int, ReportFieldCount>& levelPositions()
{
    static const std::array<int, ReportFieldCount> positions = [] {
        const std::vector<CellSpec>& specs = fieldOrderSpecs();
        std::array<int, ReportFieldCount> byLevel{};
        for (int i = 0; i < ReportFieldCount; ++i)
            byLevel[i] = i;
        // Cells of one level have different left edges, so no two compare equal and the result
        // does not depend on how std::sort treats ties.
        std::sort(byLevel.begin(), byLevel.end(), [&specs](int a, int b) {
            if (specs[a].text.level != specs[b].text.level)
                return specs[a].text.level < specs[b].text.level;
            return specs[a].left < specs[b].left;
        });
        std::array<int, ReportFieldCount> result{};
        // byLevel gives the field index at each position; this inverts it. Field 13 (C2 at level
        // 3) comes after the seven wide cells and C1's level 3 cell, so result[12] is 9.
        for (int position = 0; position < ReportFieldCount; ++position)
            result[byLevel[position]] = position + 1;
        return result;
    }();
    return positions;
}

TReportField cellOf(const CellSpec& spec)
{
    const ReportLevel& level = reportLevels()[spec.text.level - 1];
    TReportField cell;
    cell.Left = spec.left;
    cell.Top = level.top;
    cell.Right = spec.right;
    cell.Bottom = level.bottom;
    // Both edges belong to the cell, hence the added 1: columns 885 to 1181 give a width of 297.
    cell.Width = cell.Right - cell.Left + 1;
    cell.Height = cell.Bottom - cell.Top + 1;
    return cell;
}

bool validField(int fieldNum)
{
    return fieldNum >= 1 && fieldNum <= ReportFieldCount;
}

} // namespace

const std::array<ReportLevel, ReportLevelCount>& reportLevels()
{
    static const std::array<ReportLevel, ReportLevelCount> levels = {{
        {1, 118, 591, QStringLiteral("Ненамеренное поведение")},
        {2, 649, 1122, QStringLiteral("Намеренное поведение")},
        {3, 1180, 1654, QStringLiteral("Нестандартное общение")},
        {4, 1712, 2185, QStringLiteral("Стандартное общение")},
        {5, 2243, 2717, QStringLiteral("Конкретные символы")},
        {6, 2775, 3248, QStringLiteral("Абстрактные символы")},
        {7, 3306, 3780, QStringLiteral("Язык")},
    }};
    return levels;
}

ReportFieldTable levelOrderCells()
{
    const std::vector<CellSpec>& specs = fieldOrderSpecs();
    ReportFieldTable cells;
    for (int i = 0; i < ReportFieldCount; ++i)
        cells[levelPositions()[i] - 1] = cellOf(specs[i]);
    return cells;
}

int levelPositionOfField(int fieldNum)
{
    return validField(fieldNum) ? levelPositions()[fieldNum - 1] : 0;
}

ReportFieldTable arrangeInFieldOrder(const ReportFieldTable& levelCells)
{
    ReportFieldTable fields;
    // k + 1 stays within 1..80, so the lookup never gives its out-of-range 0 and the index never
    // becomes -1.
    for (int k = 0; k < ReportFieldCount; ++k)
        fields[k] = levelCells[levelPositionOfField(k + 1) - 1];
    return fields;
}

// In the sheet's field order, index 0 gives 0, index 1 gives 297 (A1) and index 2 gives 2012 (A1
// and the 1715 of A2). An index of 80 or more gives the whole sum, 26970, which is StripWidth.
int stripX(const ReportFieldTable& fieldOrder, int fieldIndex0)
{
    int x = 0;
    for (int k = 0; k < fieldIndex0 && k < ReportFieldCount; ++k)
        x += fieldOrder[k].Width;
    return x;
}

int stripFirstRow(const TReportField& cell)
{
    // Levels 3, 5 and 7 are 475 rows high and give 0; the other levels are 474 high and give 1.
    return cell.Height == StripHeight ? 0 : 1;
}

ReportCellText cellText(int fieldNum)
{
    if (!validField(fieldNum))
        return {QString(), QString(), 0, QString()};
    return fieldOrderSpecs()[fieldNum - 1].text;
}
