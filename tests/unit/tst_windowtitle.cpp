// The main window's title: the open file's name before the program's caption, and the caption
// alone while no file is open.
#include "talvenorversion.h"
#include "windowtitle.h"

#include <QtTest>

class TestWindowTitle : public QObject
{
    Q_OBJECT

private slots:
    void namesTheOpenFile_data();
    void namesTheOpenFile();
};

void TestWindowTitle::namesTheOpenFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("title"); // before " — " and the caption; empty: the caption alone

    QTest::newRow("no file") << "" << false << "";
    QTest::newRow("a file") << "/home/a/Документы/Talvenor/Иванов Петя.tlv" << false << "Иванов Петя.tlv";
    QTest::newRow("read-only") << "/tmp/Иванов Петя.tlv" << true << "Иванов Петя.tlv (только чтение)";
    QTest::newRow("no folder") << "Петров Коля.tlv" << false << "Петров Коля.tlv";
    // A name that would break the title over two lines, or turn it backwards.
    QTest::newRow("line break in the name") << "/tmp/a\nb.tlv" << false << "a\uFFFDb.tlv";
    QTest::newRow("right-to-left override") << "/tmp/a\u202Evlt.exe" << false << "a\uFFFDvlt.exe";
}

void TestWindowTitle::namesTheOpenFile()
{
    QFETCH(QString, path);
    QFETCH(bool, readOnly);
    QFETCH(QString, title);
    const QString caption = QStringLiteral("Talvenor v" TALVENOR_VERSION);
    QCOMPARE(WindowTitle::caption(), caption);
    QCOMPARE(WindowTitle::of(path, readOnly),
             title.isEmpty() ? caption : title + QStringLiteral(" — ") + caption);
}

QTEST_GUILESS_MAIN(TestWindowTitle)
#include "tst_windowtitle.moc"
