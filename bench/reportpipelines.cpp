/*
 * Times the same report made two ways. Both clocks start before the artwork is loaded and stop
 * once the file is written; a load or save that Qt refuses is thrown, so it gives no time.
 */
#include "reportpipelines.h"

#include "reportimage.h"

#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <chrono>
#include <stdexcept>

namespace {

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

double runOurPipeline(const ReportFieldTable& fields, const QString& path)
{
    const auto start = std::chrono::steady_clock::now();
    writeReportImage(fields, path);
    return millisecondsSince(start);
}

double runPlainQtPipeline(const ReportFieldTable& fields, const QString& path)
{
    // The sheet is over Qt's default 128 MB decoding limit.
    QImageReader::setAllocationLimit(0);
    const auto start = std::chrono::steady_clock::now();
    QImage sheet(":/REPORT");
    const QImage strips[] = {QImage(":/PAL1"), QImage(":/PAL2")};
    if (sheet.isNull() || strips[0].isNull() || strips[1].isNull())
        throw std::runtime_error("Qt could not load the embedded artwork");
    {
        // The painter lives in a block of its own, so painting has ended before the sheet is
        // saved.
        QPainter painter(&sheet);
        int x = 0;
        for (const TReportField& cell : fields) {
            if (cell.Val == 1 || cell.Val == 2)
                painter.drawImage(QRect(cell.Left, cell.Top, cell.Width - 1, cell.Height - 1),
                                  strips[cell.Val - 1],
                                  QRect(x, stripFirstRow(cell), cell.Width, cell.Height - 1));
            // Unpainted cells advance x too: after cells 10 and 20 wide, the third reads its strip
            // from column 30.
            x += cell.Width;
        }
    }
    if (!sheet.save(path))
        throw std::runtime_error("Qt could not save the report");
    return millisecondsSince(start);
}
