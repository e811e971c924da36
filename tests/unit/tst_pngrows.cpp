// The PNG row reader and writer: what they write every decoder reads back the same, and damaged
// or unsupported files are refused with an error, never a crash.
#include "png/pngformat.h"
#include "png/pngrowreader.h"
#include "png/pngrowwriter.h"

#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QRandomGenerator>
#include <QtTest>

#include <png.h>

#include <vector>

namespace {

// A picture with flat areas, edges and noise, with some translucent pixels.
QImage testPicture(int width, int height)
{
    // RGBA8888 keeps colour apart from alpha (not premultiplied), so even a pixel of alpha 0 keeps
    // its colour and the comparisons in the tests stay exact.
    QImage image(width, height, QImage::Format_RGBA8888);
    // The fixed seed gives the same noise on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // A later condition overrides an earlier one. At 301 x 97 the yellow band is x = 101
            // to 149, black rows cut through it, noise columns cut through those, and row 48
            // replaces the lot.
            QRgb pixel = qRgba(255, 255, 255, 255);
            if (x > width / 3 && x < width / 2)
                pixel = qRgba(253, 226, 114, 255);
            if (y % 17 == 0)
                pixel = qRgba(0, 0, 0, 255);
            if (x % 29 == 0)
                pixel = random.generate() | 0xff000000u;
            // The only row with translucency: alpha runs up in steps of 7 and wraps, from 0 at x =
            // 0 through 252 at x = 36 to 3 at x = 37.
            if (y == height / 2)
                pixel = qRgba(x % 256, y % 256, 9, (x * 7) % 256);
            image.setPixel(x, y, pixel);
        }
    return image;
}

QByteArray writeWithRowWriter(const QImage& rgba, const PngColourProfile& profile = {})
{
    // The buffer writes straight into this array, so it holds the complete file only once finish()
    // has run.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    PngRowWriter writer(buffer, rgba.width(), rgba.height(), 23622, profile);
    // In uneven batches, as the report pipeline hands them over.
    int y = 0;
    for (int batch = 1; y < rgba.height(); ++batch) {
        // Batches grow by one row, and the last is clipped to what is left. For 97 rows: 1 + 2 +
        // ... + 13 = 91, then 6 instead of 14.
        const int count = std::min(batch, rgba.height() - y);
        writer.writeRows(rgba.constScanLine(y), std::size_t(rgba.bytesPerLine()), count);
        y += count;
    }
    writer.finish();
    return bytes;
}

// Errors are not caught here. A PngError from the constructor, from readRows() or from finish()
// reaches the caller, which is what the tests of refused files rely on.
QImage readWithRowReader(const QByteArray& png, PngRowReader::Pixels pixels)
{
    PngRowReader reader(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size()),
                        pixels);
    // The image format must match the bytes the reader was asked for: four per pixel with alpha,
    // three without.
    QImage image(reader.width(), reader.height(),
                 pixels == PngRowReader::Pixels::Rgba ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    // One row per call, so the stride of 0 is never used to step to a second row; scanLine() finds
    // each row and takes care of QImage's padding.
    for (int y = 0; y < image.height(); ++y)
        reader.readRows(image.scanLine(y), 0, 1);
    reader.finish();
    return image;
}

// libpng's own complete decoder, as a second opinion beside Qt's.
QImage readWithLibpng(const QByteArray& png)
{
    png_image header{};
    header.version = PNG_IMAGE_VERSION;
    // Failure is reported as a null image, which a caller has to check before comparing.
    if (!png_image_begin_read_from_memory(&header, png.constData(), std::size_t(png.size())))
        return QImage();
    // Asking for RGBA makes libpng expand an RGB file, giving it an alpha of 255, so one buffer
    // layout serves both kinds.
    header.format = PNG_FORMAT_RGBA;
    QImage image(int(header.width), int(header.height), QImage::Format_RGBA8888);
    if (!png_image_finish_read(&header, nullptr, image.bits(), image.bytesPerLine(), nullptr))
        return QImage();
    return image;
}

// Qt picks the kind of PNG from the image's format, so converting the image first is how the tests
// get grey, 16-bit and palette files.
QByteArray encodeWithQt(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// An 8-bit RGB or RGBA file written by libpng with the given row filters.
QByteArray encodeWithLibpng(const QImage& image, int filters, bool interlaced = false)
{
    // The image's own format decides the colour type: an RGB888 image becomes an RGB file, an
    // RGBA8888 one an RGBA file.
    const bool alpha = image.hasAlphaChannel();
    const QImage rows = image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng takes a plain function pointer, so the lambda captures nothing and gets the buffer
    // back through the io pointer.
    png_set_write_fn(
        png, &buffer,
        [](png_structp p, png_bytep data, png_size_t length) {
            static_cast<QBuffer*>(png_get_io_ptr(p))
                ->write(reinterpret_cast<const char*>(data), qint64(length));
        },
        nullptr);
    png_set_IHDR(png, info, png_uint_32(rows.width()), png_uint_32(rows.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
                 PNG_FILTER_TYPE_BASE);
    // A mask of PNG_FILTER_ bits: a single bit fixes the filter, while PNG_ALL_FILTERS lets libpng
    // choose row by row.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
    // Row pointers step over QImage's padding to 4 bytes: an RGB row of 123 pixels has 369 bytes
    // but takes up 372. They point into rows, which must live until the file is written.
    std::vector<png_bytep> pointers;
    for (int y = 0; y < rows.height(); ++y)
        pointers.push_back(const_cast<png_bytep>(rows.constScanLine(y)));
    png_set_rows(png, info, pointers.data());
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

// A device that takes the first bytes it is given and then refuses.
class FullDisk : public QIODevice
{
public:
    // Opened at once, because QIODevice::write() refuses a device that is not open before it ever
    // gets to writeData().
    explicit FullDisk(qint64 capacity) : m_capacity(capacity) { open(WriteOnly); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char*, qint64 length) override
    {
        // A write that does not fit is refused whole and not counted. With 4990 of 5000 bytes
        // taken, 11 more fail and 10 more still pass.
        if (m_written + length > m_capacity)
            return -1;
        m_written += length;
        return length;
    }

private:
    qint64 m_capacity;
    qint64 m_written = 0;
};

// PNG stores its integers big-endian. The caller must make sure that four bytes exist from the
// offset on; there is no check here.
quint32 bigEndian32(const QByteArray& bytes, int offset)
{
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

} // namespace

// QtTest runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name and is run before it.
class TestPngRows : public QObject
{
    Q_OBJECT

private slots:
    void writtenFileReadsBackTheSame();
    void writtenFileIsEightBitRgbaAt600Dpi();
    void colourProfileIsCarried();
    void readerAgreesWithLibpng_data();
    void readerAgreesWithLibpng();
    void otherKindsOfPngAreRefused_data();
    void otherKindsOfPngAreRefused();
    void damagedFilesAreRefused_data();
    void damagedFilesAreRefused();
    void damagedImageDataWithRightCrcsIsRefused();
    void readingPastTheLastRowIsRefused();
    void refusedWriteIsReported();
};

void TestPngRows::writtenFileReadsBackTheSame()
{
    const QImage picture = testPicture(301, 97);
    const QByteArray png = writeWithRowWriter(picture);
    // Qt may decode into another 32-bit format, and images of different formats do not compare
    // equal, hence the conversion.
    QCOMPARE(QImage::fromData(png).convertToFormat(QImage::Format_RGBA8888), picture);
    QCOMPARE(readWithLibpng(png), picture);
    QCOMPARE(readWithRowReader(png, PngRowReader::Pixels::Rgba), picture);
}

void TestPngRows::writtenFileIsEightBitRgbaAt600Dpi()
{
    const QByteArray png = writeWithRowWriter(testPicture(40, 30));
    // IHDR right after the signature: width, height, bit depth 8, colour type 6 (RGBA).
    QCOMPARE(png.mid(12, 4), QByteArray("IHDR"));
    // The signature takes 8 bytes, the chunk length 4 and the type 4, so the header's data starts
    // at 16: width at 16, height at 20, bit depth at 24, colour type at 25.
    QCOMPARE(bigEndian32(png, 16), 40u);
    QCOMPARE(bigEndian32(png, 20), 30u);
    QCOMPARE(int(png.at(24)), 8);
    QCOMPARE(int(png.at(25)), 6);
    const QImage image = QImage::fromData(png);
    // PNG states resolution in pixels per metre: 600 / 0.0254 = 23622.05, stored as 23622.
    QCOMPARE(image.dotsPerMeterX(), 23622);
    QCOMPARE(image.dotsPerMeterY(), 23622);
}

void TestPngRows::colourProfileIsCarried()
{
    QImage source = testPicture(20, 10);
    source.setColorSpace(QColorSpace::SRgb);
    const QByteArray withProfile = encodeWithQt(source);
    PngRowReader reader(reinterpret_cast<const std::uint8_t*>(withProfile.constData()),
                        std::size_t(withProfile.size()), PngRowReader::Pixels::Rgba);
    // Taken before any row is read: the profile has to be available as soon as the reader is
    // constructed.
    const PngColourProfile profile = reader.colourProfile();
    // Checked first, so that a profile lost in reading fails here and is not mistaken for a fault
    // in writing.
    QVERIFY(!profile.chunkData.isEmpty());
    const QImage written = QImage::fromData(writeWithRowWriter(source, profile));
    QCOMPARE(written.colorSpace(), QColorSpace(QColorSpace::SRgb));
}

void TestPngRows::readerAgreesWithLibpng_data()
{
    QTest::addColumn<QByteArray>("png");
    QTest::addColumn<bool>("withAlpha");
    const QImage picture = testPicture(123, 45);
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB888);
    const struct
    {
        const char* name;
        int filter;
    } filters[] = {{"none", PNG_FILTER_NONE},
                   {"sub", PNG_FILTER_SUB},
                   {"up", PNG_FILTER_UP},
                   {"average", PNG_FILTER_AVG},
                   {"paeth", PNG_FILTER_PAETH}};
    // Two rows for each of five filters, and three more below, make 13. One filter per file means
    // that a mistake in undoing it shows under its name.
    for (const auto& filter : filters) {
        QTest::addRow("RGBA, filter %s", filter.name) << encodeWithLibpng(picture, filter.filter) << true;
        QTest::addRow("RGB, filter %s", filter.name) << encodeWithLibpng(opaque, filter.filter) << false;
    }
    // The two crossed cases: here the reader must supply an opaque alpha, and in the next one
    // leave the stored alpha out.
    QTest::newRow("RGB read as RGBA") << encodeWithLibpng(opaque, PNG_ALL_FILTERS) << true;
    QTest::newRow("RGBA read as RGB") << encodeWithLibpng(picture, PNG_ALL_FILTERS) << false;
    QTest::newRow("Qt's file, every filter") << encodeWithQt(picture) << true;
}

void TestPngRows::readerAgreesWithLibpng()
{
    QFETCH(QByteArray, png);
    QFETCH(bool, withAlpha);
    const auto pixels = withAlpha ? PngRowReader::Pixels::Rgba : PngRowReader::Pixels::Rgb;
    const QImage::Format format = withAlpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888;
    const QImage expected = readWithLibpng(png).convertToFormat(format);
    // Without this a file that libpng cannot read would leave nothing to compare with.
    QVERIFY(!expected.isNull());
    QCOMPARE(readWithRowReader(png, pixels), expected);
    // Qt's decoder checks the reference itself, so a slip in the libpng helper is not taken for
    // one in the reader.
    QCOMPARE(QImage::fromData(png).convertToFormat(format), expected);
}

void TestPngRows::otherKindsOfPngAreRefused_data()
{
    QTest::addColumn<QByteArray>("png");
    const QImage picture = testPicture(16, 8);
    QTest::newRow("grey") << encodeWithQt(picture.convertToFormat(QImage::Format_Grayscale8));
    QTest::newRow("16-bit") << encodeWithQt(picture.convertToFormat(QImage::Format_RGBA64));
    QTest::newRow("palette") << encodeWithQt(picture.convertToFormat(QImage::Format_Indexed8));
    QTest::newRow("interlaced") << encodeWithLibpng(picture, PNG_ALL_FILTERS, true);
}

void TestPngRows::otherKindsOfPngAreRefused()
{
    QFETCH(QByteArray, png);
    // Qt must manage to decode the file; this shows that the refusal below is due to its kind and
    // not to damage.
    QVERIFY(!QImage::fromData(png).isNull());
    QVERIFY_THROWS_EXCEPTION(PngError, readWithRowReader(png, PngRowReader::Pixels::Rgba));
}

void TestPngRows::damagedFilesAreRefused_data()
{
    QTest::addColumn<QByteArray>("png");
    const QByteArray good = writeWithRowWriter(testPicture(200, 120));
    // This is the position of the chunk's type; its data begins 4 bytes further on, so the cut at
    // +200 below leaves 196 bytes of data.
    const int imageData = good.indexOf("IDAT");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a PNG") << QByteArray("GIF89a, not what it seems");
    QTest::newRow("cut in the signature") << good.left(5);
    // The header's data runs from byte 16 to 28, so 20 bytes end right after the width.
    QTest::newRow("cut in the header") << good.left(20);
    QTest::newRow("cut in the image data") << good.left(imageData + 200);
    // The end chunk has no data: 4 bytes of length, 4 of type and 4 of CRC make the 12 cut off
    // here.
    QTest::newRow("cut before the end chunk") << good.left(good.size() - 12);
    QByteArray flipped = good;
    flipped[imageData + 100] = char(flipped[imageData + 100] ^ 0x20);
    QTest::newRow("byte changed in the image data") << flipped;
    QByteArray header = good;
    header[19] = char(0x7f); // width beyond every sane limit; the header's CRC no longer fits
    QTest::newRow("header changed") << header;
    // Keeps the length and type of the real chunk, so the random bytes are met as its data.
    QByteArray garbage = good.left(imageData + 4);
    QRandomGenerator random(3);
    for (int i = 0; i < 4000; ++i)
        garbage.append(char(random.generate()));
    QTest::newRow("random image data") << garbage;
}

void TestPngRows::damagedFilesAreRefused()
{
    QFETCH(QByteArray, png);
    QVERIFY_THROWS_EXCEPTION(PngError, readWithRowReader(png, PngRowReader::Pixels::Rgba));
}

void TestPngRows::damagedImageDataWithRightCrcsIsRefused()
{
    // Damage that the chunk CRCs do not catch reaches the inflater and the row filters: each
    // damaged file must end in an error, not in a crash or a hang.
    const QByteArray good = writeWithRowWriter(testPicture(200, 120));
    // Points at the chunk's length field. From there the type is at +4, the data at +8 and the CRC
    // at +8 + length.
    const int chunk = good.indexOf("IDAT") - 4;
    const quint32 length = bigEndian32(good, chunk);
    QRandomGenerator random(11);
    for (int round = 0; round < 200; ++round) {
        QByteArray png = good;
        const int changes = 1 + int(random.bounded(8));
        for (int i = 0; i < changes; ++i) {
            const int at = chunk + 8 + int(random.bounded(length));
            // The mask is 1 to 255, never 0, so each change really alters its byte.
            png[at] = char(png[at] ^ char(1 + random.bounded(255)));
        }
        // Taken after the changes: png shares its bytes with good until the first write detaches
        // it, and an earlier pointer would have shown the undamaged data.
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.constData());
        // The CRC of a chunk covers its type as well as its data, so the pointer starts at the
        // type, while length counts the data alone.
        const quint32 crc = png::chunkCrc(bytes + chunk + 4, length);
        qToBigEndian(crc, png.data() + chunk + 8 + int(length));
        QVERIFY_THROWS_EXCEPTION(PngError, readWithRowReader(png, PngRowReader::Pixels::Rgba));
    }
}

void TestPngRows::readingPastTheLastRowIsRefused()
{
    const QByteArray png = writeWithRowWriter(testPicture(10, 3));
    PngRowReader reader(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size()),
                        PngRowReader::Pixels::Rgba);
    // 10 pixels of 4 bytes for 4 rows, one row more than the file has, so the buffer has room for
    // what the refused call asks.
    std::vector<std::uint8_t> rows(10 * 4 * 4);
    QVERIFY_THROWS_EXCEPTION(PngError, reader.readRows(rows.data(), 40, 4));
    // The refused call must not have used up any rows: the three real ones can still be read and
    // the file finished.
    reader.readRows(rows.data(), 40, 3);
    reader.finish();
}

void TestPngRows::refusedWriteIsReported()
{
    const QImage picture = testPicture(300, 300);
    // Uncompressed, the picture is 300 x 300 x 4 = 360000 bytes; the test counts on its noise
    // keeping the file well above 5000.
    FullDisk disk(5000);
    // The writer is created inside the checked block because the refusal may surface at
    // construction, while rows are written, or only at finish().
    QVERIFY_THROWS_EXCEPTION(PngError, {
        PngRowWriter writer(disk, picture.width(), picture.height(), 23622);
        writer.writeRows(picture.constBits(), std::size_t(picture.bytesPerLine()), picture.height());
        writer.finish();
    });
}

QTEST_GUILESS_MAIN(TestPngRows)
#include "tst_pngrows.moc"
