/*
 * Checks two parts of the command line's file output: which image path each input file gets, and
 * how finished bytes replace a file on disk. The naming checks only compare lists of paths from
 * reportOutputPaths, row by row from a table, so no input has to exist. The replacement checks
 * work in a fresh temporary folder and go through one small wrapper, whose returned text is empty
 * on success. They look at the folder's contents afterwards as well, because a leftover file
 * counts as a failure.
 */
#include "outputfile.h"
#include "outputnames.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The file module's replace as the verbs use it: empty on success, otherwise the reason.
QString writeFileAtomically(const QString& path, const QByteArray& data)
{
    // Stays empty unless the replace reports a reason, so this text alone tells the tests whether
    // the write succeeded.
    QString problem;
    Files::replace(path, data, &problem);
    return problem;
}

} // namespace

// Where report images go, and how a file is put in place.
class TestReportNaming : public QObject
{
    Q_OBJECT

private slots:
    void names_data();
    void names();
    void relativeOutputFolderStaysRelative();
    void earlierFileIsReplacedWhole();
    void failedWriteNamesTheFileAndLeavesNothing();
};

void TestReportNaming::names_data()
{
    // Inputs and expected paths pair up by position. An empty outputDir means that each image goes
    // beside its own input.
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("outputDir");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("beside the file, Cyrillic and spaces")
        << QStringList{"Оценки 2024/Иванов Петя.tlv"} << "" << QStringList{"Оценки 2024/Иванов Петя.png"};
    QTest::newRow("into an output folder") << QStringList{"a/Иванов.tlv", "b/Петров.tlv"} << "отчеты"
                                           << QStringList{"отчеты/Иванов.png", "отчеты/Петров.png"};
    QTest::newRow("one base name from three folders into one")
        << QStringList{"a/Иванов.tlv", "b/Иванов.tlv", "c/Иванов.tlv"} << "out"
        << QStringList{"out/Иванов.png", "out/Иванов (2).png", "out/Иванов (3).png"};
    QTest::newRow("one base name, each beside itself")
        << QStringList{"a/Иванов.tlv", "b/Иванов.tlv"} << "" << QStringList{"a/Иванов.png", "b/Иванов.png"};
    QTest::newRow("the same file given twice")
        << QStringList{"a/x.tlv", "a/x.tlv"} << "" << QStringList{"a/x.png", "a/x (2).png"};
    // The two names would be one file on a file system that ignores case, so the second gets a
    // number but keeps its own lower-case spelling.
    QTest::newRow("names differing only in case") << QStringList{"a/Иванов.tlv", "b/иванов.tlv"} << "out"
                                                  << QStringList{"out/Иванов.png", "out/иванов (2).png"};
    // The third input finds x.png taken by the second and x (2).png taken by the first, so the
    // count moves on to 3.
    QTest::newRow("a suffixed name that another input already has")
        << QStringList{"a/x (2).tlv", "b/x.tlv", "c/x.tlv"} << "out"
        << QStringList{"out/x (2).png", "out/x.png", "out/x (3).png"};
    QTest::newRow("an input named like its image is never written over")
        << QStringList{"a/снимок.png"} << "" << QStringList{"a/снимок (2).png"};
    // The image of x.tlv would be x.png, which is itself an input, so it becomes x (2).png. The
    // second input then finds both names taken and gets x (3).png.
    QTest::newRow("an input that is another input's image")
        << QStringList{"a/x.tlv", "a/x.png"} << "" << QStringList{"a/x (2).png", "a/x (3).png"};
    QTest::newRow("dots inside the name stay")
        << QStringList{"a/Иванов.2024.03.tlv"} << "out" << QStringList{"out/Иванов.2024.03.png"};
    QTest::newRow("a file without extension")
        << QStringList{"a/Иванов"} << "out" << QStringList{"out/Иванов.png"};
    // Text such as %1 is a placeholder to QString::arg, so a name used as part of a pattern would
    // come out altered.
    QTest::newRow("a percent sign in the name") << QStringList{"a/x %1.tlv", "b/x %1.tlv"} << "out"
                                                << QStringList{"out/x %1.png", "out/x %1 (2).png"};
}

void TestReportNaming::names()
{
    QFETCH(QStringList, inputs);
    QFETCH(QString, outputDir);
    QFETCH(QStringList, expected);

    // Absolute paths under one root, so that the table reads short.
    const QString root = QDir::tempPath() + QStringLiteral("/naming");
    auto rooted = [&](const QStringList& paths) {
        QStringList result;
        for (const QString& path : paths)
            result.append(root + QLatin1Char('/') + path);
        return result;
    };
    // An empty folder must stay empty: with the root put before it, it would read as a real output
    // folder and the rows for images beside their inputs would test something else.
    const QString dir = outputDir.isEmpty() ? QString() : root + QLatin1Char('/') + outputDir;
    QCOMPARE(reportOutputPaths(rooted(inputs), dir, QStringLiteral("png")), rooted(expected));
}

void TestReportNaming::relativeOutputFolderStaysRelative()
{
    QCOMPARE(
        reportOutputPaths({QStringLiteral("/x/Иванов.tlv")}, QStringLiteral("отчеты"), QStringLiteral("png")),
        QStringList{QStringLiteral("отчеты/Иванов.png")});
}

// A report from an earlier run is replaced by renaming the new file over it: a reader that
// still holds the old file open reads the old file to its end, never a mix.
void TestReportNaming::earlierFileIsReplacedWhole()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("Иванов Петя.png"));
    const QByteArray earlier(100000, 'e');
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(earlier);
    // Closing flushes the buffered bytes, so the reader opened next finds the whole earlier file.
    file.close();

    QFile reader(path);
    QVERIFY(reader.open(QIODevice::ReadOnly));
    // The order matters: the reader is open before the replace but reads only after it. Writing
    // into the same file would show up here as "new" instead of the 100000 earlier bytes.
    QCOMPARE(writeFileAtomically(path, QByteArrayLiteral("new")), QString());

    QCOMPARE(reader.readAll(), earlier);
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), QByteArrayLiteral("new"));
    // Hidden entries are listed too, so a temporary file left beside the target fails the
    // comparison.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("Иванов Петя.png")});
}

void TestReportNaming::failedWriteNamesTheFileAndLeavesNothing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("нет папки/x.json"));
    const QString problem = writeFileAtomically(missing, "data");
    // Only the start of the message is compared, up to the word for the folder; the path is
    // expected with the platform's own separators.
    QVERIFY2(
        problem.startsWith(
            QStringLiteral("Не удалось записать файл «%1»: папка").arg(QDir::toNativeSeparators(missing))),
        qPrintable(problem));

    // A folder in the way stays a folder.
    const QString folder = dir.filePath(QStringLiteral("папка"));
    QVERIFY(QDir().mkdir(folder));
    QVERIFY(!writeFileAtomically(folder, "data").isEmpty());
    QVERIFY(QFileInfo(folder).isDir());
    // One listing covers both failed writes: neither the missing folder nor a temporary file may
    // have appeared, and only the folder made above remains.
    QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("папка")});
}

QTEST_GUILESS_MAIN(TestReportNaming)
#include "tst_reportnaming.moc"
