// Links planted where an output goes: a symbolic link or a second (hard) name at the output's
// place, leading to an input, another assessment, the questionnaire database or nowhere. Run as
// a user runs them (the real program's verbs, the window's commands), no output ever lands on
// any of those files, byte for byte, and a dangling link never creates its target; an output
// that is written replaces the link with a file of its own.
#include "appfixture.h"
#include "questionnairefixture.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <tuple>
#include <unistd.h>

namespace {

// Gives the raw 32-byte digest of the file's contents. The marker for a file that can't be opened
// is shorter than that and so can't equal a digest, which makes a record that was deleted during
// the run count as changed.
QByteArray hashOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "<missing>";
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Plants what the row names at path; the files it may lead to are given.
void plantAt(const QString& how, const QString& path, const QString& input, const QString& other,
             const QString& database, const QString& nowhere)
{
    // Needed for the hard links only: QFile::link makes symbolic links, so those rows call the
    // system's link() with encoded names. A hard link is a second name for the same contents, so
    // writing in place through it would change the input itself.
    const QByteArray name = QFile::encodeName(path);
    if (how == QLatin1String("link to an input"))
        QVERIFY(QFile::link(input, path));
    else if (how == QLatin1String("link to another assessment"))
        QVERIFY(QFile::link(other, path));
    else if (how == QLatin1String("link to the questionnaire database"))
        QVERIFY(QFile::link(database, path));
    else if (how == QLatin1String("dangling link"))
        QVERIFY(QFile::link(nowhere, path));
    else if (how == QLatin1String("hard link to an input"))
        QCOMPARE(::link(QFile::encodeName(input).constData(), name.constData()), 0);
    else if (how == QLatin1String("hard link to another assessment"))
        QCOMPARE(::link(QFile::encodeName(other).constData(), name.constData()), 0);
    else
        QFAIL("unknown plant");
}

// Each string is both part of a row's name and the key plantAt() branches on, so an entry added
// here needs a branch there, or its rows fail as an unknown plant.
const QStringList Plants = {QStringLiteral("link to an input"),
                            QStringLiteral("link to another assessment"),
                            QStringLiteral("link to the questionnaire database"),
                            QStringLiteral("dangling link"),
                            QStringLiteral("hard link to an input"),
                            QStringLiteral("hard link to another assessment")};

} // namespace

// Both tests go the same way: plant a link where the output will go, hash the files that must stay
// as they are, run the command, hash again, then judge the output or the refusal. One drives the
// program as a separate process, the other drives the window through AppFixture.
class TestLinks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void commandLineOutputs_data();
    void commandLineOutputs();
    void windowOutputs_data();
    void windowOutputs();

private:
    // An assessment of Иванов Петя at relative in the work folder, assessed on the date given.
    QString write(const QString& relative, const QString& assessed) const;

    // Shared by all rows of the command line test: the program's copy, the questionnaire database
    // and the template lie here, and the last two are among the files checked for changes.
    QTemporaryDir m_programDir;
    QString m_program;
    // Replaced before each row, which also deletes the folder of the row before.
    std::unique_ptr<QTemporaryDir> m_work;
};

// The program is run from a copy in a temporary folder, with its data files beside it, so a row
// that did damage the database would damage only this copy.
void TestLinks::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    m_program = m_programDir.filePath(QStringLiteral("talvenor"));
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_PROGRAM), m_program));
    copyShippedDataFiles(m_programDir.path());
}

// Runs before each data row, not once per test, so links and outputs of one row can't be met by
// the next.
void TestLinks::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

// Copies the template to relative, replaces its Profile rows with a single one and returns the
// full path. Only the assessment date differs between files written this way.
QString TestLinks::write(const QString& relative, const QString& assessed) const
{
    const QString path = m_work->filePath(relative);
    // Throws because the test macros leave with a plain return, which a function that returns a
    // QString can't use.
    if (!QFile::copy(m_programDir.filePath(QStringLiteral("Template.dat")), path))
        throw std::runtime_error("cannot copy the template");
    // A copy takes over the permissions of its source, so write access is set explicitly before
    // the database is changed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // Statements and value lists pair up by position: the empty list belongs to the DELETE, the
    // seven values to the INSERT, in the order of its columns, with the assessment date going into
    // Research.
    TestDb::execAll(
        path,
        {QStringLiteral("DELETE FROM Profile"),
         QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, "
                        "AsSurname, AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)")},
        {{},
         {QStringLiteral("Смирнова"), QStringLiteral("Ольга"), QStringLiteral("Ивановна"), assessed,
          QStringLiteral("Иванов"), QStringLiteral("Петя"), QStringLiteral("05.03.2017")}});
    return path;
}

void TestLinks::commandLineOutputs_data()
{
    QTest::addColumn<QStringList>("arguments"); // {in}, {second}, {out} stand for the paths
    QTest::addColumn<QString>("output");        // in the folder "out"
    QTest::addColumn<QString>("plant");
    // The third element is the file name at which the link is planted, so it must be the name the
    // program will pick. The export verbs state it themselves; report and compare are given just
    // the folder. For report it follows the input, "а.tlv" giving "а.png"; for compare it is made
    // of the child's name and the two assessment dates.
    const QList<std::tuple<const char*, QStringList, QString>> verbs = {
        {"report", {"report", "{in}", "--output", "{out}"}, "а.png"},
        {"report as PDF", {"report", "--format", "pdf", "{in}", "--output", "{out}"}, "а.pdf"},
        {"export to JSON", {"export", "{in}", "--output", "{out}/выгрузка.json"}, "выгрузка.json"},
        {"export to CSV", {"export", "{in}", "--output", "{out}/выгрузка.csv"}, "выгрузка.csv"},
        {"compare",
         {"compare", "{in}", "{second}", "--output", "{out}"},
         "Иванов Петя сравнение 10.09.2023 - 10.09.2024.pdf"},
    };
    // Each verb meets each plant: 5 verbs by 6 plants give 30 rows.
    for (const auto& [verb, arguments, output] : verbs) {
        for (const QString& plant : Plants)
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(verb), plant)))
                << arguments << output << plant;
    }
}

void TestLinks::commandLineOutputs()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, output);
    QFETCH(QString, plant);
    // The dates of the first two files have to agree with the comparison's file name in the data
    // table; changing one here would leave the link planted at a name the program doesn't write.
    const QString input = write(QStringLiteral("а.tlv"), QStringLiteral("10.09.2023"));
    const QString second = write(QStringLiteral("б.tlv"), QStringLiteral("10.09.2024"));
    const QString other = write(QStringLiteral("чужая.tlv"), QStringLiteral("01.02.2022"));
    const QString database = m_programDir.filePath(QStringLiteral("Talvenor.db"));
    // Only a path: nothing is created there, so its existence after the run means that something
    // was written through the dangling link.
    const QString nowhere = m_work->filePath(QStringLiteral("цель ссылки.txt"));
    const QString out = m_work->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkdir(out));
    const QString path = out + QLatin1Char('/') + output;
    // Planted after the three assessments exist, as a hard link needs its source, and before the
    // program runs, so the output's place is already taken.
    plantAt(plant, path, input, other, database, nowhere);

    // Wider than what the links lead to: the second assessment and the template must come through
    // unchanged too.
    const QStringList records = {input, second, other, database,
                                 m_programDir.filePath(QStringLiteral("Template.dat"))};
    QList<QByteArray> before;
    for (const QString& record : records)
        before << hashOf(record);

    // Fills in the row's own copy of the arguments: "{out}/выгрузка.json" becomes that file inside
    // the out folder, while a bare "{out}" becomes the folder itself.
    for (QString& argument : arguments)
        argument.replace(QStringLiteral("{in}"), input)
            .replace(QStringLiteral("{second}"), second)
            .replace(QStringLiteral("{out}"), out);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these variables the program gets neither a display nor a platform plugin chosen for
    // it by the test's surroundings, so the verbs have to work without them.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_work->path());
    // The arguments go to the program as a list with no shell between, so spaces in paths need no
    // quoting.
    process.start(m_program, arguments);
    // Waits up to four minutes. It also fails when the program could not be started at all.
    QVERIFY(process.waitForFinished(240000));
    const QString said = QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());

    // Checked before the exit code is looked at: the records must be unchanged whether the program
    // wrote its output or refused.
    for (int i = 0; i < records.size(); ++i)
        QVERIFY2(hashOf(records[i]) == before[i],
                 qPrintable(records[i] + QStringLiteral(" changed: ") + said));
    QVERIFY2(!QFileInfo::exists(nowhere), "a dangling link created its target");
    // Written, the output is a file of its own; or it went under another name and the link
    // stayed a link.
    if (process.exitCode() == 0) {
        const QFileInfo written(path);
        QVERIFY2(written.isSymLink() || written.isFile(), qPrintable(said));
    } else {
        // A refusal has to tell the user which output it is about, by full path or at least by
        // file name.
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)) || said.contains(output), qPrintable(said));
    }
}

void TestLinks::windowOutputs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("plant");
    // Three commands by six plants give 18 rows.
    for (const QString& command : {QStringLiteral("export to CSV"), QStringLiteral("export to JSON"),
                                   QStringLiteral("print to a file")}) {
        for (const QString& plant : Plants)
            QTest::newRow(qPrintable(command + QStringLiteral(": ") + plant)) << command << plant;
    }
}

void TestLinks::windowOutputs()
{
    QFETCH(QString, command);
    QFETCH(QString, plant);
    AppFixture app;
    const QString input = app.startNewAssessment(QStringLiteral("child.tlv"));
    const QString other = app.path(QStringLiteral("other.tlv"));
    // The other assessment starts with the same contents as the input; the two are still separate
    // files, each with its own hash to keep.
    QVERIFY(QFile::copy(input, other));
    const QString nowhere = app.path(QStringLiteral("цель ссылки.txt"));
    // The extension agrees with the command, and the same path is used for planting the link and
    // for answering the dialog.
    const QString path = app.path(command == QLatin1String("export to JSON") ? QStringLiteral("выгрузка.json")
                                  : command == QLatin1String("export to CSV") ? QStringLiteral("выгрузка.csv")
                                                                              : QStringLiteral("отчет.pdf"));
    plantAt(plant, path, input, other, app.path(QStringLiteral("Talvenor.db")), nowhere);
    const QStringList records = {input, other, app.path(QStringLiteral("Talvenor.db")),
                                 app.path(QStringLiteral("Template.dat"))};
    QList<QByteArray> before;
    for (const QString& record : records)
        before << hashOf(record);

    if (command == QLatin1String("print to a file")) {
        // The answer is set before the command is chosen, since the dialog comes up while the
        // command runs.
        app.platform.answerNextPrintDialog(path);
        app.ui().choose(QStringLiteral("mnuFilePrintReport"));
    } else {
        app.platform.answerNextFileDialog(path, command == QLatin1String("export to JSON") ? 1 : 0);
        app.ui().choose(QStringLiteral("mnuFileExport"));
    }
    const QString said = app.platform.messageTexts().join(QLatin1Char('\n'));
    for (int i = 0; i < records.size(); ++i)
        QVERIFY2(hashOf(records[i]) == before[i],
                 qPrintable(records[i] + QStringLiteral(" changed: ") + said));
    QVERIFY2(!QFileInfo::exists(nowhere), "a dangling link created its target");
    // The last message decides: none at all, or one with the information icon, counts as written,
    // and another icon counts as a refusal. The check for an empty list must come first, because
    // constLast() needs an element.
    const bool refused = !app.platform.messages.isEmpty() &&
                         app.platform.messages.constLast().icon != Platform::Icon::Information;
    if (!refused) {
        const QFileInfo written(path);
        // Stricter than for the command line: the dialog named this exact path, so after a success
        // a regular file must be there and the symbolic link must be gone.
        QVERIFY2(!written.isSymLink() && written.isFile(), qPrintable(said));
    } else {
        QVERIFY2(said.contains(QDir::toNativeSeparators(path)), qPrintable(said));
    }
}

QTEST_MAIN(TestLinks)
#include "tst_links.moc"
