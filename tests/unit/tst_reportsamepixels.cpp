// The saved report, decoded by Qt, has exactly the pixels of the plain composition on the
// embedded artwork: the cells painted from the strips by our stretching copy, everything else
// as the template has it.
#include "reportcomposer.h"
#include "reportimage.h"
#include "reportoracle.h"
#include "reportstates.h"

#include <QImageReader>
#include <QPainter>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <array>
#include <cstring>

namespace {

// "" when the images are equal, else where they first differ.
QString firstDifference(const QImage& actual, const QImage& expected)
{
    if (actual.size() != expected.size() || actual.format() != expected.format())
        return QString("size or format differs: %1 x %2 format %3, expected %4 x %5 format %6")
            .arg(actual.width())
            .arg(actual.height())
            .arg(actual.format())
            .arg(expected.width())
            .arg(expected.height())
            .arg(expected.format());
    const std::size_t rowBytes = std::size_t(actual.width()) * 4;
    for (int y = 0; y < actual.height(); ++y) {
        if (std::memcmp(actual.constScanLine(y), expected.constScanLine(y), rowBytes) == 0)
            continue;
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QString("pixel (%1, %2) is %3, expected %4")
                    .arg(x)
                    .arg(y)
                    .arg(QString::number(actual.pixel(x, y), 16), QString::number(expected.pixel(x, y), 16));
    }
    return QString();
}

} // namespace

class TestReportSamePixels : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void savedReportHasThePlainCompositionsPixels_data();
    void savedReportHasThePlainCompositionsPixels();
    void qpainterDiffersOnlyWhereItLeavesOutAnotherColumn();

private:
    QImage m_sheet;
    QImage m_strips[2];
};

void TestReportSamePixels::initTestCase()
{
    QImageReader::setAllocationLimit(0); // the sheet is over Qt's default limit of 128 MB
    m_sheet = QImage(":/REPORT").convertToFormat(QImage::Format_ARGB32);
    m_strips[0] = QImage(":/PAL1");
    m_strips[1] = QImage(":/PAL2");
    QVERIFY(!m_sheet.isNull() && !m_strips[0].isNull() && !m_strips[1].isNull());
    QCOMPARE(m_sheet.size(), QSize(ReportImageWidth, ReportImageHeight));
}

void TestReportSamePixels::savedReportHasThePlainCompositionsPixels_data()
{
    QTest::addColumn<QString>("states");
    QTest::newRow("all 80 painted") << "all";
    QTest::newRow("half painted") << "half";
    QTest::newRow("none painted") << "none";
}

void TestReportSamePixels::savedReportHasThePlainCompositionsPixels()
{
    QFETCH(QString, states);
    const ReportFieldTable fields = withStates(arrangeInFieldOrder(levelOrderCells()), states);
    QTemporaryDir dir;
    const QString path = dir.filePath("Report.png");
    writeReportImage(fields, path);

    const QImage saved = QImage(path).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(saved.dotsPerMeterX(), ReportDotsPerMeter);
    QCOMPARE(saved.dotsPerMeterY(), ReportDotsPerMeter);
    // Judged first by what the sheet must show, then against the plain composition.
    const QStringList problems = ReportOracle::cellProblems(
        saved, [&fields](int field) { return int(fields[std::size_t(field - 1)].Val); });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    QImage expected = m_sheet;
    composeReport(expected, m_strips[0], m_strips[1], fields);
    const QString difference = firstDifference(saved, expected);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
    if (states == "none")
        QVERIFY(firstDifference(saved, m_sheet).isEmpty());
}

void TestReportSamePixels::qpainterDiffersOnlyWhereItLeavesOutAnotherColumn()
{
    // Our stretching copy is the reference: it leaves out each slice's middle column (width / 2).
    // QPainter's nearest-neighbour drawImage leaves out that same column in the narrow cells but
    // one a few columns further right in the wide ones, so a plain Qt composition may differ,
    // and only there: in a painted cell, right of the middle, where QPainter still copies the
    // slice's column one to one and ours shows the next one.
    const ReportFieldTable fields = withStates(arrangeInFieldOrder(levelOrderCells()), "all");
    QImage ours = m_sheet;
    composeReport(ours, m_strips[0], m_strips[1], fields);
    QImage painted = m_sheet;
    std::array<int, ReportFieldCount> sliceX{};
    {
        QPainter painter(&painted);
        int x = 0;
        for (int k = 0; k < ReportFieldCount; ++k) {
            const TReportField& cell = fields[std::size_t(k)];
            sliceX[std::size_t(k)] = x;
            painter.drawImage(QRect(cell.Left, cell.Top, cell.Width - 1, cell.Height - 1),
                              m_strips[cell.Val - 1],
                              QRect(x, stripFirstRow(cell), cell.Width, cell.Height - 1));
            x += cell.Width;
        }
    }
    const QImage strips[] = {m_strips[0].convertToFormat(QImage::Format_RGB32),
                             m_strips[1].convertToFormat(QImage::Format_RGB32)};
    QSet<int> cellsThatDiffer;
    for (int y = 0; y < ours.height(); ++y) {
        const auto* oursRow = reinterpret_cast<const QRgb*>(ours.constScanLine(y));
        const auto* paintedRow = reinterpret_cast<const QRgb*>(painted.constScanLine(y));
        if (std::memcmp(oursRow, paintedRow, std::size_t(ours.width()) * 4) == 0)
            continue;
        for (int x = 0; x < ours.width(); ++x) {
            if (oursRow[x] == paintedRow[x])
                continue;
            int k = 0;
            while (k < ReportFieldCount &&
                   !(x >= fields[std::size_t(k)].Left && x < fields[std::size_t(k)].Right &&
                     y >= fields[std::size_t(k)].Top && y < fields[std::size_t(k)].Bottom))
                ++k;
            const QString where = QString("pixel (%1, %2)").arg(x).arg(y);
            QVERIFY2(k < ReportFieldCount, qPrintable(where + " differs outside the cells"));
            const TReportField& cell = fields[std::size_t(k)];
            const int column = x - cell.Left;
            QVERIFY2(column >= cell.Width / 2, qPrintable(where + " differs left of the slice's middle"));
            const QRgb source = strips[cell.Val - 1].pixel(sliceX[std::size_t(k)] + column,
                                                           stripFirstRow(cell) + y - cell.Top);
            QVERIFY2(paintedRow[x] == source, qPrintable(where + " is not QPainter's one-to-one copy"));
            cellsThatDiffer.insert(k);
        }
    }
    qInfo("QPainter leaves out another column than ours in %d of the 80 cells", int(cellsThatDiffer.size()));
}

QTEST_GUILESS_MAIN(TestReportSamePixels)
#include "tst_reportsamepixels.moc"
