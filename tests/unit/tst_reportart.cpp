// The generated report artwork, checked pixel by pixel where its geometry is fixed: frames,
// boxes, swatches, fill colours and white ground. The glyphs themselves are not compared, only
// that a strip slice carries its text exactly where the template cell has it.
#include "reportfields.h"

#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <QtTest>

namespace {

// qRgb() sets alpha to 255 and pixels are compared as whole values, so a pixel with the right
// colour but some transparency does not match.
constexpr QRgb white = qRgb(255, 255, 255);
constexpr QRgb black = qRgb(0, 0, 0);
constexpr QRgb emergingFill = qRgb(253, 226, 114);
constexpr QRgb masteredFill = qRgb(253, 168, 114);

// Right and bottom are the last pixels inside, not one past them: edges(885, 3838, 1181, 4193) is
// 1181 - 885 + 1 = 297 pixels wide. The cell and box coordinates in these tests are all given this
// way.
QRect edges(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

// Everything drawn on the sheet lies inside this rectangle.
const QRect drawnArea = edges(236, 118, 6850, 4205);

QString artPath(const char* name)
{
    return QStringLiteral(TALVENOR_REPORT_ART_DIR "/") + QString::fromLatin1(name);
}

// The facts of a PNG file that its header chunks state.
struct PngFacts
{
    // The starting values are ones that no expected value equals, so a chunk that is not found
    // fails the comparison in fileFormats().
    quint32 width = 0, height = 0;
    int bitDepth = -1, colourType = -1;
    quint32 pixelsPerUnitX = 0, pixelsPerUnitY = 0;
    int unit = -1; // 1 = metre
};

// Walks the chunks from one header to the next without decoding any image data. The caller has to
// check the PNG signature first, since the walk simply starts behind it.
PngFacts readPngFacts(const QByteArray& png)
{
    PngFacts facts;
    const auto* bytes = reinterpret_cast<const uchar*>(png.constData());
    // The signature takes the first 8 bytes. A chunk begins with 4 bytes of length and 4 of type,
    // hence the 8 bytes that must still be there.
    for (qsizetype at = 8; at + 8 <= png.size();) {
        const quint32 length = qFromBigEndian<quint32>(bytes + at);
        const QByteArray type = png.mid(at + 4, 4);
        const uchar* data = bytes + at + 8;
        if (type == "IHDR") {
            facts.width = qFromBigEndian<quint32>(data);
            facts.height = qFromBigEndian<quint32>(data + 4);
            // Width and height fill the first 8 bytes of IHDR; bit depth and colour type are the
            // single bytes that follow.
            facts.bitDepth = data[8];
            facts.colourType = data[9];
        } else if (type == "pHYs") {
            facts.pixelsPerUnitX = qFromBigEndian<quint32>(data);
            facts.pixelsPerUnitY = qFromBigEndian<quint32>(data + 4);
            facts.unit = data[8];
        } else if (type == "IDAT") {
            // The PNG standard puts pHYs before the first IDAT, so nothing looked for here can
            // come later.
            break;
        }
        // The length counts the data alone; 12 more bytes are the length field, the type and the
        // checksum. IHDR at 8 has 13 bytes of data, so the next chunk starts at 8 + 12 + 13 = 33.
        at += 12 + length;
    }
    return facts;
}

// The cast requires 32 bits per pixel, which loadArt() ensures. The position is not checked, so it
// must lie inside the image.
QRgb pixelAt(const QImage& image, int x, int y)
{
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
}

QString describe(QRgb c)
{
    return QStringLiteral("(%1, %2, %3, alpha %4)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c)).arg(qAlpha(c));
}

// The first pixel of area whose colour is not expected, described; empty when all match.
QString firstMismatch(const QImage& image, const QRect& area, QRgb expected)
{
    // Rows are searched from the top and each from the left, so the pixel reported is the first in
    // reading order. An area with no width or height matches any colour, because the loops do not
    // run.
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (line[x] != expected)
                return QStringLiteral("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(describe(line[x]), describe(expected));
        }
    }
    return QString();
}

// The do-while makes the macro a single statement, which lets it stand under a for without braces.
// QVERIFY2 returns from the function it is used in: in verifyFrame() that ends the helper, and the
// calling test goes on with the failure already recorded.
#define VERIFY_AREA(image, area, colour)                                                                     \
    do {                                                                                                     \
        const QString mismatch = firstMismatch(image, area, colour);                                         \
        QVERIFY2(mismatch.isEmpty(), qPrintable(mismatch));                                                  \
    } while (false)

// A box framed 2 pixels wide on its own edge lines, with nothing drawn against the frame
// on either side: the lines just outside and just inside it are white (or the fill).
void verifyFrame(const QImage& image, const QRect& box, QRgb inside)
{
    VERIFY_AREA(image, QRect(box.left(), box.top(), box.width(), 2), black);
    // bottom() is the last row of the box, so the two rows of the lower edge are bottom() - 1 and
    // bottom(); the right edge below works the same way.
    VERIFY_AREA(image, QRect(box.left(), box.bottom() - 1, box.width(), 2), black);
    VERIFY_AREA(image, QRect(box.left(), box.top(), 2, box.height()), black);
    VERIFY_AREA(image, QRect(box.right() - 1, box.top(), 2, box.height()), black);

    // Past the 2-pixel frame on each side: a box from 885 to 1181 has its interior from 887 to
    // 1179.
    const QRect inner = box.adjusted(2, 2, -2, -2);
    VERIFY_AREA(image, QRect(inner.left(), inner.top(), inner.width(), 1), inside);
    VERIFY_AREA(image, QRect(inner.left(), inner.bottom(), inner.width(), 1), inside);
    VERIFY_AREA(image, QRect(inner.left(), inner.top(), 1, inner.height()), inside);
    VERIFY_AREA(image, QRect(inner.right(), inner.top(), 1, inner.height()), inside);

    // One pixel beyond the box, 884 to 1182 in the same example, so a box given here must not
    // touch the edge of the image.
    const QRect outer = box.adjusted(-1, -1, 1, 1);
    VERIFY_AREA(image, QRect(outer.left(), outer.top(), outer.width(), 1), white);
    VERIFY_AREA(image, QRect(outer.left(), outer.bottom(), outer.width(), 1), white);
    VERIFY_AREA(image, QRect(outer.left(), outer.top(), 1, outer.height()), white);
    VERIFY_AREA(image, QRect(outer.right(), outer.top(), 1, outer.height()), white);
}

// Text keeps this far from the frame inside every cell; the band holds only the ground colour.
constexpr int textClearance = 6;

// Sides are numbered 0 top, 1 bottom, 2 left and 3 right, and callers loop over 0 to 3. The
// rectangle passed in is the interior without its frame.
QRect clearBand(const QRect& inner, int side)
{
    switch (side) {
    case 0:
        return QRect(inner.left(), inner.top(), inner.width(), textClearance);
    case 1:
        // The + 1 keeps the last row inside the band: with bottom() at 100 it covers rows 95 to
        // 100, six in all.
        return QRect(inner.left(), inner.bottom() - textClearance + 1, inner.width(), textClearance);
    case 2:
        return QRect(inner.left(), inner.top(), textClearance, inner.height());
    default:
        return QRect(inner.right() - textClearance + 1, inner.top(), textClearance, inner.height());
    }
}

// A file that cannot be read gives a null image, which stays null through the conversion and is
// caught in initTestCase(). The conversion gives both RGB and RGBA files the 4-byte pixels that
// the casts to QRgb rely on.
QImage loadArt(const char* name)
{
    QImageReader reader(artPath(name));
    return reader.read().convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The images and the field table are loaded once in initTestCase() and only read afterwards, so
// the tests can run in any order or singly.
class TestReportArt : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fileFormats_data();
    void fileFormats();
    void embeddedUnderTheirNames_data();
    void embeddedUnderTheirNames();
    void templateIsOpaqueAndWhiteOutsideTheDrawing();
    void cellFrames_data();
    void cellFrames();
    void boxFrames_data();
    void boxFrames();
    void swatchColours_data();
    void swatchColours();
    void stripSlices_data();
    void stripSlices();

private:
    QImage m_sheet;
    // Index 0 is PAL1 with the emerging fill, index 1 is PAL2 with the mastered fill; the tests
    // number the strips 1 and 2 and subtract one.
    QImage m_strips[2];
    // Field n is at index n - 1.
    ReportFieldTable m_fields;
};

void TestReportArt::initTestCase()
{
    // The sheet is about 140 MB decoded, above the reader's default limit.
    QImageReader::setAllocationLimit(1024);
    m_sheet = loadArt("REPORT.png");
    m_strips[0] = loadArt("PAL1.png");
    m_strips[1] = loadArt("PAL2.png");
    // A failed check in initTestCase() makes Qt Test skip the test functions, so none of them
    // reads pixels from a null image.
    QVERIFY(!m_sheet.isNull());
    QVERIFY(!m_strips[0].isNull());
    QVERIFY(!m_strips[1].isNull());
    m_fields = arrangeInFieldOrder(levelOrderCells());
}

void TestReportArt::fileFormats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("colourType");
    // Colour type 6 is RGB with alpha, 2 is RGB.
    QTest::newRow("template") << "REPORT.png" << ReportImageWidth << ReportImageHeight << 6;
    QTest::newRow("emerging strip") << "PAL1.png" << StripWidth << StripHeight << 2;
    QTest::newRow("mastered strip") << "PAL2.png" << StripWidth << StripHeight << 2;
}

// The raw bytes are examined and not a decoded image, because loadArt() converts each picture to
// one format and the stored bit depth and colour type are lost by then.
void TestReportArt::fileFormats()
{
    QFETCH(QString, name);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, colourType);
    QFile file(QStringLiteral(TALVENOR_REPORT_ART_DIR "/") + name);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
    const QByteArray png = file.readAll();
    // The signature has to hold before readPngFacts() runs, as that function takes it for granted
    // and skips it.
    QVERIFY(png.startsWith("\x89PNG\r\n\x1a\n"));
    const PngFacts facts = readPngFacts(png);
    QCOMPARE(int(facts.width), width);
    QCOMPARE(int(facts.height), height);
    QCOMPARE(facts.bitDepth, 8);
    QCOMPARE(facts.colourType, colourType);
    QCOMPARE(facts.unit, 1);
    QCOMPARE(int(facts.pixelsPerUnitX), ReportDotsPerMeter);
    QCOMPARE(int(facts.pixelsPerUnitY), ReportDotsPerMeter);
}

void TestReportArt::embeddedUnderTheirNames_data()
{
    QTest::addColumn<QString>("resource");
    QTest::addColumn<QString>("file");
    QTest::newRow("REPORT") << ":/REPORT"
                            << "REPORT.png";
    QTest::newRow("PAL1") << ":/PAL1"
                          << "PAL1.png";
    QTest::newRow("PAL2") << ":/PAL2"
                          << "PAL2.png";
}

// Compares the resource built into the program with the generated file byte for byte, so a
// resource left over from an earlier generation is noticed. QVERIFY on the equality reports just
// the condition when it fails, not the contents.
void TestReportArt::embeddedUnderTheirNames()
{
    QFETCH(QString, resource);
    QFETCH(QString, file);
    QFile embedded(resource);
    QFile generated(QStringLiteral(TALVENOR_REPORT_ART_DIR "/") + file);
    QVERIFY2(embedded.open(QIODevice::ReadOnly), qPrintable(resource));
    QVERIFY(generated.open(QIODevice::ReadOnly));
    QVERIFY(embedded.readAll() == generated.readAll());
}

void TestReportArt::templateIsOpaqueAndWhiteOutsideTheDrawing()
{
    // Transparency is checked over the whole sheet, inside the drawing too, where the colour
    // checks do not reach every pixel.
    for (int y = 0; y < m_sheet.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(m_sheet.constScanLine(y));
        for (int x = 0; x < m_sheet.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is not opaque").arg(x).arg(y)));
        }
    }
    // Four bands surround drawnArea, and they overlap at the corners of the sheet. The top one
    // covers rows 0 to 117, since the drawing starts at row 118; the left one covers columns 0 to
    // 235.
    VERIFY_AREA(m_sheet, QRect(0, 0, ReportImageWidth, drawnArea.top()), white);
    VERIFY_AREA(
        m_sheet,
        QRect(0, drawnArea.bottom() + 1, ReportImageWidth, ReportImageHeight - drawnArea.bottom() - 1),
        white);
    VERIFY_AREA(m_sheet, QRect(0, 0, drawnArea.left(), ReportImageHeight), white);
    VERIFY_AREA(m_sheet,
                QRect(drawnArea.right() + 1, 0, ReportImageWidth - drawnArea.right() - 1, ReportImageHeight),
                white);
    // The drawing reaches the corners of its area: the label box of level 1, the Информация box.
    QCOMPARE(m_sheet.pixel(236, 118), black);
    // The lower right box ends at row 4193, above the bottom of drawnArea; row 4205 is reached by
    // the empty box at the lower left, which the next check looks at.
    QCOMPARE(m_sheet.pixel(6850, 4193), black);
    QCOMPARE(m_sheet.pixel(236, 4205), black);
}

void TestReportArt::cellFrames_data()
{
    QTest::addColumn<int>("field");
    for (int field = 1; field <= ReportFieldCount; ++field)
        QTest::addRow("field %d (%s, level %d)", field, qPrintable(cellText(field).code),
                      cellText(field).level)
            << field;
}

// The frame is checked first, then a clear band along each side, then all the pixels inside, so a
// failure tells whether the frame, the placing of the text or its colour is wrong.
void TestReportArt::cellFrames()
{
    QFETCH(int, field);
    const TReportField& cell = m_fields[field - 1];
    const QRect box = edges(cell.Left, cell.Top, cell.Right, cell.Bottom);
    verifyFrame(m_sheet, box, white);

    // Inside: a white ground with black text on it, so no pixel has a colour of its own.
    const QRect inner = box.adjusted(2, 2, -2, -2);
    for (int side = 0; side < 4; ++side)
        VERIFY_AREA(m_sheet, clearBand(inner, side), white);
    int inked = 0;
    for (int y = inner.top(); y <= inner.bottom(); ++y) {
        for (int x = inner.left(); x <= inner.right(); ++x) {
            const QRgb c = pixelAt(m_sheet, x, y);
            // Smoothed glyph edges are grey and have three equal channels. stripSlices() relies on
            // this when it takes the red channel alone as the darkness of a pixel.
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2) is %3").arg(x).arg(y).arg(describe(c))));
            // Any pixel that is not pure white counts as ink, the grey edges included. The frame
            // lies outside inner and adds nothing.
            inked += c != white ? 1 : 0;
        }
    }
    QVERIFY2(inked > 0, "the cell bears its code and caption");
}

void TestReportArt::boxFrames_data()
{
    QTest::addColumn<QRect>("box");
    QTest::addColumn<bool>("empty");
    const auto& levels = reportLevels();
    // The label boxes share their left and right edges and differ in the top and bottom that
    // reportLevels() gives.
    for (const ReportLevel& level : levels)
        QTest::addRow("label of level %d", level.number) << edges(236, level.top, 827, level.bottom) << false;
    // The boxes of this row do not line up: this one and the next start at row 3838 and the others
    // at 3826, while this one alone runs down to 4205.
    QTest::newRow("empty box of the group row") << edges(236, 3838, 827, 4205) << true;
    QTest::newRow("Отказ") << edges(885, 3838, 1181, 4193) << false;
    QTest::newRow("Получение") << edges(1239, 3826, 3307, 4193) << false;
    QTest::newRow("Социальное взаимодействие") << edges(3365, 3826, 5433, 4193) << false;
    QTest::newRow("Информация") << edges(5491, 3826, 6850, 4193) << false;
}

void TestReportArt::boxFrames()
{
    QFETCH(QRect, box);
    QFETCH(bool, empty);
    verifyFrame(m_sheet, box, white);
    const QRect inner = box.adjusted(2, 2, -2, -2);
    // An empty box must be white throughout, which covers the clear bands as well, so there is
    // nothing more to check.
    if (empty) {
        VERIFY_AREA(m_sheet, inner, white);
        return;
    }
    for (int side = 0; side < 4; ++side)
        VERIFY_AREA(m_sheet, clearBand(inner, side), white);
    // The check is turned round: a mismatch with white is what is wanted here, as it means that
    // something is drawn inside.
    QVERIFY2(!firstMismatch(m_sheet, inner, white).isEmpty(), "the box bears its text");
}

void TestReportArt::swatchColours_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<QRgb>("colour");
    // The tops are 177 rows apart and a swatch is 120 high, which leaves 57 rows between one and
    // the next.
    QTest::newRow("not used") << 236 << white;
    QTest::newRow("emerging") << 413 << emergingFill;
    QTest::newRow("mastered") << 590 << masteredFill;
}

void TestReportArt::swatchColours()
{
    QFETCH(int, top);
    QFETCH(QRgb, colour);
    const QRect swatch = edges(4782, top, 4902, top + 119);
    // 4782 to 4902 with both ends counted is 121 columns, while top to top + 119 is 120 rows, so
    // the swatch is not quite square.
    QCOMPARE(swatch.width(), 121);
    QCOMPARE(swatch.height(), 120);
    // The fill is passed as the inside colour, so it has to reach right up to the frame; the
    // ground outside must still be white.
    verifyFrame(m_sheet, swatch, colour);
    VERIFY_AREA(m_sheet, swatch.adjusted(2, 2, -2, -2), colour);
    // The label stands right of the swatch, within the drawing.
    const QRect labelRows(swatch.right() + 2, swatch.top(), drawnArea.right() - swatch.right() - 1,
                          swatch.height());
    // The area starts at column 4904, because 4903 was already found white along the swatch by
    // verifyFrame(), and ends at column 6850, the right edge of the drawing.
    QVERIFY2(!firstMismatch(m_sheet, labelRows, white).isEmpty(), "the swatch has its label");
}

// Each field is checked once on each strip, which gives twice ReportFieldCount rows.
void TestReportArt::stripSlices_data()
{
    QTest::addColumn<int>("strip");
    QTest::addColumn<int>("field");
    for (int strip = 1; strip <= 2; ++strip) {
        for (int field = 1; field <= ReportFieldCount; ++field)
            QTest::addRow("PAL%d field %d", strip, field) << strip << field;
    }
}

// Finds the slice through stripX() and stripFirstRow(), checks its frame, and then compares its
// interior with the same cell on the sheet.
void TestReportArt::stripSlices()
{
    QFETCH(int, strip);
    QFETCH(int, field);
    const QImage& image = m_strips[strip - 1];
    const QRgb fill = strip == 1 ? emergingFill : masteredFill;
    const TReportField& cell = m_fields[field - 1];
    const int left = stripX(m_fields, field - 1);
    // The last column of the slice, counted as part of it, as edges() expects.
    const int right = left + cell.Width - 1;

    // A 475-row cell's slice is framed from row 0, a 474-row cell's from row 1; both end their
    // frame at row 473, and row 474 (and row 0 above a 474-row slice) stays white.
    const int top = cell.Height == 475 ? 0 : 1;
    // The offset worked out here from the height must agree with the one that the report code
    // uses.
    QCOMPARE(stripFirstRow(cell), top);
    VERIFY_AREA(image, edges(left, 474, right, 474), white);
    if (top == 1)
        VERIFY_AREA(image, edges(left, 0, right, 0), white);
    VERIFY_AREA(image, edges(left, top, right, top + 1), black);
    // The lower edge is one row high here and not two as on the sheet. The second row of the
    // cell's frame would fall on row 474, which stays white for both heights.
    VERIFY_AREA(image, edges(left, 473, right, 473), black);
    VERIFY_AREA(image, edges(left, top, left + 1, 473), black);
    VERIFY_AREA(image, edges(right - 1, top, right, 473), black);

    // The interior ends at row 472, directly above that single row of frame.
    const QRect inner = edges(left + 2, top + 2, right - 2, 472);
    for (int side = 0; side < 4; ++side)
        VERIFY_AREA(image, clearBand(inner, side), fill);

    // The slice is the template's cell on the fill colour: where the cell is white the slice
    // has the fill, and where the cell is inked the slice is inked as much, pixel for pixel.
    int inked = 0;
    // dy and dx count from the corner of the cell and leave out its 2-pixel frame. The last row is
    // 472 for both heights: 0 + 475 - 3 and 1 + 474 - 3.
    for (int dy = 2; dy <= cell.Height - 3; ++dy) {
        for (int dx = 2; dx <= cell.Width - 3; ++dx) {
            // 255 is bare ground and 0 full ink. One channel is enough, since cellFrames()
            // requires the three to be equal.
            const int ink = qRed(pixelAt(m_sheet, cell.Left + dx, cell.Top + dy));
            const QRgb got = pixelAt(image, left + dx, top + dy);
            // The fill is darkened in proportion to the ink. For a grey of 128 on the emerging
            // fill, red is 253 * 128 / 255 = 126 and blue 114 * 128 / 255 = 57.
            const auto expected = [ink](int channel) { return channel * ink / 255; };
            // Bare ground must have the fill exactly; on ink each channel may be off by 2, which
            // leaves room for rounding in the blending.
            const bool same = ink == 255 ? got == fill
                                         : qAbs(qRed(got) - expected(qRed(fill))) <= 2 &&
                                               qAbs(qGreen(got) - expected(qGreen(fill))) <= 2 &&
                                               qAbs(qBlue(got) - expected(qBlue(fill))) <= 2;
            if (!same)
                QFAIL(qPrintable(
                    QStringLiteral("slice pixel (%1, %2) is %3 where the template cell has grey %4")
                        .arg(left + dx)
                        .arg(top + dy)
                        .arg(describe(got))
                        .arg(ink)));
            inked += ink < 255 ? 1 : 0;
        }
    }
    // Without this a cell and a slice that were both blank would match pixel for pixel and pass.
    QVERIFY(inked > 0);
}

// Reading and converting a QImage needs no GUI application object, so this test runs on a
// QCoreApplication and requires no display.
QTEST_GUILESS_MAIN(TestReportArt)
#include "tst_reportart.moc"
