// The nine skill-category pictograms: embedded under their names, drawn as an orange
// and black disc on a transparent square, stored as 8-bit RGBA PNG.
#include <QFile>
#include <QImage>
#include <QSet>
#include <QtMath>
#include <QtTest>

namespace {

constexpr int kIconSize = 64;
// The pictograms are numbered from 0, so valid indexes run from 0 to 8.
constexpr int kCategoryCount = 9;

QString resourceName(int index)
{
    return QStringLiteral(":/SKILLCAT%1").arg(index);
}

// Each channel may differ by up to 12 from (246, 137, 68), and the pixel must be fully opaque, so
// half-transparent edge pixels do not count.
bool isOrange(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qAbs(qRed(pixel) - 246) <= 12 && qAbs(qGreen(pixel) - 137) <= 12 &&
           qAbs(qBlue(pixel) - 68) <= 12;
}

bool isNearBlack(QRgb pixel)
{
    return qAlpha(pixel) == 255 && qRed(pixel) < 40 && qGreen(pixel) < 40 && qBlue(pixel) < 40;
}

// Measures from the middle of the pixel, hence the 0.5. The centre of the picture lies at 32,
// between pixels 31 and 32, which keeps all four quarters symmetric.
double distanceFromCentre(int x, int y)
{
    const double centre = kIconSize / 2.0;
    return qSqrt(qPow(x + 0.5 - centre, 2) + qPow(y + 0.5 - centre, 2));
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private slots:
    void pictogram_data();
    void pictogram();
    void storedAsEightBitRgbaPng_data();
    void storedAsEightBitRgbaPng();
    void everyCategoryHasItsOwnPicture();
};

void TestIcons::pictogram_data()
{
    QTest::addColumn<int>("index");
    // These words only label the rows in the test output; the pictures are not checked against
    // them.
    const char* motifs[kCategoryCount] = {
        "body in motion", "open mouth",          "face",         "eye", "reaching hands", "pointing hand",
        "picture card",   "hands making a sign", "speech bubble"};
    for (int i = 0; i < kCategoryCount; ++i)
        QTest::addRow("SKILLCAT%d %s", i, motifs[i]) << i;
}

void TestIcons::pictogram()
{
    QFETCH(int, index);
    const QImage loaded(resourceName(index));
    QVERIFY2(!loaded.isNull(), qPrintable(resourceName(index) + " is not embedded"));
    QCOMPARE(loaded.size(), QSize(kIconSize, kIconSize));
    QVERIFY(loaded.hasAlphaChannel());

    // One known format with plain, not premultiplied, colour values lets the colour checks compare
    // channels directly.
    const QImage image = loaded.convertToFormat(QImage::Format_ARGB32);
    for (const QPoint corner : {QPoint(0, 0), QPoint(kIconSize - 1, 0), QPoint(0, kIconSize - 1),
                                QPoint(kIconSize - 1, kIconSize - 1)})
        QCOMPARE(qAlpha(image.pixel(corner)), 0);

    int strayOutside = 0;
    int orange = 0;
    int blackMotif = 0;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const double distance = distanceFromCentre(x, y);
            // Any alpha above 0 beyond radius 32 counts, so even a faint edge outside the disc
            // fails the picture.
            if (distance > kIconSize / 2.0 && qAlpha(pixel) != 0)
                ++strayOutside;
            if (isOrange(pixel))
                ++orange;
            // Inside the rim, so the disc's outline alone does not count as a motif.
            if (distance < 25 && isNearBlack(pixel))
                ++blackMotif;
        }
    }
    QCOMPARE(strayOutside, 0);
    // The disc is mostly orange; the motif is a clear black drawing, not a speck.
    QVERIFY2(orange > 1000, qPrintable(QString::number(orange) + " orange pixels"));
    // About 1960 pixels lie within 25 of the centre, so the motif has to cover roughly a twelfth
    // of them.
    QVERIFY2(blackMotif > 150, qPrintable(QString::number(blackMotif) + " black motif pixels"));
}

void TestIcons::storedAsEightBitRgbaPng_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < kCategoryCount; ++i)
        QTest::addRow("SKILLCAT%d", i) << i;
}

// Reads the raw bytes of the file, since a decoded QImage does not show how the picture was
// stored. A PNG starts with an 8-byte signature, then the IHDR chunk: length, name, width and
// height, 4 bytes each. That puts the bit depth at byte 24 and the colour type at 25.
void TestIcons::storedAsEightBitRgbaPng()
{
    QFETCH(int, index);
    QFile file(resourceName(index));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray header = file.read(26);
    QCOMPARE(header.size(), 26);
    QCOMPARE(header.left(8), QByteArray("\x89PNG\r\n\x1a\n", 8));
    QCOMPARE(header.mid(12, 4), QByteArray("IHDR"));
    QCOMPARE(int(quint8(header.at(24))), 8); // bit depth
    QCOMPARE(int(quint8(header.at(25))), 6); // colour type: RGB with alpha
}

// Compares pixels, not files, so the same drawing saved twice with different compression still
// counts as a repeat.
void TestIcons::everyCategoryHasItsOwnPicture()
{
    QSet<QByteArray> seen;
    for (int i = 0; i < kCategoryCount; ++i) {
        const QImage image = QImage(resourceName(i)).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!image.isNull());
        // Copies the pixels, because the image is gone at the end of each turn while the set keeps
        // the bytes. ARGB32 takes 4 bytes per pixel, so the lines have no padding whose contents
        // could make equal pictures differ.
        const QByteArray pixels(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        QVERIFY2(!seen.contains(pixels), qPrintable(resourceName(i) + " repeats an earlier picture"));
        seen.insert(pixels);
    }
}

QTEST_GUILESS_MAIN(TestIcons)
#include "tst_icons.moc"
