// The caseload verbs of the real program, run as a user runs them: a copy of the executable
// with its data files in a folder of its own, no display, and a folder of assessments written
// by the test from the published questionnaire revisions. `list` over good, damaged and foreign
// files in its three forms; `history` of one child's four assessments over three revisions,
// read back with poppler, and its refusal of two children.
#include "csvreader.h"
#include "datafilewriter.h"
#include "popplertools.h"
#include "questionnairefixture.h"
#include "questionnaireparser.h"
#include "reportfields.h"
#include "revisionfiles.h"
#include "skillkeycheck.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <array>

namespace {

// ---- the assessments ----------------------------------------------------------------------

// The rating a skill gets in the assessment of a seed, by its key, so that a skill keeps its
// rating through the revisions: unrated (-1) unless its key's number modulo 4 is below seed.
int ratingOf(const QString& key, int seed)
{
    // The first character of the key is dropped and the rest read as a number; a rest that is no
    // number reads as 0, and that skill is rated from seed 1 on.
    const int number = key.mid(1).toInt();
    // Number 6 leaves 2 modulo 4, so it is unrated at seeds 1 and 2 and rated 2 from seed 3 on;
    // number 5 is rated 1 from seed 2 on. Seed 0 rates nothing and seed 4 rates every skill, so a
    // higher seed adds ratings without altering those already given.
    return number % 4 < seed ? (number % 2 == 0 ? 2 : 1) : -1;
}

struct Assessment
{
    QString file; // relative to the work folder
    int revision = 3;
    QString surname;
    QString name;
    QString birth;    // dd.MM.yyyy
    QString assessed; // dd.MM.yyyy
    // Runs from 0, nothing rated, to 4, everything rated.
    int seed = 0;

    QDate date() const { return QDate::fromString(assessed, QStringLiteral("dd.MM.yyyy")); }
};

// What the program must find in an assessment: each field's value over the skills of its own
// revision, the points and the rated skills.
struct Expected
{
    // Indexed by field number, which starts at 1; slot 0 stays zero, hence the extra element.
    std::array<int, ReportFieldCount + 1> values{};
    int points = 0;
    int rated = 0;
    int asked = 0;

    // Adds up the field values by the level each field belongs to. Levels count from 1 and the
    // array from 0, so level 1 is at index 0.
    std::array<int, ReportLevelCount> levels() const
    {
        std::array<int, ReportLevelCount> sums{};
        for (int num = 1; num <= ReportFieldCount; ++num)
            sums[cellText(num).level - 1] += values[num];
        return sums;
    }
};

// Works out the result from the published skills and the seed alone, without the program under
// test. A field is worth the highest rating among its skills, not their sum: skills rated 1, 2 and
// unrated make a field of 2, add 2 to the points and count as two rated skills.
Expected expectedOf(const Assessment& assessment)
{
    Expected expected;
    const QList<SourceSkill> skills = RevisionFiles::publishedSkills(assessment.revision);
    expected.asked = int(skills.size());
    for (const SourceSkill& skill : skills) {
        const int rating = ratingOf(skill.key, assessment.seed);
        // An unrated skill is still asked but not rated; a field with no rated skill keeps the
        // value 0.
        if (rating < 0)
            continue;
        ++expected.rated;
        expected.values[skill.fieldNum] = std::max(expected.values[skill.fieldNum], rating);
    }
    for (int num = 1; num <= ReportFieldCount; ++num)
        expected.points += expected.values[num];
    return expected;
}

// Makes the file in two steps: an empty template from the questionnaire of the assessment's
// revision, then the ratings and the profile written over it with SQL. Returns the full path of
// the file.
QString writeAssessment(const QString& folder, const Assessment& assessment)
{
    const QString path = QDir(folder).filePath(assessment.file);
    // The assessments lie in a subfolder that a fresh work folder does not have yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    const ParsedQuestionnaire parsed =
        readQuestionnaireFile(QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/") +
                              publishedRevisionFileName(assessment.revision));
    QString error;
    // The function returns a value, so QVERIFY, which leaves with a bare return, cannot be used
    // here; a failure ends the whole test program instead.
    if (!writeAssessmentTemplate(parsed.questionnaire, path, &error))
        qFatal("no template: %s", qPrintable(error));
    // The statements below write into the file, so its owner needs write permission.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    // One transaction around all the updates, so that SQLite does not commit each rating by
    // itself.
    QStringList statements = {QStringLiteral("BEGIN")};
    // Runs in step with the statements: one list of bound values for each. The single empty list
    // here belongs to BEGIN.
    QList<QVariantList> values = {{}};
    const QList<SourceSkill> skills = RevisionFiles::publishedSkills(assessment.revision);
    // Row ids count from 1 and the list from 0. The pairing holds as long as the User table keeps
    // the skills in the order of publishedSkills().
    for (int row = 1; row <= skills.size(); ++row) {
        const int rating = ratingOf(skills.at(row - 1).key, assessment.seed);
        // The row of an unrated skill stays as the template wrote it.
        if (rating < 0)
            continue;
        statements << QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?");
        values << QVariantList{rating, row};
    }
    // An empty surname adds no row to Profile; this is how the file without a profile is made.
    if (!assessment.surname.isEmpty()) {
        statements << QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, "
                                     "AsSurname, AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)");
        // In the order of the columns named above: the date of the assessment goes to Research,
        // and both dates are stored as dd.MM.yyyy text.
        values << QVariantList{QStringLiteral("Смирнова"),
                               QStringLiteral("Ольга"),
                               QStringLiteral("Ивановна"),
                               assessment.assessed,
                               assessment.surname,
                               assessment.name,
                               assessment.birth};
    }
    statements << QStringLiteral("COMMIT");
    // COMMIT binds nothing but still needs its entry to keep the two lists equally long.
    values << QVariantList{};
    TestDb::execAll(path, statements, values);
    return path;
}

// One child over two years and three questionnaire revisions, the files named so that their
// names sort otherwise than their dates.
const QList<Assessment> PetyaOverTheYears = {
    {QStringLiteral("Оценки/Петя 2022.tlv"), 1, QStringLiteral("Сидоров"), QStringLiteral("Петя"),
     QStringLiteral("01.04.2018"), QStringLiteral("05.03.2022"), 1},
    {QStringLiteral("Оценки/Петя 2023.tlv"), 2, QStringLiteral("Сидоров"), QStringLiteral("Петя"),
     QStringLiteral("01.04.2018"), QStringLiteral("10.02.2023"), 2},
    {QStringLiteral("Оценки/Петя 2024.tlv"), 3, QStringLiteral("Сидоров"), QStringLiteral("Петя"),
     QStringLiteral("01.04.2018"), QStringLiteral("20.01.2024"), 3},
    {QStringLiteral("Оценки/а Петя летом.tlv"), 3, QStringLiteral("сидоров"), QStringLiteral(" Петя "),
     QStringLiteral("01.04.2018"), QStringLiteral("15.06.2024"), 4},
};
// The surname sorts before Сидоров, and the date falls after the third assessment of the other
// child and before the fourth; the tests of order and of the proposed file name rest on both.
const Assessment Anya = {QStringLiteral("Оценки/Аня.tlv"),
                         3,
                         QStringLiteral("Абрамова"),
                         QStringLiteral("Аня"),
                         QStringLiteral("12.12.2019"),
                         QStringLiteral("01.02.2024"),
                         2};
// Without a surname no profile is written, and with seed 0 no skill is rated: the list must show 0
// points and 0 rated skills of revision 3.
const Assessment Blank = {QStringLiteral("Оценки/пустая.tlv"), 3, {}, {}, {}, {}, 0};

// A file that cannot be opened reads as empty; callers that need its content fail on their own
// checks.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Maps each file's path to the hash of its content, so that comparing two snapshots shows a file
// added, removed, renamed or changed. Empty folders leave no trace in it.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    // Hidden files are taken too, so that a dot file left behind by the program does not go
    // unnoticed.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path),
                     QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256));
    }
    return files;
}

// ---- one listed file, whatever the form it came in ------------------------------------------

struct Listed
{
    // The values are kept as text, so that the three forms of output can be brought to one shape
    // and compared with the same expected rows.
    QString file;
    QString child; // "Сидоров Петя"
    QString birth; // ISO
    QString date;  // ISO
    QString points;
    QString revision;
    QString rated; // "120/282"
    // A refused row holds just the file and this flag; the wording of the reason is not compared.
    bool refused = false;

    bool operator==(const Listed& other) const
    {
        return file == other.file && child == other.child && birth == other.birth && date == other.date &&
               points == other.points && revision == other.revision && rated == other.rated &&
               refused == other.refused;
    }
};

// Serves the failure message: one line a row, the last column 1 for a refused file and 0 for a
// read one.
QString describe(const QList<Listed>& rows)
{
    QStringList lines;
    for (const Listed& row : rows)
        lines << QStringLiteral("%1 | %2 | %3 | %4 | %5 | %6 | %7 | %8")
                     .arg(row.file, row.child, row.birth, row.date, row.points, row.revision, row.rated)
                     .arg(row.refused);
    return lines.join(QLatin1Char('\n'));
}

// Turns 05.03.2022 into 2022-03-05. An empty or invalid date gives an empty string.
QString isoOf(const QString& shortDate)
{
    return QDate::fromString(shortDate, QStringLiteral("dd.MM.yyyy")).toString(Qt::ISODate);
}

// The row that the list must show for a readable assessment, built from expectedOf() and so
// independent of the output form.
Listed listedOf(const Assessment& assessment)
{
    const Expected expected = expectedOf(assessment);
    Listed row;
    // The program is expected to print paths with the separators of the platform.
    row.file = QDir::toNativeSeparators(assessment.file);
    // Trims the ends and joins runs of spaces, so "сидоров" and " Петя " become "сидоров Петя".
    // The case of the letters stays as the file has it.
    row.child = QStringLiteral("%1 %2").arg(assessment.surname, assessment.name).simplified();
    row.birth = isoOf(assessment.birth);
    row.date = isoOf(assessment.assessed);
    row.points = QString::number(expected.points);
    row.revision = QString::number(assessment.revision);
    row.rated = QStringLiteral("%1/%2").arg(expected.rated).arg(expected.asked);
    return row;
}

Listed refusedFile(const QString& file)
{
    Listed row;
    row.file = QDir::toNativeSeparators(file);
    row.refused = true;
    return row;
}

// Tries the patterns in turn: a full line, a line without a profile, then a refused file. An
// unknown line sets the error and gives no rows, so the caller must look at the error before the
// rows.
QList<Listed> fromLines(const QByteArray& out, QString* error)
{
    // The groups are child, birth, assessment date, points, revision, rated, asked and file. The
    // age between the dates and the points is skipped, and "балл" may take any ending, as the
    // Russian word changes with the number.
    static const QRegularExpression Line(
        QStringLiteral("^(.+) \\((\\d\\d\\.\\d\\d\\.\\d{4})\\) · оценка (\\S+) · [^·]+ · (\\d+) балл\\S* · "
                       "вопросник (\\d+) · оценено (\\d+) из (\\d+) · (.+)$"));
    static const QRegularExpression NoProfile(
        QStringLiteral("^\\(профиль не заполнен\\) · (\\d+) балл\\S* · вопросник (\\d+) · оценено "
                       "(\\d+) из (\\d+) · (.+)$"));
    QList<Listed> rows;
    for (const QString& text : QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        Listed row;
        if (const QRegularExpressionMatch m = Line.match(text); m.hasMatch()) {
            // In the order of the members of Listed: the file stands last in the line but first in
            // the row. Dates are turned to ISO, as the other two forms give them.
            row = {m.captured(8),
                   m.captured(1),
                   isoOf(m.captured(2)),
                   isoOf(m.captured(3)),
                   m.captured(4),
                   m.captured(5),
                   m.captured(6) + '/' + m.captured(7)};
        } else if (const QRegularExpressionMatch m = NoProfile.match(text); m.hasMatch()) {
            row = {
                m.captured(5), {}, {}, {}, m.captured(1), m.captured(2), m.captured(3) + '/' + m.captured(4)};
        } else if (const qsizetype colon = text.indexOf(QStringLiteral(".tlv: "), 0, Qt::CaseInsensitive);
                   colon > 0) {
            // The index found is that of the dot, so four more characters keep the extension and
            // drop the colon and the reason. The search ignores case because one of the files ends
            // in .TLV.
            row = refusedFile(text.left(colon + 4));
        } else {
            *error = QStringLiteral("a line of no known form: ") + text;
            return {};
        }
        rows << row;
    }
    return rows;
}

QList<Listed> fromCsv(const QByteArray& out, QString* error)
{
    // The UTF-8 mark of three bytes is required, then cut off before parsing, or it would stick to
    // the first header.
    if (!out.startsWith("\xEF\xBB\xBF")) {
        *error = QStringLiteral("no byte order mark");
        return {};
    }
    const CsvTable table = readCsv(out.mid(3));
    if (!table.error.isEmpty()) {
        *error = table.error;
        return {};
    }
    const QStringList header = table.rows.value(0);
    // Finds a cell by the name of its column, so the order of columns does not matter. A column
    // that does not exist gives an empty text, not a crash.
    const auto cell = [&header](const QStringList& row, const char* name) {
        return row.value(header.indexOf(QString::fromUtf8(name)));
    };
    QList<Listed> rows;
    // Row 0 is the header.
    for (qsizetype i = 1; i < table.rows.size(); ++i) {
        const QStringList& row = table.rows.at(i);
        // Checked before the cells are reached by index below.
        if (row.size() != header.size()) {
            *error = QStringLiteral("row %1 has %2 cells").arg(i).arg(row.size());
            return {};
        }
        // Texts quoted, numbers bare.
        if (!table.quoted.at(i).at(header.indexOf(QStringLiteral("Файл"))) ||
            (!cell(row, "Баллы").isEmpty() &&
             table.quoted.at(i).at(header.indexOf(QStringLiteral("Баллы"))))) {
            *error = QStringLiteral("row %1 quotes a number or leaves a text bare").arg(i);
            return {};
        }
        // A filled reason marks a file that could not be read. Such a row may have empty points,
        // which is why the check above lets an empty cell pass.
        if (!cell(row, "Причина").isEmpty()) {
            rows << refusedFile(cell(row, "Файл"));
            continue;
        }
        rows << Listed{cell(row, "Файл"),
                       QStringLiteral("%1 %2").arg(cell(row, "Фамилия"), cell(row, "Имя")).simplified(),
                       cell(row, "Дата рождения"),
                       cell(row, "Дата оценки"),
                       cell(row, "Баллы"),
                       cell(row, "Вопросник"),
                       cell(row, "Оценено навыков") + '/' + cell(row, "Навыков в вопроснике")};
    }
    return rows;
}

// Gives the same rows as the other two readers, and also checks that each object carries the full
// set of keys.
QList<Listed> fromJson(const QByteArray& out, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(out, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray()) {
        *error = parseError.errorString();
        return {};
    }
    QList<Listed> rows;
    for (const QJsonValue& value : document.array()) {
        // A value that is no object becomes an empty one and fails on the first key below.
        const QJsonObject object = value.toObject();
        for (const char* key : {"file", "surname", "name", "birthDate", "assessmentDate", "ageMonths",
                                "points", "revision", "ratedSkills", "skills", "problem"})
            if (!object.contains(QLatin1String(key))) {
                *error = QStringLiteral("no key ") + QLatin1String(key);
                return {};
            }
        // The key is always there; null means that the file was read.
        if (!object["problem"].isNull()) {
            rows << refusedFile(object["file"].toString());
            continue;
        }
        // A null name or date reads as an empty text, so a file without a profile ends up with an
        // empty child and empty dates.
        rows << Listed{
            object["file"].toString(),
            QStringLiteral("%1 %2").arg(object["surname"].toString(), object["name"].toString()).simplified(),
            object["birthDate"].toString(),
            object["assessmentDate"].toString(),
            QString::number(object["points"].toInteger()),
            QString::number(object["revision"].toInt()),
            QStringLiteral("%1/%2").arg(object["ratedSkills"].toInt()).arg(object["skills"].toInt())};
    }
    return rows;
}

struct Run
{
    // Stays -1 when the program did not start, crashed or ran out of time; no test expects that
    // value.
    int status = -1;
    // Kept as bytes, since the CSV reader has to see the byte order mark.
    QByteArray out;
    QString err;
};

} // namespace

// The program is copied once for the whole class, while each test function, and each row of its
// data, gets a new work folder through init(). Both the program's folder and the assessments are
// compared by snapshot, so a verb that writes where it should only read fails the test.
class TestCaseload : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void listsEveryFileInEachForm_data();
    void listsEveryFileInEachForm();
    void listStatusAndUsage_data();
    void listStatusAndUsage();
    void historyOfFourAssessmentsOverThreeRevisions();
    void historyRefusesTwoChildrenUnlessForced();

private:
    Run run(const QStringList& arguments) const;
    // Valid once init() has made the folder of the current test.
    QString work(const QString& relative) const { return m_work->filePath(relative); }
    // The folder of the list: four assessments of one child over three revisions, one of
    // another child, a file without a profile, a damaged and a foreign file, and a text file.
    void writeFolder() const;

    QTemporaryDir m_programDir;
    QString m_program;
    // Replaced before each test; dropping the old object removes its folder from the disk.
    std::unique_ptr<QTemporaryDir> m_work;
    QMap<QString, QByteArray> m_programFiles;
};

void TestCaseload::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    m_program = m_programDir.filePath(QStringLiteral("talvenor"));
    // QFile::copy() carries the permissions over, so the copy can be run.
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_PROGRAM), m_program));
    copyShippedDataFiles(m_programDir.path());
    // Taken last, when the folder is complete; cleanupTestCase() compares against it.
    m_programFiles = snapshot(m_programDir.path());
}

void TestCaseload::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestCaseload::cleanupTestCase()
{
    // After all the runs the program must have left its own folder as it was: no settings, logs or
    // changed data files.
    QCOMPARE(snapshot(m_programDir.path()), m_programFiles);
}

Run TestCaseload::run(const QStringList& arguments) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without these the program finds no display and no platform plugin chosen from outside,
    // whatever machine the test runs on.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    QProcess process;
    process.setProcessEnvironment(environment);
    // The tests pass relative paths, which the program resolves from here.
    process.setWorkingDirectory(m_work->path());
    process.start(m_program, arguments);
    Run result;
    // Four minutes at most. The wait also fails if the program never started. After the kill a
    // second wait lets the process end before its object is destroyed.
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = QString::fromUtf8(process.readAllStandardError());
    // A crash is turned into -1, so that it cannot pass for the exit code 1 of a refused file.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

void TestCaseload::writeFolder() const
{
    for (const Assessment& assessment : PetyaOverTheYears)
        writeAssessment(m_work->path(), assessment);
    writeAssessment(m_work->path(), Anya);
    writeAssessment(m_work->path(), Blank);
    QFile damaged(work(QStringLiteral("Оценки/повреждён.tlv")));
    QVERIFY(damaged.open(QIODevice::WriteOnly));
    // The text that opens a SQLite file, but followed by 0x17 where the real header has a zero
    // byte, and no valid page after it.
    damaged.write(QByteArray("SQLite format 3").append(4000, '\x17'));
    // Closed so that the buffered bytes are on the disk before the program reads them.
    damaged.close();
    // Another program's database under the extension, in capitals.
    TestDb::exec(work(QStringLiteral("Оценки/чужой.TLV")), QStringLiteral("CREATE TABLE Notes (Text TEXT)"));
    // Lies among the assessments but has another extension: it must not appear in the list, not
    // even as refused.
    QFile notes(work(QStringLiteral("Оценки/заметки.txt")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("не оценка");
}

void TestCaseload::listsEveryFileInEachForm_data()
{
    QTest::addColumn<QString>("format");
    // An empty format means that the option is not passed at all.
    QTest::newRow("lines") << QString();
    QTest::newRow("csv") << QStringLiteral("csv");
    QTest::newRow("json") << QStringLiteral("json");
}

void TestCaseload::listsEveryFileInEachForm()
{
    QFETCH(QString, format);
    writeFolder();
    // Taken after the files are written and before the program runs, so any difference is the
    // program's doing.
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    QStringList arguments = {QStringLiteral("list"), QStringLiteral("Оценки")};
    if (!format.isEmpty())
        arguments << QStringLiteral("--format") << format;
    const Run listed = run(arguments);

    // A damaged and a foreign file: listed, named on standard error, and the status says so.
    QCOMPARE(listed.status, 1);
    const QStringList errors = listed.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // One line for each refused file; the text file gives none.
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).startsWith(QDir::toNativeSeparators(QStringLiteral("Оценки/повреждён.tlv: "))),
             qPrintable(listed.err));
    QVERIFY2(errors.at(1).contains(QStringLiteral("не является файлом оценки")), qPrintable(listed.err));

    QString error;
    // Each reader brings its form to the same rows, so the expectation below is written once.
    const QList<Listed> rows = format == QLatin1String("csv")    ? fromCsv(listed.out, &error)
                               : format == QLatin1String("json") ? fromJson(listed.out, &error)
                                                                 : fromLines(listed.out, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error + QLatin1Char('\n') + QString::fromUtf8(listed.out)));

    // By child (another spelling of the same name is the same child), then by date; the file
    // without a profile after the children, the unread ones last.
    Listed blank = listedOf(Blank);
    // Without a profile there is no child and no date, but points, revision and rated skills are
    // still listed.
    blank.child.clear();
    blank.birth.clear();
    blank.date.clear();
    // Абрамова comes before Сидоров. The four assessments follow in the order of their list, which
    // is by date; by file name "а Петя летом" would not be the last of them.
    QList<Listed> expected = {listedOf(Anya)};
    for (const Assessment& assessment : PetyaOverTheYears)
        expected << listedOf(assessment);
    expected << blank << refusedFile(QStringLiteral("Оценки/повреждён.tlv"))
             << refusedFile(QStringLiteral("Оценки/чужой.TLV"));
    QVERIFY2(rows == expected, qPrintable(describe(rows) + QStringLiteral("\n---\n") + describe(expected)));

    // The readers leave the age out of the rows, so it is checked here in the one form that spells
    // it out: from 01.04.2018 to 05.03.2022 three years are full, and the twelfth month of the
    // fourth is not.
    if (format.isEmpty())
        QVERIFY2(
            QString::fromUtf8(listed.out).contains(QStringLiteral("оценка 05.03.2022 · 3 года 11 месяцев")),
            listed.out.constData());
    // Read only: not a byte of the folder changed, and nothing was left beside the files.
    QCOMPARE(snapshot(m_work->path()), before);
}

void TestCaseload::listStatusAndUsage_data()
{
    // The rows expect 0 when every file was read, 1 when some file was refused and 2 when the
    // command line itself is wrong.
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");    // a part of standard output
    QTest::addColumn<QString>("err");    // a part of standard error
    QTest::addColumn<QString>("damage"); // a statement run on Аня.tlv first

    // From 12.12.2019 to 01.02.2024 there are four full years and one full month, the second month
    // ending on 12.02.
    QTest::newRow("good files only") << QStringList{"list", "Оценки/Аня.tlv", "Оценки/Петя 2024.tlv"} << 0
                                     << "Абрамова Аня (12.12.2019) · оценка 01.02.2024 · 4 года 1 месяц"
                                     << ""
                                     << "";
    // The missing file is named in both outputs, in the list and among the errors.
    QTest::newRow("a missing file is listed")
        << QStringList{"list", "Оценки/Аня.tlv", "нет такого.tlv"} << 1 << "нет такого.tlv: "
        << "нет такого.tlv: "
        << "";
    QTest::newRow("an empty folder") << QStringList{"list", "пусто"} << 0 << ""
                                     << ""
                                     << "";
    QTest::newRow("no folder") << QStringList{"list"} << 2 << ""
                               << "Команде list нужна папка"
                               << "";
    QTest::newRow("another format") << QStringList{"list", "Оценки", "--format", "pdf"} << 2 << ""
                                    << "допустимые форматы: csv, json"
                                    << "";
    QTest::newRow("an option of another verb") << QStringList{"list", "Оценки", "--force"} << 2 << ""
                                               << "не принимает параметр «--force»"
                                               << "";
    // What a quick read cannot take for sound goes to the full check, which names it.
    QTest::newRow("a rating no sound file holds") << QStringList{"list", "Оценки"} << 1 << "Аня.tlv: "
                                                  << "оценка бывает только 0, 1 или 2"
                                                  << "UPDATE User SET Value = 7 WHERE rowid = 5";
    // The WAL mode is written into the database file itself, so it outlasts the connection that
    // sets it.
    QTest::newRow("a WAL file") << QStringList{"list", "Оценки"} << 1 << "Аня.tlv: "
                                << "режим WAL"
                                << "PRAGMA journal_mode = WAL";
    // Copies the single row of the table, which leaves two.
    QTest::newRow("two profiles") << QStringList{"list", "Оценки"} << 1 << "Аня.tlv: "
                                  << "несколько профилей"
                                  << "INSERT INTO Profile SELECT * FROM Profile";
}

void TestCaseload::listStatusAndUsage()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, out);
    QFETCH(QString, err);
    QFETCH(QString, damage);
    writeAssessment(m_work->path(), Anya);
    // This is "Петя 2024.tlv", the file the first data row names.
    writeAssessment(m_work->path(), PetyaOverTheYears.at(2));
    QVERIFY(QDir(m_work->path()).mkdir(QStringLiteral("пусто")));
    // The damage is done before the snapshot, so it belongs to the state the program must leave
    // alone.
    if (!damage.isEmpty())
        TestDb::exec(work(Anya.file), damage);
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    const Run listed = run(arguments);
    // Checked for each row, including the WAL file, where opening the database in the usual way
    // could leave files beside it.
    QCOMPARE(snapshot(m_work->path()), before);
    QCOMPARE(listed.status, status);
    QVERIFY2(QString::fromUtf8(listed.out).contains(out), listed.out.constData());
    QVERIFY2(listed.err.contains(err), qPrintable(listed.err));
    // An empty text is contained in any output, so the check above says nothing here; a run
    // without an expected error must be silent.
    if (err.isEmpty())
        QCOMPARE(listed.err, QString());
}

void TestCaseload::historyOfFourAssessmentsOverThreeRevisions()
{
    for (const Assessment& assessment : PetyaOverTheYears)
        writeAssessment(m_work->path(), assessment);
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    // In no order of date.
    const Run made =
        run({QStringLiteral("history"), PetyaOverTheYears.at(2).file, PetyaOverTheYears.at(0).file,
             PetyaOverTheYears.at(3).file, PetyaOverTheYears.at(1).file, QStringLiteral("--output"),
             QStringLiteral("история.pdf")});
    QVERIFY2(made.status == 0, qPrintable(made.err));
    // In order of date, as the list is, so first() and last() are the ends of the history.
    QList<Expected> expected;
    for (const Assessment& assessment : PetyaOverTheYears)
        expected << expectedOf(assessment);
    // The decrease carries the typographic minus, not a hyphen: 10 to 7 gives "−3", 7 to 10 "+3",
    // and no change "±0".
    const auto change = [](int earlier, int later) {
        const int difference = later - earlier;
        return difference > 0   ? QStringLiteral("+%1").arg(difference)
               : difference < 0 ? QStringLiteral("−%1").arg(-difference)
                                : QStringLiteral("±0");
    };
    QCOMPARE(QString::fromUtf8(made.out).trimmed(),
             QStringLiteral("4 оценки с 05.03.2022 по 15.06.2024: %1 → %2 (%3), история: история.pdf")
                 .arg(expected.first().points)
                 .arg(expected.last().points)
                 .arg(change(expected.first().points, expected.last().points)));

    const QByteArray pdf = bytesOf(work(QStringLiteral("история.pdf")));
    // Line breaks become single spaces, so a phrase is found even if the page wraps it.
    const QString first = poppler::text(pdf, 1, 1).simplified();
    // The latest file writes the surname in lower case with spaces around the name, and this
    // search minds the case: the page must still show the proper spelling.
    QVERIFY2(first.contains(QStringLiteral("Сидоров Петя")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("Первая оценка: 05.03.2022")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("Последняя оценка: 15.06.2024")), qPrintable(first));
    QVERIFY2(first.contains(QStringLiteral("4 оценки с 05.03.2022 по 15.06.2024")), qPrintable(first));

    // The table: every level's points at each date, with the change since the date before.
    const QStringList table =
        poppler::text(pdf, 2, 2, poppler::Order::Layout).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Gives the first line with that start, its column gaps joined to single spaces, or an empty
    // text, which fails the comparison that follows.
    const auto rowOf = [&table](const QString& start) {
        for (const QString& line : table)
            if (line.simplified().startsWith(start))
                return line.simplified();
        return QString();
    };
    QCOMPARE(rowOf(QStringLiteral("Уровень ")),
             QStringLiteral("Уровень 05.03.2022 10.02.2023 20.01.2024 15.06.2024"));
    // Builds the end of a table row: the first date has the bare number, each later one also its
    // change. Points of 10, 14, 14 and 12 give "10 14 (+4) 14 (±0) 12 (−2)".
    const auto cells = [&expected, &change](const std::function<int(const Expected&)>& points) {
        QStringList texts;
        for (int i = 0; i < expected.size(); ++i) {
            const int now = points(expected.at(i));
            const int change = i == 0 ? 0 : now - points(expected.at(i - 1));
            texts << (i == 0       ? QString::number(now)
                      : change > 0 ? QStringLiteral("%1 (+%2)").arg(now).arg(change)
                      : change < 0 ? QStringLiteral("%1 (−%2)").arg(now).arg(-change)
                                   : QStringLiteral("%1 (±0)").arg(now));
        }
        return texts.join(QLatin1Char(' '));
    };
    for (int level = 1; level <= ReportLevelCount; ++level) {
        const QString row = rowOf(QStringLiteral("%1. ").arg(level));
        const QString points = cells([level](const Expected& e) { return e.levels()[level - 1]; });
        // The space in front keeps a first value of 5 from matching the end of 15.
        QVERIFY2(row.endsWith(QLatin1Char(' ') + points), qPrintable(row + QStringLiteral(" / ") + points));
    }
    const QString total = rowOf(QStringLiteral("Всего"));
    QVERIFY2(total.endsWith(cells([](const Expected& e) { return e.points; })), qPrintable(total));

    // The fields over the dates: a field whose value changed is marked; one that never had a
    // skill rated is not.
    const QString fields = poppler::text(pdf, 3).simplified();
    QVERIFY2(fields.contains(QStringLiteral("Поля отчета по датам")), qPrintable(fields.left(300)));
    QVERIFY(fields.contains(QStringLiteral("● рост")));

    // Per field, the skills rated otherwise in the last assessment than in the first, matched by
    // key across revisions 1 and 3 (a skill only one of them has is not counted).
    QHash<QString, int> firstRatings;
    // An unrated skill counts as 0, so a skill first rated later is a change.
    for (const SourceSkill& skill : RevisionFiles::publishedSkills(1))
        firstRatings.insert(skill.key, std::max(0, ratingOf(skill.key, PetyaOverTheYears.first().seed)));
    std::array<int, ReportFieldCount + 1> changedSkills{};
    // From seed 1 to seed 4, keys whose number divides by 4 keep their 2 and all others go from 0
    // to 1 or 2. Of the shared keys numbered 4, 5, 6 and 7, three have changed. The field is the
    // one the skill has in revision 3.
    for (const SourceSkill& skill : RevisionFiles::publishedSkills(3))
        if (firstRatings.contains(skill.key) &&
            firstRatings.value(skill.key) != std::max(0, ratingOf(skill.key, PetyaOverTheYears.last().seed)))
            ++changedSkills[skill.fieldNum];
    // The fields come level by level, each level's in the order of their numbers; codes repeat
    // between columns, so each line is taken in turn.
    QStringList fieldLines;
    // A field's line opens with its code, a capital Latin letter and digits. Any other text is
    // joined to the field line before it, and text ahead of the first field is dropped.
    static const QRegularExpression FieldLine(QStringLiteral("^[A-Z][0-9]+ "));
    for (int page = 3; page <= poppler::pageCount(pdf); ++page)
        for (const QString& line :
             poppler::text(pdf, page, page, poppler::Order::Layout).split(QLatin1Char('\n')))
            if (FieldLine.match(line.simplified()).hasMatch())
                fieldLines << line.simplified();
            else if (!fieldLines.isEmpty() && !line.simplified().isEmpty())
                fieldLines.last() += QLatin1Char(' ') + line.simplified(); // a mark that ran on
    // Also keeps the index in the loops below within the list.
    QCOMPARE(fieldLines.size(), ReportFieldCount);
    int checked = 0;
    qsizetype at = 0;
    for (int level = 1; level <= ReportLevelCount; ++level) {
        for (int num = 1; num <= ReportFieldCount; ++num) {
            if (cellText(num).level != level)
                continue;
            // The counter moves on once for each field, in the same level-by-level order as the
            // pages, and is not reset between levels.
            const QString& line = fieldLines.at(at++);
            // With the space after it, a code ending in 1 does not match one ending in 10.
            QVERIFY2(line.startsWith(cellText(num).code + QLatin1Char(' ')), qPrintable(line));
            const QString said = QStringLiteral("навыков изменилось: %1").arg(changedSkills[num]);
            // The number must end there, so that 1 is not found in 12. A field without changed
            // skills must not mention skills at all.
            QVERIFY2(changedSkills[num] > 0
                         ? line.contains(QRegularExpression(said + QStringLiteral("(\\s|$)")))
                         : !line.contains(QStringLiteral("навыков")),
                     qPrintable(line + QStringLiteral(" / ") + said));
            checked += changedSkills[num] > 0;
        }
    }
    // Guards the test itself: if the ratings hardly differed, the loop would pass while checking
    // next to nothing.
    QVERIFY(checked > 10);

    // The assessments were only read.
    QMap<QString, QByteArray> after = snapshot(m_work->path());
    // The report is the one new file allowed in the folder; everything else must match the earlier
    // snapshot.
    after.remove(QStringLiteral("история.pdf"));
    QCOMPARE(after, before);
}

void TestCaseload::historyRefusesTwoChildrenUnlessForced()
{
    writeAssessment(m_work->path(), PetyaOverTheYears.at(2));
    writeAssessment(m_work->path(), Anya);
    const QStringList files = {PetyaOverTheYears.at(2).file, Anya.file};

    const Run refused = run(QStringList{QStringLiteral("history")} + files);
    QCOMPARE(refused.status, 1);
    // The message has to give the reason and name the option that overrides it.
    QVERIFY2(refused.err.contains(QStringLiteral("разным детям")) &&
                 refused.err.contains(QStringLiteral("--force")),
             qPrintable(refused.err));
    // The refusal left no report: the folder holds just the two assessments.
    QCOMPARE(QDir(work(QStringLiteral("Оценки"))).entryList(QDir::Files).size(), 2);

    // Without --output, beside the last assessment under the proposed name.
    const Run forced = run(QStringList{QStringLiteral("history"), QStringLiteral("--force")} + files);
    QVERIFY2(forced.status == 0, qPrintable(forced.err));
    // Анна's file is not the last argument by chance alone: 01.02.2024 is later than 20.01.2024,
    // so her name and folder are used, with the span of both dates.
    const QString path = work(QStringLiteral("Оценки/Абрамова Аня история 20.01.2024 - 01.02.2024.pdf"));
    QVERIFY2(QFileInfo::exists(path), forced.out.constData());
    const QString text = poppler::text(bytesOf(path), 1, 1).simplified();
    // Forcing the report does not hide the mixture; the first page must say so.
    QVERIFY2(text.contains(QStringLiteral("оценки относятся к разным детям")), qPrintable(text));

    // One file is no history; a file given twice is refused.
    QCOMPARE(run({QStringLiteral("history"), files.at(0)}).status, 2);
    const Run twice = run({QStringLiteral("history"), files.at(0), files.at(0)});
    QCOMPARE(twice.status, 1);
    QVERIFY2(twice.err.contains(QStringLiteral("выбран дважды")), qPrintable(twice.err));
}

// Runs on QCoreApplication, so the test itself needs no display either.
QTEST_GUILESS_MAIN(TestCaseload)
#include "tst_caseload.moc"
