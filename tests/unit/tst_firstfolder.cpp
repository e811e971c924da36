// Where the file dialogs open while no folder is remembered: Talvenor/ of the documents folder,
// made owner-only when missing, never the program's own folder; and where they open when that
// folder cannot be had, with the reason.
#include "firstfolder.h"
#include "scriptedplatform.h"
#include "unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

// Gives the permission bits with the set-id and sticky bits, or -1 when the path cannot be read, a
// value that equals no mode.
int modeOf(const QString& path)
{
    struct stat info;
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

// Brings an expected path to the form in which the folders are returned: redundant separators and
// dots removed, then the platform's separators.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

} // namespace

// The cases reach the choice of folder in three ways: firstFolder() with a platform object,
// firstFolder() with a documents path, and dialogStartFolder(), which puts a remembered folder
// first. Each builds its own temporary folders and shares nothing with the others.
class TestFirstFolder : public QObject
{
    Q_OBJECT

private slots:
    void makesTalvenorInTheDocumentsFolder();
    void usesTheFolderMadeEarlierAsItIs();
    void fallsBackWithTheReason_data();
    void fallsBackWithTheReason();
    void aDocumentsFolderThatRefusesWritingFallsBack();
    void aRememberedFolderWinsWhileItIsThere();
};

void TestFirstFolder::makesTalvenorInTheDocumentsFolder()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString program = root.filePath(QStringLiteral("build/bin"));
    const QString documents = root.filePath(QStringLiteral("Документы"));
    QVERIFY(QDir().mkpath(program));
    QVERIFY(QDir().mkpath(documents));
    ScriptedPlatform platform(program);
    platform.documentsFolder = QDir::toNativeSeparators(documents);
    // The usual umask, under which a plain mkdir gives 0755.
    const mode_t umask = ::umask(022);
    // The umask belongs to the whole process, so it is put back straight after the call, before
    // any check can leave the function. The local variable hides the function of the same name,
    // hence the "::".
    const FirstFolder first = firstFolder(platform);
    ::umask(umask);

    const QString expected = QDir(documents).filePath(QStringLiteral("Talvenor"));
    QCOMPARE(first.path, native(expected));
    QVERIFY2(first.problem.isEmpty(), qPrintable(first.problem));
    QVERIFY(QFileInfo(expected).isDir());
    // A plain mkdir would give 0777 less 022, that is 0755, so 0700 shows that the owner-only mode
    // does not come from the umask.
    QCOMPARE(modeOf(expected), 0700);
    // Nothing was made beside the program.
    QVERIFY(QDir(program).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
}

void TestFirstFolder::usesTheFolderMadeEarlierAsItIs()
{
    QTemporaryDir documents;
    QVERIFY(documents.isValid());
    const QString folder = documents.filePath(QStringLiteral("Talvenor"));
    QVERIFY(QDir().mkdir(folder));
    // This is 0750, chosen apart from the 0700 that a new folder gets: if the call tightened an
    // existing folder, the mode check below would notice.
    QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup));
    QFile kept(QDir(folder).filePath(QStringLiteral("Иванов Петя.tlv")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.close();

    const FirstFolder first = firstFolder(documents.path());
    QCOMPARE(first.path, native(folder));
    QVERIFY(first.problem.isEmpty());
    // The assessor's folder keeps its mode and its files.
    QCOMPARE(modeOf(folder), 0750);
    QVERIFY(kept.exists());
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("Иванов Петя.tlv")});
}

// Each row names one obstacle, the folder expected instead and a part of the message. Without a
// usable documents folder the home folder serves; if only Talvenor cannot be had, the documents
// folder itself does.
void TestFirstFolder::fallsBackWithTheReason_data()
{
    QTest::addColumn<QString>("documents"); // relative to the temporary root; "" none named
    QTest::addColumn<bool>("talvenorIsAFile");
    QTest::addColumn<QString>("where");  // "documents" or "home"
    QTest::addColumn<QString>("reason"); // a part of the sentence

    QTest::newRow("no documents folder named") << "" << false << "home"
                                               << "не называет папку документов";
    QTest::newRow("documents folder missing") << "missing" << false << "home"
                                              << "Папки документов";
    QTest::newRow("a file named Talvenor") << "docs" << true << "documents"
                                           << "лежит файл";
}

void TestFirstFolder::fallsBackWithTheReason()
{
    QFETCH(QString, documents);
    QFETCH(bool, talvenorIsAFile);
    QFETCH(QString, where);
    QFETCH(QString, reason);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // An empty name must stay an empty path, because joining it to the root would name the
    // temporary root, a folder that exists.
    const QString documentsPath = documents.isEmpty() ? QString() : root.filePath(documents);
    // Only "docs" is made on disk; "missing" gets a path with nothing behind it.
    if (documents == QLatin1String("docs"))
        QVERIFY(QDir().mkpath(documentsPath));
    if (talvenorIsAFile) {
        QFile file(QDir(documentsPath).filePath(QStringLiteral("Talvenor")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("someone's notes");
    }

    const FirstFolder first = firstFolder(documentsPath);
    // The same value serves two checks: the returned path must equal it, and the message must
    // contain it.
    const QString expected = where == QLatin1String("home") ? QDir::homePath() : documentsPath;
    QCOMPARE(first.path, native(expected));
    QVERIFY2(first.problem.contains(reason), qPrintable(first.problem));
    // The sentence says where the files go instead.
    QVERIFY2(first.problem.contains(native(expected)), qPrintable(first.problem));
    // Nothing was made in a documents folder's place, and a file in the way stays as it was.
    if (documents == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(documentsPath));
    if (talvenorIsAFile)
        QVERIFY(QFileInfo(QDir(documentsPath).filePath(QStringLiteral("Talvenor"))).isFile());
}

void TestFirstFolder::aDocumentsFolderThatRefusesWritingFallsBack()
{
    // Permission bits do not hold root back: it could create the folder in spite of the mode set
    // below, and the case would prove nothing.
    RUN_AS_UNPRIVILEGED_USER();
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString documents = root.filePath(QStringLiteral("docs"));
    QVERIFY(QDir().mkdir(documents));
    // Mode 0500: the folder can be entered and listed, but nothing can be created in it.
    QVERIFY(QFile::setPermissions(documents, QFile::ReadOwner | QFile::ExeOwner));
    const FirstFolder first = firstFolder(documents);
    // Write permission returns before the checks, which may leave the function early, so the
    // folder is writable again when the temporary root is removed.
    QFile::setPermissions(documents, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The documents folder can still be opened, so the choice falls back to it and not to the home
    // folder.
    QCOMPARE(first.path, native(documents));
    QVERIFY2(first.problem.contains(QStringLiteral("не удалось создать")), qPrintable(first.problem));
    QVERIFY2(first.problem.contains(native(documents + QStringLiteral("/Talvenor"))),
             qPrintable(first.problem));
}

// Asks three times with the same documents folder: while the remembered folder exists, after it
// has been deleted, and with none remembered. The first must return it and make nothing; the other
// two must give Talvenor.
void TestFirstFolder::aRememberedFolderWinsWhileItIsThere()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString documents = root.filePath(QStringLiteral("docs"));
    const QString remembered = root.filePath(QStringLiteral("Оценки 2026"));
    QVERIFY(QDir().mkpath(documents));
    QVERIFY(QDir().mkpath(remembered));

    QCOMPARE(dialogStartFolder(QDir::toNativeSeparators(remembered), documents),
             QDir::toNativeSeparators(remembered));
    // Nothing is made while a remembered folder serves.
    QVERIFY(!QFileInfo::exists(QDir(documents).filePath(QStringLiteral("Talvenor"))));

    // From here on the remembered path is still passed in but leads nowhere, which has to count
    // the same as no remembered folder at all.
    QVERIFY(QDir(remembered).removeRecursively());
    QCOMPARE(dialogStartFolder(remembered, documents), native(documents + QStringLiteral("/Talvenor")));
    QCOMPARE(dialogStartFolder(QString(), documents), native(documents + QStringLiteral("/Talvenor")));
}

QTEST_GUILESS_MAIN(TestFirstFolder)
#include "tst_firstfolder.moc"
