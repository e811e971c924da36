// Saving the report image: the saved sheet, the replacement of the previous report, and every
// failure leaving the previous report as it was. Uses a small sheet laid out like the real one.
#include "reportcomposer.h"
#include "reportimage.h"
#include "reportimagefixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/resource.h>
#endif

using namespace smallsheet;

namespace {

// A file that cannot be opened reads as empty, so a missing report shows up as a failed comparison
// in the calling test.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QVERIFY needs a function returning void, and on failure it leaves only this helper. The file is
// flushed and closed when QFile goes out of scope, before the caller saves over it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The composition of Qt-decoded artwork, which the saved file must equal.
QImage expectedSheet(const EncodedReportArtwork& artwork, const ReportFieldTable& fields)
{
    // composeReport() paints into this image in place, so the template is first brought to
    // RGBA8888, the format the saved files are compared in.
    QImage sheet = QImage::fromData(artwork.sheet).convertToFormat(QImage::Format_RGBA8888);
    composeReport(sheet, QImage::fromData(artwork.strip1), QImage::fromData(artwork.strip2), fields);
    return sheet;
}

// Changes one byte of the compressed template data near its end: found only while decoding.
QByteArray damagedNearTheEnd(QByteArray png)
{
    // Takes the middle of what follows the last IDAT tag. With 1000 bytes and the tag at 600 this
    // is 600 + 4 + 200 = 804. Signature and header stay intact, so the image still opens as a PNG.
    const int position = png.lastIndexOf("IDAT") + 4 + (png.size() - png.lastIndexOf("IDAT")) / 2;
    // XOR with a nonzero value changes the byte whatever it was. The array is a by-value copy that
    // detaches on this write, so the caller's artwork keeps its bytes.
    png[position] = char(png[position] ^ 0x55);
    return png;
}

} // namespace

class TestReportImage : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void savedSheetHasTheComposedPixels_data();
    void savedSheetHasTheComposedPixels();
    void savedFileIsEightBitRgbaOpaqueAt600Dpi();
    void preparedArtworkSavesTheSameFile_data();
    void preparedArtworkSavesTheSameFile();
    void previousReportIsReplaced();
    void failureKeepsThePreviousReport_data();
    void failureKeepsThePreviousReport();
    void unwritableFolderIsNamedInTheMessage();
    void fullDiskKeepsThePreviousReport();
    void embeddedArtworkIsLookedUpByName();

private:
    // Owns the folder of the current test; replacing or destroying it deletes the folder with
    // everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Lies inside m_dir and is set anew together with it.
    QString m_path;
};

// Qt Test calls this before every test function and every data row, so each starts with an empty
// folder and no report left by the one before.
void TestReportImage::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_path = m_dir->filePath("Report.png");
}

void TestReportImage::savedSheetHasTheComposedPixels_data()
{
    QTest::addColumn<QString>("states");
    QTest::newRow("all painted") << "all";
    QTest::newRow("half painted") << "half";
    QTest::newRow("none painted") << "none";
}

void TestReportImage::savedSheetHasTheComposedPixels()
{
    QFETCH(QString, states);
    // The smallsheet:: prefix is needed despite the using directive: inside its own initialiser
    // the name "fields" already means the local variable, not the function.
    const ReportFieldTable fields = withStates(smallsheet::fields(), states);
    const EncodedReportArtwork art = artwork(fields);
    writeReportImage(art, fields, m_path);
    const QImage saved = QImage(m_path).convertToFormat(QImage::Format_RGBA8888);
    QCOMPARE(saved, expectedSheet(art, fields));
    // With nothing painted the result must be the bare template. This comparison does not go
    // through composeReport(), so it holds even if composing itself changed.
    if (states == "none")
        QCOMPARE(saved, QImage::fromData(art.sheet).convertToFormat(QImage::Format_RGBA8888));
}

void TestReportImage::savedFileIsEightBitRgbaOpaqueAt600Dpi()
{
    const ReportFieldTable fields = withStates(smallsheet::fields(), "all");
    writeReportImage(artwork(fields), fields, m_path);
    const QByteArray png = readAll(m_path);
    // A PNG starts with 8 signature bytes and a 4-byte length, so the first chunk's type is at 12.
    // Its data begins at 16 with width and height, 4 bytes each, which puts the bit depth at 24
    // and the colour type at 25. An empty file fails here, before at() is reached.
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(png.at(24)), 8); // bit depth
    QCOMPARE(int(png.at(25)), 6); // RGBA
    const QImage image(m_path);
    // PNG stores density in whole pixels per metre, so 600 dpi becomes 600 / 0.0254, rounded to
    // 23622.
    QCOMPARE(image.dotsPerMeterX(), ReportDotsPerMeter);
    QCOMPARE(image.dotsPerMeterY(), ReportDotsPerMeter);
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    for (int y = 0; y < rgba.height(); ++y)
        for (int x = 0; x < rgba.width(); ++x)
            if (qAlpha(rgba.pixel(x, y)) != 255)
                QFAIL(qPrintable(QString("pixel (%1, %2) is not opaque").arg(x).arg(y)));
}

void TestReportImage::preparedArtworkSavesTheSameFile_data()
{
    // Shares the rows, and with them the column name "states" that the test fetches.
    savedSheetHasTheComposedPixels_data();
}

void TestReportImage::preparedArtworkSavesTheSameFile()
{
    // The artwork decoded once for many reports gives the file the encoded artwork gives, byte
    // for byte, whatever the states: it is prepared for the cells' places alone.
    QFETCH(QString, states);
    const ReportFieldTable fields = withStates(smallsheet::fields(), states);
    const EncodedReportArtwork art = artwork(fields);
    writeReportImage(art, fields, m_path);
    // Read now, because the second save goes to the same path.
    const QByteArray fromEncoded = readAll(m_path);
    // Prepared with nothing painted but saved with the row's states, so any dependence on the
    // states at preparation would change the bytes.
    const PreparedReportArtwork prepared(art, withStates(smallsheet::fields(), "none"));
    writeReportImage(prepared, fields, m_path);
    QCOMPARE(readAll(m_path), fromEncoded);
}

void TestReportImage::previousReportIsReplaced()
{
    // Deliberately not an image: if the file loads as one afterwards, it has been replaced.
    writeFile(m_path, "the previous report");
    const ReportFieldTable fields = withStates(smallsheet::fields(), "half");
    writeReportImage(artwork(fields), fields, m_path);
    QVERIFY(!QImage(m_path).isNull());
    // The report is the only file left, so saving leaves no temporary file beside it.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Report.png"});
}

void TestReportImage::failureKeepsThePreviousReport_data()
{
    QTest::addColumn<EncodedReportArtwork>("art");
    QTest::addColumn<QString>("namedInMessage");
    const ReportFieldTable fields = smallsheet::fields();
    // Each row damages one item in its own copy of this set, so the name expected in the message
    // can only come from that item.
    const EncodedReportArtwork good = artwork(fields);

    EncodedReportArtwork noSheet = good;
    noSheet.sheet.clear();
    QTest::newRow("template missing") << noSheet << "REPORT";
    EncodedReportArtwork cutStrip = good;
    // Only the end is cut off, so the header still reads well and the data runs out during
    // decoding.
    cutStrip.strip1.chop(100);
    QTest::newRow("strip 1 cut short") << cutStrip << "PAL1";
    EncodedReportArtwork badStrip = good;
    badStrip.strip2 = damagedNearTheEnd(badStrip.strip2);
    QTest::newRow("strip 2 damaged") << badStrip << "PAL2";
    EncodedReportArtwork lateDamage = good;
    lateDamage.sheet = damagedNearTheEnd(lateDamage.sheet);
    QTest::newRow("template damaged near its end") << lateDamage << "REPORT";
    EncodedReportArtwork narrowStrip = good;
    // A valid PNG that is merely too narrow: decoding succeeds, and the error has to come from
    // matching the strip with the cells, so the message names a field instead of an artwork item.
    narrowStrip.strip1 = encodePng(strip(fields, emergingFill).copy(0, 0, 500, StripHeight));
    QTest::newRow("strip narrower than the cells") << narrowStrip << "field";
}

void TestReportImage::failureKeepsThePreviousReport()
{
    QFETCH(EncodedReportArtwork, art);
    QFETCH(QString, namedInMessage);
    writeFile(m_path, "the previous report");
    const ReportFieldTable fields = withStates(smallsheet::fields(), "all");
    try {
        writeReportImage(art, fields, m_path);
        QFAIL("the report was saved");
    } catch (const ReportImageError& error) {
        // The message must name the item at fault and also tell the user to reinstall the program.
        QVERIFY2(error.message().contains(namedInMessage), qPrintable(error.message()));
        QVERIFY2(error.message().contains("Переустановите"), qPrintable(error.message()));
    }
    QCOMPARE(readAll(m_path), QByteArray("the previous report"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Report.png"});
}

void TestReportImage::unwritableFolderIsNamedInTheMessage()
{
    // The folder is never created, and saving must not create it either.
    const QString path = m_dir->filePath("no such folder/Report.png");
    const ReportFieldTable fields = withStates(smallsheet::fields(), "all");
    try {
        writeReportImage(artwork(fields), fields, path);
        QFAIL("the report was saved");
    } catch (const ReportImageError& error) {
        // Only the beginning is compared, up to the word for the folder. The message shows the
        // path with the platform's separators, so the expected text converts it too.
        QVERIFY2(error.message().startsWith(
                     QString("Не удалось записать файл «%1»: папка").arg(QDir::toNativeSeparators(path))),
                 qPrintable(error.message()));
    }
    QVERIFY(!QFileInfo::exists(path));
}

void TestReportImage::fullDiskKeepsThePreviousReport()
{
#ifdef Q_OS_LINUX
    // A file size limit makes the disk look full: writes past 512 bytes fail, here in the
    // thread that encodes, while the decoding thread is still at work.
    writeFile(m_path, "the previous report");
    const ReportFieldTable fields = withStates(smallsheet::fields(), "all");
    // Fields, artwork and the previous report are all made before the limit is set, so only the
    // save runs under it.
    const EncodedReportArtwork art = artwork(fields);
    struct rlimit saved
    {
    };
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Lowers the soft limit alone. The hard limit stays, which lets an ordinary process raise the
    // soft one again afterwards.
    small.rlim_cur = 512;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error instead, so this has to come before setrlimit().
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        writeReportImage(art, fields, m_path);
    } catch (const ReportImageError& error) {
        // Only stored here, since a failing check returns at once and would leave the limit in
        // force for later tests and the test log. If nothing is thrown it stays empty and the
        // check below fails.
        message = error.message();
    }
    // The limit is lifted before the signal's handler is put back, so no write can meet the
    // default action in between.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);
    QVERIFY2(message.contains("прежний файл не изменён"), qPrintable(message));
    QCOMPARE(readAll(m_path), QByteArray("the previous report"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"Report.png"});
#else
    QSKIP("needs a file size limit");
#endif
}

void TestReportImage::embeddedArtworkIsLookedUpByName()
{
    // This test program embeds no artwork: the lookup names what is missing.
    try {
        EncodedReportArtwork::fromResources();
        QFAIL("artwork found");
    } catch (const ReportImageError& error) {
        QVERIFY2(error.message().contains("REPORT"), qPrintable(error.message()));
    }
}

// Starts only a core application without a GUI, which is enough because QImage needs no window
// system.
QTEST_GUILESS_MAIN(TestReportImage)
#include "tst_reportimage.moc"
