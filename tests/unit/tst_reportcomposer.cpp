// Painting the report cells from the palette strips, on a small sheet laid out like the real one.
#include "reportcomposer.h"
#include "reportimagefixture.h"

#include <QPainter>
#include <QtTest>

using namespace smallsheet;

namespace {

// The first pixel that differs between two images outside a rectangle, or a null point.
QPoint differenceOutside(const QImage& a, const QImage& b, const QRect& allowed)
{
    // Rows are scanned top to bottom and left to right over the size of a, so b must be at least
    // as large. pixel() converts to QRgb, so colours are compared, not stored bytes.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!allowed.contains(x, y) && a.pixel(x, y) != b.pixel(x, y))
                return QPoint(x, y);
    return QPoint();
}

QString hex(QRgb pixel)
{
    // The alpha comes first, so qRgba(253, 226, 114, 77) reads 4dfde272 in a failure message.
    return QString::number(pixel, 16);
}

} // namespace

// Qt Test runs each _data slot first and then its test once per row. The tests share no state:
// each builds its own table with fields(), in which no cell is painted, sets the Val it needs and
// then makes the sheet and strips from that table.
class TestReportComposer : public QObject
{
    Q_OBJECT

private slots:
    void paintedCell_data();
    void paintedCell();
    void unpaintedStatesLeaveTheTemplate_data();
    void unpaintedStatesLeaveTheTemplate();
    void eachCellTakesItsOwnSlice_data();
    void eachCellTakesItsOwnSlice();
    void middleColumnIsLeftOut();
    void alphaIsKept_data();
    void alphaIsKept();
    void sameResultAsQPainter();
    void geometryOutsideTheImagesIsRefused_data();
    void geometryOutsideTheImagesIsRefused();
};

void TestReportComposer::paintedCell_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<int>("state");
    // Fields 0 and 20 are 8 and 9 pixels wide, 474 and 475 rows high; 79 is the last slice.
    for (int field : {0, 20, 79})
        for (int state : {1, 2})
            QTest::addRow("field %d state %d", field, state) << field << state;
}

void TestReportComposer::paintedCell()
{
    QFETCH(int, field);
    QFETCH(int, state);
    ReportFieldTable table = fields();
    table[std::size_t(field)].Val = std::uint8_t(state);
    const QImage original = sheetTemplate(table);
    // QImage shares its pixels until one copy is written to, so original keeps the bare template
    // for the comparison at the end.
    QImage sheet = original;
    composeReport(sheet, strip(table, emergingFill), strip(table, masteredFill), table);

    const TReportField& cell = table[std::size_t(field)];
    const QRgb fill = state == 1 ? emergingFill : masteredFill;
    // The strip row that lands on cell.Top. A strip pixel at row y therefore shows at cell.Top + y
    // - top, which is how both marks are placed below.
    const int top = cell.Height == StripHeight ? 0 : 1;
    const QPoint leftMarkAt(cell.Left + leftMark(cell.Width).x(), cell.Top + leftMark(cell.Width).y() - top);
    // One column further left than in the strip: the slice loses its middle column, so what lies
    // right of the middle moves over by one.
    const QPoint rightMarkAt(cell.Left + rightMark(cell.Width).x() - 1,
                             cell.Top + rightMark(cell.Width).y() - top);
    for (int y = cell.Top; y <= cell.Bottom; ++y)
        for (int x = cell.Left; x <= cell.Right; ++x) {
            // The slice's frame on Left, Left + 1, Right - 2, Right - 1 and Top, Top + 1,
            // Bottom - 1; the template's own frame at Right and Bottom.
            const bool frame =
                x <= cell.Left + 1 || x >= cell.Right - 2 || y <= cell.Top + 1 || y >= cell.Bottom - 1;
            // The marks lie inside the slice and override the fill. Their colour depends on the
            // field number, so a slice taken from another field's place shows up here even though
            // frame and fill look alike.
            QRgb expected = frame ? black : fill;
            if (QPoint(x, y) == leftMarkAt || QPoint(x, y) == rightMarkAt)
                expected = markColour(field);
            if (sheet.pixel(x, y) != expected)
                QFAIL(qPrintable(QString("pixel (%1, %2) is %3, expected %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(hex(sheet.pixel(x, y)), hex(expected))));
        }
    // Only this cell has a state, so the rest of the sheet must still be the template.
    QCOMPARE(differenceOutside(sheet, original, cellRect(cell)), QPoint());
}

void TestReportComposer::unpaintedStatesLeaveTheTemplate_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("state 0") << 0;
    // Values an assessment file should not hold: there is no strip for them.
    QTest::newRow("state 3") << 3;
    // The largest value Val can hold after the cast to std::uint8_t.
    QTest::newRow("state 255") << 255;
}

void TestReportComposer::unpaintedStatesLeaveTheTemplate()
{
    QFETCH(int, state);
    ReportFieldTable table = fields();
    // Every cell gets the state, so a single one painted by mistake makes the images differ.
    for (TReportField& cell : table)
        cell.Val = std::uint8_t(state);
    const QImage original = sheetTemplate(table);
    QImage sheet = original;
    composeReport(sheet, strip(table, emergingFill), strip(table, masteredFill), table);
    QCOMPARE(sheet, original);
}

void TestReportComposer::eachCellTakesItsOwnSlice_data()
{
    QTest::addColumn<int>("field");
    for (int field : {0, 1, 21, 58, 79})
        QTest::addRow("field %d alone", field) << field;
}

void TestReportComposer::eachCellTakesItsOwnSlice()
{
    // The running strip position moves on past unpainted fields too.
    QFETCH(int, field);
    ReportFieldTable table = fields();
    // All fields before this one stay at state 0, yet their widths still count: field 1 must start
    // at strip column 8, the width of field 0, not at column 0.
    table[std::size_t(field)].Val = 2;
    QImage sheet = sheetTemplate(table);
    composeReport(sheet, strip(table, emergingFill), strip(table, masteredFill), table);
    const TReportField& cell = table[std::size_t(field)];
    const int top = cell.Height == StripHeight ? 0 : 1;
    // The left mark is enough here. It lies before the dropped middle column, so its x needs no
    // correction.
    QCOMPARE(
        hex(sheet.pixel(cell.Left + leftMark(cell.Width).x(), cell.Top + leftMark(cell.Width).y() - top)),
        hex(markColour(field)));
}

void TestReportComposer::middleColumnIsLeftOut()
{
    ReportFieldTable table = fields();
    table[1].Val = 1; // 9 pixels wide: columns 0..3 stay, 4 goes, 5..8 move one left
    QImage stripImage = strip(table, emergingFill);
    const int sliceX = table[0].Width;
    const int row = 100;
    // Columns 2 to 6 are the inside of the 9-pixel slice, between two frame columns on each side.
    // Each gets its own red value, 20 to 60, so the columns can be told apart after composing.
    for (int c = 2; c <= 6; ++c)
        stripImage.setPixel(sliceX + c, row, qRgb(10 * c, 0, 0));
    QImage sheet = sheetTemplate(table);
    composeReport(sheet, stripImage, strip(table, masteredFill), table);

    const TReportField& cell = table[1];
    // This cell starts at strip row 1, so strip row 100 shows 99 rows below cell.Top.
    const int y = cell.Top + row - 1;
    QList<int> shown;
    for (int x = cell.Left + 2; x <= cell.Left + 5; ++x)
        shown << qRed(sheet.pixel(x, y)) / 10;
    // Red 40, the middle column 4, is gone, and columns 5 and 6 have closed the gap.
    QCOMPARE(shown, QList<int>({2, 3, 5, 6}));
    // The two sides of the gap: target column 3 still reads source column 3, and target column 4
    // already reads 5.
    QCOMPARE(stretchedSourceColumn(3, 9), 3);
    QCOMPARE(stretchedSourceColumn(4, 9), 5);
}

void TestReportComposer::alphaIsKept_data()
{
    QTest::addColumn<QImage::Format>("format");
    QTest::newRow("ARGB32") << QImage::Format_ARGB32;
    // This format stores its bytes as R, G, B, A, while ARGB32 is a 32-bit value 0xAARRGGBB.
    // Copying raw pixels from one layout to the other would mix up the channels.
    QTest::newRow("RGBA8888") << QImage::Format_RGBA8888;
}

void TestReportComposer::alphaIsKept()
{
    QFETCH(QImage::Format, format);
    ReportFieldTable table = fields();
    table[0].Val = 1;
    QImage sheet = sheetTemplate(table, format);
    const QPoint inside(table[0].Left + 3, table[0].Top + 50);
    // The alpha is set before composing, in a spot that will be painted. Afterwards the colour
    // must come from the strip and the 77 from the sheet.
    sheet.setPixel(inside, qRgba(255, 255, 255, 77));
    composeReport(sheet, strip(table, emergingFill), strip(table, masteredFill), table);
    QCOMPARE(sheet.format(), format);
    QCOMPARE(hex(sheet.pixel(inside)), hex(qRgba(253, 226, 114, 77)));
}

void TestReportComposer::sameResultAsQPainter()
{
    // In slices this narrow QPainter's nearest-neighbour drawImage leaves out the same middle
    // column, so the two compositions agree to the pixel.
    const ReportFieldTable table = withStates(fields(), "all");
    // Indexed by Val - 1 below, so every cell of the table must have state 1 or 2.
    const QImage strips[] = {strip(table, emergingFill), strip(table, masteredFill)};
    QImage ours = sheetTemplate(table);
    composeReport(ours, strips[0], strips[1], table);

    QImage painted = sheetTemplate(table);
    QPainter painter(&painted);
    int x = 0;
    for (const TReportField& cell : table) {
        const int top = cell.Height == StripHeight ? 0 : 1;
        // The target is one column narrower than the source, Width - 1 against Width, which makes
        // QPainter drop a column. Right and Bottom stay outside it and keep the template's frame.
        painter.drawImage(QRect(cell.Left, cell.Top, cell.Width - 1, cell.Height - 1), strips[cell.Val - 1],
                          QRect(x, top, cell.Width, cell.Height - 1));
        // Slices lie side by side in field order, so the position advances by the full width, not
        // by the width drawn.
        x += cell.Width;
    }
    // The painter must be finished with the image before its pixels are read.
    painter.end();
    // An empty rectangle contains no point, so the whole sheet is compared.
    QCOMPARE(differenceOutside(ours, painted, QRect()), QPoint());
}

void TestReportComposer::geometryOutsideTheImagesIsRefused_data()
{
    QTest::addColumn<int>("sheetWidth");
    QTest::addColumn<int>("stripWidth");
    QTest::addColumn<int>("stripHeight");
    const ReportFieldTable table = fields();
    const int sheetWidth = sheetTemplate(table).width();
    const int stripWidth = strip(table, emergingFill).width();
    // A sheet this wide has columns 0 to Right - 1, one short of the last column of field 19.
    QTest::newRow("sheet too narrow") << table[19].Right << stripWidth << StripHeight;
    QTest::newRow("strip too narrow") << sheetWidth << stripWidth - 1 << StripHeight;
    QTest::newRow("strip too low") << sheetWidth << stripWidth << 473;
}

void TestReportComposer::geometryOutsideTheImagesIsRefused()
{
    QFETCH(int, sheetWidth);
    QFETCH(int, stripWidth);
    QFETCH(int, stripHeight);
    const ReportFieldTable table = fields(); // no cell painted: the check does not depend on it
    const int sheetHeight = sheetTemplate(table).height();
    QVERIFY_THROWS_EXCEPTION(
        std::invalid_argument,
        ReportComposer::checkGeometry(table, sheetWidth, sheetHeight, stripWidth, stripHeight));
    // Images larger than needed are accepted. An exception thrown here would fail the test.
    ReportComposer::checkGeometry(table, sheetWidth + 1000, sheetHeight, stripWidth + 1, StripHeight);
}

// QImage and a QPainter drawing images onto it work without a QGuiApplication, so the test needs
// no display.
QTEST_GUILESS_MAIN(TestReportComposer)
#include "tst_reportcomposer.moc"
