/*
 * Hands a PDF to poppler's command-line tools and turns what they print or write into text, words,
 * sizes and images. The functions that take a PDF go through run(), which returns raw bytes, and
 * then parse those bytes; fontSizes() works on words already read. The error text is shared by the
 * namespace and cleared at the start of each run, so lastError() speaks of the latest run only.
 */
#include "popplertools.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace poppler {

namespace {

QString errorText;

// Runs tool on a temporary copy of pdf; returns its standard output, or a null array.
// outputName is given to the tool after the input; the tool writes outputName + outputSuffix.
QByteArray run(const QString& tool, const QStringList& arguments, const QByteArray& pdf,
               const QString& outputName = QString(), const QString& outputSuffix = QString())
{
    errorText.clear();
    // The folder goes when run() returns, so the tool's output file is read into memory before
    // that.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.pdf"));
    QFile file(input);
    if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size()) {
        errorText = QStringLiteral("cannot write %1").arg(input);
        return {};
    }
    // Closing flushes the buffered bytes; a tool started earlier could find a truncated PDF.
    file.close();
    QStringList args = arguments;
    args << input;
    if (!outputName.isEmpty())
        args << dir.filePath(outputName);
    QProcess process;
    process.start(tool, args);
    // The wait also fails when the tool could not be started, not only after 60 seconds. The exit
    // status comes before the exit code because the code means nothing after a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        errorText = QStringLiteral("%1 %2 failed: %3 %4")
                        .arg(tool, args.join(QLatin1Char(' ')), process.errorString(),
                             QString::fromUtf8(process.readAllStandardError()));
        return {};
    }
    QByteArray out = process.readAllStandardOutput();
    if (!outputName.isEmpty()) {
        QFile result(dir.filePath(outputName + outputSuffix));
        if (!result.open(QIODevice::ReadOnly)) {
            errorText = QStringLiteral("%1 wrote no %2").arg(tool, outputName);
            return {};
        }
        out = result.readAll();
    }
    // Null is kept for failure: a tool that succeeded without output gives an empty array that is
    // not null.
    return out.isNull() ? QByteArray("") : out;
}

QString unescaped(QString text)
{
    text.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    text.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    text.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    text.replace(QStringLiteral("&apos;"), QStringLiteral("'"));
    text.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    // The ampersand goes last: "&amp;lt;" becomes the text "&lt;" and stays so, where replacing it
    // first would end in "<".
    text.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return text;
}

QStringList tableLines(const QByteArray& output)
{
    QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // A failed run gives no lines, and mid() past the end then gives an empty list.
    return lines.mid(2);
}

} // namespace

QString lastError()
{
    return errorText;
}

QString text(const QByteArray& pdf, int firstPage, int lastPage, Order order)
{
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-f"),
                     QString::number(firstPage)};
    if (order == Order::Layout)
        args << QStringLiteral("-layout");
    if (lastPage > 0)
        args << QStringLiteral("-l") << QString::number(lastPage);
    return QString::fromUtf8(run(QStringLiteral("pdftotext"), args, pdf, QStringLiteral("out.txt")));
}

Words words(const QByteArray& pdf)
{
    const QString html =
        QString::fromUtf8(run(QStringLiteral("pdftotext"),
                              {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8")}, pdf,
                              QStringLiteral("out.html")));
    // A page tag fills groups 1 and 2, a word tag groups 3 to 7, so an empty group 1 tells that a
    // word matched. The minus sign in the word's classes admits boxes that begin off the page.
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|"
                       "<word xMin=\"([\\d.-]+)\" yMin=\"([\\d.-]+)\" xMax=\"([\\d.-]+)\" "
                       "yMax=\"([\\d.-]+)\">([^<]*)</word>"));
    Words result;
    for (auto match = item.globalMatch(html); match.hasNext();) {
        const QRegularExpressionMatch m = match.next();
        if (!m.captured(1).isEmpty()) {
            result.pageSizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        const QPointF topLeft(m.captured(3).toDouble(), m.captured(4).toDouble());
        const QPointF bottomRight(m.captured(5).toDouble(), m.captured(6).toDouble());
        // A page tag precedes its words, so the number of sizes read so far is the word's page
        // number.
        result.words << Word{unescaped(m.captured(7)), QRectF(topLeft, bottomRight),
                             int(result.pageSizes.size())};
    }
    return result;
}

int pageCount(const QByteArray& pdf)
{
    const QString info = QString::fromUtf8(run(QStringLiteral("pdfinfo"), {}, pdf));
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(info);
    // A failed run ends here too, with -1.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QImage page(const QByteArray& pdf, int page, int dpi, Colours colours)
{
    QStringList arguments{QStringLiteral("-png"), QStringLiteral("-singlefile"), QStringLiteral("-r"),
                          QString::number(dpi),   QStringLiteral("-f"),          QString::number(page),
                          QStringLiteral("-l"),   QString::number(page)};
    if (colours == Colours::Grey)
        arguments << QStringLiteral("-gray");
    const QByteArray png =
        run(QStringLiteral("pdftoppm"), arguments, pdf, QStringLiteral("page"), QStringLiteral(".png"));
    QImage image;
    image.loadFromData(png, "PNG");
    // Without PNG data the image stays null, and so does the converted one. One format lets
    // callers read pixels alike in colour and grey.
    return image.convertToFormat(QImage::Format_RGB32);
}

QList<std::pair<Word, qreal>> fontSizes(const Words& words, int page, const QString& calibrationWord,
                                        qreal calibrationPoints)
{
    qreal factor = 0;
    // The last calibration word on the page decides. A box 13.2 high for 12 points gives 1.1, so a
    // box 22 high means 20 points. Without that word the factor stays 0 and the list comes back
    // empty.
    for (const Word& word : words.words)
        if (word.page == page && word.text == calibrationWord)
            factor = word.box.height() / calibrationPoints;
    QList<std::pair<Word, qreal>> sizes;
    if (factor <= 0)
        return sizes;
    for (const Word& word : words.words)
        if (word.page == page)
            sizes.append({word, word.box.height() / factor});
    return sizes;
}

QStringList fonts(const QByteArray& pdf)
{
    return tableLines(run(QStringLiteral("pdffonts"), {}, pdf));
}

QStringList images(const QByteArray& pdf)
{
    return tableLines(run(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, pdf));
}

} // namespace poppler
