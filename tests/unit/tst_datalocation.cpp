// Where the program finds Talvenor.db and Template.dat: beside the executable first (a portable
// copy, the build folder), then share/talvenor/ next to its bin/ folder (an installed copy);
// and the helper that puts a written file on the disk.
#include "datalocation.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

class TestDataLocation : public QObject
{
    Q_OBJECT

private slots:
    void findsTheFirstPlaceThatHoldsTheFile_data();
    void findsTheFirstPlaceThatHoldsTheFile();
    void candidatesStartBesideTheExecutable();
};

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

} // namespace

void TestDataLocation::findsTheFirstPlaceThatHoldsTheFile_data()
{
    QTest::addColumn<QString>("besideExe"); // "file", "folder" or "" (nothing there)
    QTest::addColumn<bool>("inShare");
    QTest::addColumn<bool>("trailingSeparator");
    QTest::addColumn<QString>("expected"); // relative to the temporary root

    QTest::newRow("portable copy") << "file" << false << true << "bin/Talvenor.db";
    QTest::newRow("installed copy") << "" << true << true << "share/talvenor/Talvenor.db";
    QTest::newRow("both: the portable copy wins") << "file" << true << true << "bin/Talvenor.db";
    QTest::newRow("installed copy, folder without separator")
        << "" << true << false << "share/talvenor/Talvenor.db";
    // The error then names the folder a portable copy would use.
    QTest::newRow("neither") << "" << false << true << "bin/Talvenor.db";
    // Something broken beside the executable is what the user put there: its error is shown,
    // no other copy is used quietly in its place.
    QTest::newRow("a folder in the way beside") << "folder" << true << true << "bin/Talvenor.db";
}

void TestDataLocation::findsTheFirstPlaceThatHoldsTheFile()
{
    QFETCH(QString, besideExe);
    QFETCH(bool, inShare);
    QFETCH(bool, trailingSeparator);
    QFETCH(QString, expected);

    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bin")));
    if (besideExe == QLatin1String("file"))
        writeFile(root.filePath(QStringLiteral("bin/Talvenor.db")), "beside");
    else if (besideExe == QLatin1String("folder"))
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin/Talvenor.db")));
    if (inShare)
        writeFile(root.filePath(QStringLiteral("share/talvenor/Talvenor.db")), "installed");

    // The platform gives the folder in native form, ending in a separator.
    QString exeDir = QDir::toNativeSeparators(root.filePath(QStringLiteral("bin")));
    if (trailingSeparator)
        exeDir += QDir::separator();
    QCOMPARE(findDataFile(QStringLiteral("Talvenor.db"), exeDir),
             QDir::toNativeSeparators(root.filePath(expected)));
}

void TestDataLocation::candidatesStartBesideTheExecutable()
{
    const QString exeDir = QDir::toNativeSeparators(QStringLiteral("/opt/talvenor/bin/"));
    const QStringList candidates = dataFileCandidates(QStringLiteral("Template.dat"), exeDir);
    QVERIFY2(candidates.size() >= 2, qPrintable(candidates.join(QLatin1Char('\n'))));
    QCOMPARE(QDir::fromNativeSeparators(candidates[0]), QStringLiteral("/opt/talvenor/bin/Template.dat"));
    QCOMPARE(QDir::fromNativeSeparators(candidates[1]),
             QStringLiteral("/opt/talvenor/share/talvenor/Template.dat"));
    QCOMPARE(candidates.size(), QSet<QString>(candidates.begin(), candidates.end()).size());
}

QTEST_GUILESS_MAIN(TestDataLocation)
#include "tst_datalocation.moc"
