// The file module on its own: the names it proposes, "same file?" by identity, and what it
// refuses to replace, each checked on real files in a temporary folder.
#include "fileidentity.h"
#include "filename.h"
#include "outputfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads the whole file, or gives the marker "<unreadable>" when it cannot be opened. A missing
// file therefore never passes for an empty one, and a failed comparison shows which of the two it
// was.
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// Creates the file or empties an existing one, then writes the bytes, which are flushed when the
// QFile goes out of scope. QVERIFY returns from this helper only: if the open fails, the calling
// case is marked failed but runs on.
void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// The length is passed because a constructor given only the pointer would stop at the NUL after
// "SQLite format 3". Those 15 letters and the NUL are the 16 bytes every SQLite database starts
// with. The 47 counts these 16, the 30 characters after them and the literal's closing NUL, so it
// has to change with the text.
const QByteArray DatabaseStart("SQLite format 3\0 and the rest of an assessment", 47);

} // namespace

// Qt Test runs each private slot as a case, once for each row of its _data partner if it has one.
// The cases share only m_folder, which init() renews, so whatever a row leaves on disk cannot
// reach the next. Links, pipes, modes and limits are set up with POSIX calls, so the test needs a
// POSIX system.
class TestFiles : public QObject
{
    Q_OBJECT

private slots:
    // A fresh folder for every case and row.
    void init()
    {
        // The new folder is made first; the assignment then destroys the previous QTemporaryDir,
        // which removes its folder with everything in it.
        m_folder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_folder->isValid());
    }

    // Each row gives the stem, the ending and the full name expected. Where nothing usable is left
    // of the stem, the expected name is built on "запасное", the spare name that proposedNames()
    // passes in.
    void proposedNames_data()
    {
        QTest::addColumn<QString>("stem");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("a plain name") << "Иванов Петя"
                                      << ".csv"
                                      << "Иванов Петя.csv";
        // Each forbidden character turns into one underscore, so "/", ":" and "?" give three,
        // while the space stays.
        QTest::newRow("letters no file system takes") << "Иванов/Сидоров Пе:тя?"
                                                      << ".csv"
                                                      << "Иванов_Сидоров Пе_тя_.csv";
        // Windows reserves device names whatever ending follows, so "CON.csv" would still mean the
        // console. The underscore in front makes it an ordinary name.
        QTest::newRow("a device name of Windows") << "CON"
                                                  << ".csv"
                                                  << "_CON.csv";
        QTest::newRow("a device name in other letters") << "com1"
                                                        << ".pdf"
                                                        << "_com1.pdf";
        // What counts is the part before the first dot: "Nul.txt.csv" still begins with the device
        // name, although the stem as a whole is not one.
        QTest::newRow("a device name with a dot") << "Nul.txt"
                                                  << ".csv"
                                                  << "_Nul.txt.csv";
        QTest::newRow("a name only like a device") << "CONrad"
                                                   << ".csv"
                                                   << "CONrad.csv";
        // Taken as it is, ".." would point out of the folder. Nothing usable remains of it, so the
        // spare name stands in and still gets the ending.
        QTest::newRow("the parent folder") << ".."
                                           << ".csv"
                                           << "запасное.csv";
        QTest::newRow("leading dots hide no file") << "..Петя"
                                                   << ".csv"
                                                   << "Петя.csv";
        // U+202E makes the text after it display from right to left, so "fdp.exe" would be seen as
        // "exe.pdf". It and the closing U+202C are dropped, not turned into underscores, and the
        // true letter order shows.
        QTest::newRow("a direction control turns no ending around")
            << QStringLiteral("Ива\u202Efdp.exe\u202C Петя") << ".pdf"
            << "Иваfdp.exe Петя.pdf";
        // With these characters kept, two names could look alike and still be different files.
        QTest::newRow("zero width and soft hyphen") << QStringLiteral("Пе\u200Bтя\u00AD\uFEFF") << ".csv"
                                                    << "Петя.csv";
        QTest::newRow("isolates and marks") << QStringLiteral("\u2067Петя\u2069\u200F") << ".csv"
                                            << "Петя.csv";
        QTest::newRow("only invisible characters") << QStringLiteral("\u200B\u202E") << ".csv"
                                                   << "запасное.csv";
        // A line break or tab leaves a visible underscore, unlike the invisible characters above,
        // which vanish.
        QTest::newRow("control characters") << QStringLiteral("Петя\nfake\t1") << ".csv"
                                            << "Петя_fake_1.csv";
        // This emoji takes two UTF-16 units in a QString, so a filter working unit by unit must
        // not treat the halves as bad characters.
        QTest::newRow("an emoji is kept")
            << QStringLiteral("Петя \U0001F600") << ".csv" << QStringLiteral("Петя \U0001F600.csv");
        // 250 bytes of UTF-8: 61 four-byte emoji fit beside ".csv" (244 + 4), the 62nd does not.
        QTest::newRow("a long name is cut between emoji")
            << QString(QStringLiteral("\U0001F600")).repeated(80) << ".csv"
            << QString(QStringLiteral("\U0001F600")).repeated(61) + ".csv";
        // A family is one character of four people joined: cut before it, never inside.
        const QString family = QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467");
        // The family takes 18 bytes: three emoji of 4 and two joiners of 3. With 240 letters and
        // ".csv" that makes 262. The 6 bytes still free would hold the first person alone, yet the
        // whole family goes.
        QTest::newRow("a joined emoji is never cut inside")
            << QString(QLatin1Char('a')).repeated(240) + family << ".csv"
            << QString(QLatin1Char('a')).repeated(240) + ".csv";
        // The ending takes 15 bytes, leaving 235 of the 250. "Я" takes 2, so 117 of them (234
        // bytes) fit and the 118th would make 251. The cut falls on the stem, never on the date or
        // the file type.
        QTest::newRow("a long name keeps its ending")
            << QString(QStringLiteral("Я")).repeated(200) << " 20.06.2024.pdf"
            << QString(QStringLiteral("Я")).repeated(117) + " 20.06.2024.pdf";
    }

    void proposedNames()
    {
        QFETCH(QString, stem);
        QFETCH(QString, ending);
        QFETCH(QString, proposed);
        const QString name = Files::proposedName(stem, ending, QStringLiteral("запасное"));
        QCOMPARE(name, proposed);
        // The limit is counted in UTF-8 bytes, not characters, since file systems such as ext4
        // allow 255 bytes for a name.
        QVERIFY(name.toUtf8().size() <= 250);
        // Whatever came in, the name makes a file in the folder, and only there.
        QVERIFY2(Files::createNew(m_folder->filePath(name), "x"), qPrintable(name));
        // Hidden files are listed too, so a name that still began with a dot would be seen here. A
        // name leading elsewhere would leave the list empty.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // "how" picks the way sameFileByIdentity() makes the second path, and "same" is the answer
    // expected for it.
    void sameFileByIdentity_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("same");
        QTest::newRow("the same path") << "same" << true;
        QTest::newRow("another spelling") << "spelling" << true;
        QTest::newRow("a symbolic link") << "symlink" << true;
        QTest::newRow("a hard link") << "hardlink" << true;
        // Equal bytes do not make the same file: the copy has its own identity on disk.
        QTest::newRow("a copy") << "copy" << false;
        QTest::newRow("a name not there yet") << "missing" << false;
    }

    void sameFileByIdentity()
    {
        QFETCH(QString, how);
        QFETCH(bool, same);
        const QString file = m_folder->filePath(QStringLiteral("a.tlv"));
        put(file, "assessment");
        // Rows that make a second entry, and the row that makes none, keep this name; "same" and
        // "spelling" replace it with a path to a.tlv.
        QString other = m_folder->filePath(QStringLiteral("b.tlv"));
        if (how == QLatin1String("same"))
            other = file;
        else if (how == QLatin1String("spelling"))
            other = m_folder->path() + QStringLiteral("/./sub/../a.tlv");
        else if (how == QLatin1String("symlink"))
            QVERIFY(QFile::link(file, other));
        else if (how == QLatin1String("hardlink"))
            QCOMPARE(::link(QFile::encodeName(file).constData(), QFile::encodeName(other).constData()), 0);
        else if (how == QLatin1String("copy"))
            QVERIFY(QFile::copy(file, other));
        // The system resolves "sub/.." by walking through sub, so without this folder the other
        // spelling would lead nowhere.
        if (how == QLatin1String("spelling"))
            QVERIFY(QDir().mkdir(m_folder->filePath(QStringLiteral("sub"))));
        QCOMPARE(Files::sameFile(other, file), same);
        QCOMPARE(Files::sameFile(file, other), same);
        // c.tlv is never made. Standing first in the list, it must neither count as a match, even
        // when the other file is missing too, nor end the search before a.tlv is reached.
        QCOMPARE(Files::isOneOf(other, {m_folder->filePath(QStringLiteral("c.tlv")), file}), same);
    }

    // What lies at the name stays as it was, and the reason names what is wrong.
    void replaceRefuses_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "folder"
                                  << "под этим именем лежит папка";
        QTest::newRow("a read-only file") << "read-only"
                                          << "только для чтения";
        QTest::newRow("an assessment file") << "database"
                                            << "файл оценки или данных программы";
        QTest::newRow("a link to an assessment file") << "link to database"
                                                      << "файл оценки или данных программы";
        // The input holds plain text in this row, not a database start, so only its identity with
        // a file on the list given to replace() can give it away.
        QTest::newRow("a hard link to an input") << "hard link to input"
                                                 << "файл оценки или данных программы";
        QTest::newRow("a named pipe") << "pipe"
                                      << "не обычный файл";
        QTest::newRow("a name too long") << "long name"
                                         << "слишком длинные";
        QTest::newRow("a folder that is not there") << "no folder"
                                                    << "не существует";
    }

    // Sets up one obstacle at the target name, calls replace(), then checks three things: the call
    // fails, the message quotes the full path and holds the expected reason, and the input and the
    // folder's list of names are as before.
    void replaceRefuses()
    {
        QFETCH(QString, what);
        QFETCH(QString, reason);
        QString path = m_folder->filePath(QStringLiteral("выгрузка.json"));
        const QString input = m_folder->filePath(QStringLiteral("вход.tlv"));
        put(input, "an input");
        const QByteArray name = QFile::encodeName(path);
        if (what == QLatin1String("folder")) {
            QVERIFY(QDir().mkdir(path));
        } else if (what == QLatin1String("read-only")) {
            put(path, "earlier");
            // The folder stays writable, and POSIX lets a file be renamed over a read-only one
            // there. The refusal therefore has to come from the file's own permissions.
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup));
        } else if (what == QLatin1String("database")) {
            put(path, DatabaseStart);
        } else if (what == QLatin1String("link to database")) {
            put(input, DatabaseStart);
            QVERIFY(QFile::link(input, path));
        } else if (what == QLatin1String("hard link to input")) {
            QCOMPARE(::link(QFile::encodeName(input).constData(), name.constData()), 0);
        } else if (what == QLatin1String("pipe")) {
            // Opening a pipe for reading waits for a writer, so a look at the contents without
            // first checking the kind of file could hang here.
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        } else if (what == QLatin1String("long name")) {
            path = m_folder->filePath(QString(QLatin1Char('x')).repeated(300));
        } else if (what == QLatin1String("no folder")) {
            path = m_folder->filePath(QStringLiteral("нет/выгрузка.json"));
        }
        // Taken after the obstacle is in place and compared again at the end, so a temporary file
        // left by the refused call would show, even a hidden one.
        const QStringList before =
            QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        const QByteArray inputBefore = contentsOf(input);
        QString problem;
        QVERIFY(!Files::replace(path, "new", &problem, {input}));
        QVERIFY2(
            problem.contains(QStringLiteral(u"«") + QDir::toNativeSeparators(path) + QStringLiteral(u"»")),
            qPrintable(problem));
        QVERIFY2(problem.contains(reason), qPrintable(problem));
        QCOMPARE(contentsOf(input), inputBefore);
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 before);
    }

    // A link at the name is replaced by the new file: its target, there or not, is untouched.
    void replaceNeverWritesThroughALink_data()
    {
        QTest::addColumn<bool>("dangling");
        QTest::newRow("a link to another file") << false;
        QTest::newRow("a dangling link") << true;
    }

    // After replace() the name must be a regular entry holding the new bytes. In the dangling row
    // the target must still be missing, which shows that nothing was created through the link.
    void replaceNeverWritesThroughALink()
    {
        QFETCH(bool, dangling);
        const QString target = m_folder->filePath(QStringLiteral("другое.txt"));
        if (!dangling)
            put(target, "someone else's file");
        const QString path = m_folder->filePath(QStringLiteral("выгрузка.csv"));
        QVERIFY(QFile::link(target, path));
        QString problem;
        QVERIFY2(Files::replace(path, "new", &problem), qPrintable(problem));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(contentsOf(path), QByteArray("new"));
        QCOMPARE(QFileInfo::exists(target), !dangling);
        if (!dangling)
            QCOMPARE(contentsOf(target), QByteArray("someone else's file"));
    }

    // The target is never made, so the link dangles, and a check that follows links would report
    // the name as free. createNew() has to count the link itself as an entry and must not create
    // the target through it.
    void createNewNeverFollowsALink()
    {
        const QString target = m_folder->filePath(QStringLiteral("цель.tlv"));
        const QString path = m_folder->filePath(QStringLiteral("новая.tlv"));
        QVERIFY(QFile::link(target, path));
        QString problem;
        QVERIFY(!Files::createNew(path, "new", &problem));
        QVERIFY2(problem.contains(QStringLiteral("уже существует")), qPrintable(problem));
        QVERIFY(!QFileInfo::exists(target));
    }

    void createNewAppearsOnlyWhole_data()
    {
        QTest::addColumn<bool>("takenMeanwhile");
        QTest::newRow("the name stays free") << false;
        QTest::newRow("another writer takes the name meanwhile") << true;
    }

    // A new file (an update's copy, a recovery copy, «Создать новую») has no entry under its name
    // until it is whole: a run killed while writing it leaves nothing there. A name another
    // writer took meanwhile is never replaced.
    void createNewAppearsOnlyWhole()
    {
        QFETCH(bool, takenMeanwhile);
        const QString path = m_folder->filePath(QStringLiteral("Петя (вопросник 1).tlv"));
        // OutputFile is driven directly, because the case has to look into the folder, and put a
        // rival file there, between the write and the commit.
        OutputFile file(path, OutputFile::Mode::CreateNew);
        QString problem;
        QVERIFY2(file.open(&problem), qPrintable(problem));
        QCOMPARE(file.device().write(QByteArray(70000, 'x')), 70000);
        QVERIFY(!QFileInfo::exists(path));
        if (takenMeanwhile)
            put(path, "theirs");
        QCOMPARE(file.commit(&problem), !takenMeanwhile);
        QCOMPARE(contentsOf(path), takenMeanwhile ? QByteArray("theirs") : QByteArray(70000, 'x'));
        // One entry in both rows means that whatever held the bytes before the commit is gone,
        // also after a failed commit.
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Петя (вопросник 1).tlv")});
        if (takenMeanwhile)
            QVERIFY2(problem.contains(QStringLiteral("уже существует")), qPrintable(problem));
        else {
            struct stat entry;
            QCOMPARE(::stat(QFile::encodeName(path).constData(), &entry), 0);
            // The mask drops the file type bits, leaving the permissions: read and write for the
            // owner only. This is checked only after a successful commit, since otherwise the file
            // is the other writer's.
            QCOMPARE(entry.st_mode & 0777, mode_t(0600));
        }
    }

    // A disk that fills up midway (here a limit on the file's size) is a failure, never a
    // success: the earlier file stays whole and nothing is left beside it.
    void aFullDiskKeepsTheEarlierFile()
    {
        const QString path = m_folder->filePath(QStringLiteral("Report.png"));
        put(path, "the earlier report");
        struct rlimit saved
        {
        };
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit small = saved;
        // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft
        // one again without privileges.
        small.rlim_cur = 4096;
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with an error that replace() can report.
        const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QString problem;
        // The result is kept and checked only after the limit and the signal handler are back. A
        // failing QVERIFY returns at once and would otherwise leave both in force for the rest of
        // the run.
        const bool written = Files::replace(path, QByteArray(100000, 'x'), &problem);
        setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previousHandler);
        QVERIFY(!written);
        QVERIFY2(problem.contains(QStringLiteral("прежний файл не изменён")), qPrintable(problem));
        QCOMPARE(contentsOf(path), QByteArray("the earlier report"));
        QCOMPARE(QDir(m_folder->path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Report.png"});
    }

private:
    // Owned through a pointer so that init() can swap in a new folder for each row; the last one
    // is removed with the test object.
    std::unique_ptr<QTemporaryDir> m_folder;
};

QTEST_GUILESS_MAIN(TestFiles)
#include "tst_files.moc"
