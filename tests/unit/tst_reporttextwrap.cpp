// Line breaking of the report's printed texts: words stay whole where they can, long words
// are split only at their syllable breaks, and no short word is left dangling at a line's end.
// Also what a machine without the font files is told.
#include "hyphenation.h"
#include "reportfonts.h"
#include "textblock.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QtTest>

class TestReportTextWrap : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wrapsWithinTheWidth_data();
    void wrapsWithinTheWidth();
    void wordBreaksKeepPunctuationOut();
    void aWordWithoutBreaksThatCannotFitFails();
    void missingFontsNameTheirPackages();

private:
    QFont m_font;
};

void TestReportTextWrap::initTestCase()
{
    const QString file = QString::fromUtf8(TALVENOR_FONT_CONDENSED);
    QVERIFY2(QFontDatabase::addApplicationFont(file) >= 0, "fonts-dejavu-core is installed");
    m_font = QFont(QStringLiteral("DejaVu Sans"));
    m_font.setStyleName(QStringLiteral("Condensed"));
    m_font.setPixelSize(44);
}

void TestReportTextWrap::wrapsWithinTheWidth_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits on one line") << "Делает выбор" << 2000 << QStringList{"Делает выбор"};
    QTest::newRow("breaks between words first")
        << "Просит новый предмет" << 269 << QStringList{"Просит", "новый", "предмет"};
    QTest::newRow("long word split at a syllable")
        << "Выражение дискомфорта" << 269 << QStringList{"Выражение", "диском-", "форта"};
    QTest::newRow("own hyphen is the break, no second one")
        << "Делает выбор к чему-либо" << 200 << QStringList{"Делает", "выбор", "к чему-", "либо"};
    QTest::newRow("short word goes down with its neighbour")
        << "Отвечает на закрытые вопросы (с вариантами «да» или «нет»)" << 269
        << QStringList{"Отвечает", "на закрытые", "вопросы", "(с варианта-", "ми «да» или", "«нет»)"};
}

void TestReportTextWrap::wrapsWithinTheWidth()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    QStringList wrapped;
    QVERIFY(wrapText(text, m_font, width, wrapped));
    QCOMPARE(wrapped, lines);
    const QFontMetricsF metrics(m_font);
    for (const QString& line : wrapped)
        QVERIFY2(metrics.horizontalAdvance(line) <= width, qPrintable(line));
}

void TestReportTextWrap::wordBreaksKeepPunctuationOut()
{
    // "Отказывается," is known by its letters; the comma does not hide it.
    QCOMPARE(wordBreaks(QStringLiteral("Отказывается,")), QList<int>({2, 4, 6, 8, 10}));
    // "(с" and «да» are too short to split; "чему-либо" breaks only after its own hyphen.
    QCOMPARE(wordBreaks(QStringLiteral("(с")), QList<int>());
    QCOMPARE(wordBreaks(QStringLiteral("«да»")), QList<int>());
    QCOMPARE(wordBreaks(QStringLiteral("чему-либо")), QList<int>({5}));
    QCOMPARE(wordBreaks(QStringLiteral("неизвестное")), QList<int>());
}

void TestReportTextWrap::aWordWithoutBreaksThatCannotFitFails()
{
    QStringList lines;
    QVERIFY(!wrapText(QStringLiteral("неизвестное слово"), m_font, 150, lines));
    QVERIFY(wrapText(QString(), m_font, 150, lines));
    QVERIFY(lines.isEmpty());
}

// A machine without the fonts is told which Debian package to install: DejaVu Sans Condensed
// is not in the package of DejaVu Sans.
void TestReportTextWrap::missingFontsNameTheirPackages()
{
    const QString folder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");
    QCOMPARE(ReportFonts::missingFilesMessage({folder + "DejaVuSansCondensed-Bold.ttf"}),
             "Не удалось загрузить шрифты DejaVu (пакет fonts-dejavu-extra): " + folder +
                 "DejaVuSansCondensed-Bold.ttf");
    QCOMPARE(ReportFonts::missingFilesMessage({folder + "DejaVuSans.ttf", folder + "DejaVuSans-Bold.ttf"}),
             "Не удалось загрузить шрифты DejaVu (пакет fonts-dejavu-core): " + folder + "DejaVuSans.ttf, " +
                 folder + "DejaVuSans-Bold.ttf");
    QVERIFY(ReportFonts::missingFilesMessage({folder + "DejaVuSansCondensed.ttf", folder + "DejaVuSans.ttf"})
                .startsWith(
                    "Не удалось загрузить шрифты DejaVu (пакеты fonts-dejavu-core и fonts-dejavu-extra): "));
}

QTEST_MAIN(TestReportTextWrap)
#include "tst_reporttextwrap.moc"
