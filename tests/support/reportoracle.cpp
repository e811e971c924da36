/*
 * Judges a rendered report sheet by sampling pixels at fixed coordinates. sheetProblems loads a
 * saved PNG, stops if it is unreadable or has the wrong size, notes alpha and resolution faults,
 * and passes the image to cellProblems. That function converts it to 32-bit ARGB and runs
 * cellProblem on the 80 cells, asking the caller's function for the state of each field number.
 * Results are lists of readable messages, empty when the checks found nothing.
 */
#include "reportoracle.h"

#include <QImageReader>
#include <QPoint>

namespace ReportOracle {

namespace {

// Written out from the sheet's design: field, code, left, top, right, bottom.
const std::array<Cell, 80> Cells = {{
    {1, "A1", 885, 118, 1181, 591},      {2, "A2", 1239, 118, 2953, 591},
    {3, "A3", 3365, 118, 4016, 591},     {4, "B1", 885, 649, 1181, 1122},
    {5, "B2", 1239, 649, 1890, 1122},    {6, "B3", 1948, 649, 2953, 1122},
    {7, "B4", 3365, 649, 4016, 1122},    {8, "C1", 885, 1180, 1181, 1654},
    {9, "C1", 885, 1712, 1181, 2185},    {10, "C1", 885, 2243, 1181, 2717},
    {11, "C1", 885, 2775, 1181, 3248},   {12, "C1", 885, 3306, 1181, 3780},
    {13, "C2", 1239, 1180, 1536, 1654},  {14, "C2", 1239, 1712, 1536, 2185},
    {15, "C2", 1239, 2243, 1536, 2717},  {16, "C2", 1239, 2775, 1536, 3248},
    {17, "C2", 1239, 3306, 1536, 3780},  {18, "C3", 1594, 1180, 1890, 1654},
    {19, "C3", 1594, 1712, 1890, 2185},  {20, "C3", 1594, 2243, 1890, 2717},
    {21, "C3", 1594, 2775, 1890, 3248},  {22, "C3", 1594, 3306, 1890, 3780},
    {23, "C4", 1948, 1180, 2244, 1654},  {24, "C4", 1948, 1712, 2244, 2185},
    {25, "C4", 1948, 2243, 2244, 2717},  {26, "C4", 1948, 2775, 2244, 3248},
    {27, "C4", 1948, 3306, 2244, 3780},  {28, "C5", 2302, 1180, 2599, 1654},
    {29, "C5", 2302, 1712, 2599, 2185},  {30, "C5", 2302, 2243, 2599, 2717},
    {31, "C5", 2302, 2775, 2599, 3248},  {32, "C5", 2302, 3306, 2599, 3780},
    {33, "C6", 2657, 1180, 2953, 1654},  {34, "C6", 2657, 1712, 2953, 2185},
    {35, "C6", 2657, 2243, 2953, 2717},  {36, "C6", 2657, 2775, 2953, 3248},
    {37, "C6", 2657, 3306, 2953, 3780},  {38, "C7", 3011, 2243, 3307, 2717},
    {39, "C7", 3011, 2775, 3307, 3248},  {40, "C7", 3011, 3306, 3307, 3780},
    {41, "C8", 3365, 1180, 3661, 1654},  {42, "C8", 3365, 1712, 3661, 2185},
    {43, "C8", 3365, 2243, 3661, 2717},  {44, "C8", 3365, 2775, 3661, 3248},
    {45, "C8", 3365, 3306, 3661, 3780},  {46, "C9", 3720, 1180, 4016, 1654},
    {47, "C9", 3720, 1712, 4016, 2185},  {48, "C9", 3720, 2243, 4016, 2717},
    {49, "C9", 3720, 2775, 4016, 3248},  {50, "C9", 3720, 3306, 4016, 3780},
    {51, "C10", 4074, 1712, 4370, 2185}, {52, "C10", 4074, 2243, 4370, 2717},
    {53, "C10", 4074, 2775, 4370, 3248}, {54, "C10", 4074, 3306, 4370, 3780},
    {55, "C11", 4428, 1712, 4724, 2185}, {56, "C11", 4428, 2243, 4724, 2717},
    {57, "C11", 4428, 2775, 4724, 3248}, {58, "C11", 4428, 3306, 4724, 3780},
    {59, "C12", 4782, 1712, 5079, 2185}, {60, "C12", 4782, 2243, 5079, 2717},
    {61, "C12", 4782, 2775, 5079, 3248}, {62, "C12", 4782, 3306, 5079, 3780},
    {63, "C13", 5137, 1712, 5433, 2185}, {64, "C13", 5137, 2243, 5433, 2717},
    {65, "C13", 5137, 2775, 5433, 3248}, {66, "C13", 5137, 3306, 5433, 3780},
    {67, "C14", 5491, 1712, 5787, 2185}, {68, "C14", 5491, 2243, 5787, 2717},
    {69, "C14", 5491, 2775, 5787, 3248}, {70, "C14", 5491, 3306, 5787, 3780},
    {71, "C15", 5845, 1712, 6142, 2185}, {72, "C15", 5845, 2243, 6142, 2717},
    {73, "C15", 5845, 2775, 6142, 3248}, {74, "C15", 5845, 3306, 6142, 3780},
    {75, "C16", 6200, 2243, 6496, 2717}, {76, "C16", 6200, 2775, 6496, 3248},
    {77, "C16", 6200, 3306, 6496, 3780}, {78, "C17", 6554, 2243, 6850, 2717},
    {79, "C17", 6554, 2775, 6850, 3248}, {80, "C17", 6554, 3306, 6850, 3780},
}};

QString hex(QRgb colour)
{
    return QString::number(colour, 16);
}

// Compares all 32 bits, alpha included, so a slightly different shade or a translucent pixel is a
// problem. An empty string means a match.
QString pixelProblem(const QImage& sheet, const Cell& cell, QPoint at, QRgb expected, const char* what)
{
    const QRgb actual = sheet.pixel(at);
    if (actual == expected)
        return {};
    return QStringLiteral("field %1 (%2): %3 pixel (%4, %5) is %6, not %7")
        .arg(cell.field)
        .arg(QLatin1String(cell.code), QLatin1String(what))
        .arg(at.x())
        .arg(at.y())
        .arg(hex(actual), hex(expected));
}

// Goes from a few samples to a full scan and returns at the first fault, so a cell yields at most
// one message. The sheet must be Format_ARGB32 and contain the whole cell, because the scan reads
// raw rows without bounds checks.
QString cellProblem(const QImage& sheet, const Cell& cell, int state)
{
    const QRgb fill = fillOf(state);
    // The frame samples keep away from the corners, where one side's pixels could stand in for a
    // missing neighbour. For field 1 (885, 118, 1181, 591) the middle row is 354 and the near
    // columns are 897 and 1169.
    const int middleY = (cell.top + cell.bottom) / 2;
    const int nearLeft = cell.left + 12;
    const int nearRight = cell.right - 12;
    // The frame is 2 pixels on every side (a painted cell's right side is 3: its slice brings
    // its own frame beside the sheet's).
    const QList<QPoint> frame = {
        {cell.left, middleY},    {cell.left + 1, middleY},     {cell.right - 1, middleY},
        {cell.right, middleY},   {nearLeft, cell.top},         {nearLeft, cell.top + 1},
        {nearRight, cell.top},   {nearRight, cell.top + 1},    {nearLeft, cell.bottom - 1},
        {nearLeft, cell.bottom}, {nearRight, cell.bottom - 1}, {nearRight, cell.bottom}};
    for (const QPoint& at : frame) {
        const QString problem = pixelProblem(sheet, cell, at, Black, "frame");
        if (!problem.isEmpty())
            return problem;
    }
    // Right inside the frame, on all four sides: a cell painted a row or a column off shows here.
    const QList<QPoint> inside = {{cell.left + 2, cell.top + 2},    {cell.right - 3, cell.top + 2},
                                  {cell.left + 2, cell.bottom - 2}, {cell.right - 3, cell.bottom - 2},
                                  {cell.left + 2, middleY},         {cell.right - 3, middleY},
                                  {nearLeft, cell.top + 2},         {nearLeft, cell.bottom - 2}};
    // On the right the samples sit at right - 3, since a painted cell's third black column falls
    // on right - 2: for field 1, 1178 is sampled and 1179 is left out.
    for (const QPoint& at : inside) {
        const QString problem = pixelProblem(sheet, cell, at, fill, "inner");
        if (!problem.isEmpty())
            return problem;
    }
    // Most of the inside has the fill (the printed texts take the rest), and no pixel has the
    // other state's fill.
    qint64 matching = 0;
    qint64 area = 0;
    // One pixel further in than the samples: field 1 gives columns 888 to 1177 and rows 121 to
    // 588, which is 290 x 468 = 135720 pixels.
    for (int y = cell.top + 3; y <= cell.bottom - 3; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(sheet.constScanLine(y));
        for (int x = cell.left + 3; x <= cell.right - 4; ++x, ++area) {
            // The expected fill is tested first, so the second branch meets a fill colour only
            // where it is wrong: either one in a white cell, the other one in a painted cell. A
            // single such pixel fails the cell.
            if (row[x] == fill)
                ++matching;
            else if (row[x] == Emerging || row[x] == Mastered)
                return QStringLiteral("field %1 (%2): pixel (%3, %4) has the fill %5 in a cell of state %6")
                    .arg(cell.field)
                    .arg(QLatin1String(cell.code))
                    .arg(x)
                    .arg(y)
                    .arg(hex(row[x]))
                    .arg(state);
        }
    }
    // Strictly more than half must match: of 135720 pixels, 67860 still fail and 67861 pass.
    if (matching * 2 <= area)
        return QStringLiteral("field %1 (%2): only %3 of %4 inner pixels are %5")
            .arg(cell.field)
            .arg(QLatin1String(cell.code))
            .arg(matching)
            .arg(area)
            .arg(hex(fill));
    return {};
}

} // namespace

const std::array<Cell, 80>& cells()
{
    return Cells;
}

// Any state other than 1 and 2 counts as unpainted, not just 0.
QRgb fillOf(int state)
{
    return state == 1 ? Emerging : state == 2 ? Mastered : White;
}

QStringList cellProblems(const QImage& image, const std::function<int(int field)>& stateOfField)
{
    // The scan casts rows to QRgb, which needs this layout; a PNG may load in another one.
    const QImage sheet = image.convertToFormat(QImage::Format_ARGB32);
    QStringList problems;
    for (const Cell& cell : Cells) {
        const QString problem = cellProblem(sheet, cell, stateOfField(cell.field));
        if (!problem.isEmpty())
            problems << problem;
    }
    return problems;
}

QStringList sheetProblems(const QString& pngPath, const std::function<int(int field)>& stateOfField)
{
    QImageReader reader(pngPath);
    // At 4 bytes a pixel the sheet takes about 133 MiB, more than the 128 MB Qt 6 allows by
    // default. The setting is static, so it stays raised for later readers in the process.
    reader.setAllocationLimit(512);
    const QImage sheet = reader.read();
    if (sheet.isNull())
        return {QStringLiteral("%1 cannot be read as an image (%2)").arg(pngPath, reader.errorString())};
    // Has to stop here: the cells reach column 6850 and row 3780, which a smaller image may not
    // have.
    if (sheet.size() != QSize(7016, 4961))
        return {QStringLiteral("size %1 x %2").arg(sheet.width()).arg(sheet.height())};
    QStringList problems;
    if (!sheet.hasAlphaChannel())
        problems << QStringLiteral("no alpha channel");
    // 600 dpi.
    if (sheet.dotsPerMeterX() != 23622 || sheet.dotsPerMeterY() != 23622)
        problems << QStringLiteral("resolution %1 x %2 dots per metre")
                        .arg(sheet.dotsPerMeterX())
                        .arg(sheet.dotsPerMeterY());
    return problems + cellProblems(sheet, stateOfField);
}

} // namespace ReportOracle
