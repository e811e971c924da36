// The command line of the real program, run as a user runs it: a copy of the executable with
// its data files in a folder of its own, no display (DISPLAY and QT_QPA_PLATFORM unset), and
// assessment files written by the test. Every run checks the exit status and both streams,
// and that no byte of the folder it worked in changed except the files it was asked to write.
#include "badassessmentfiles.h"
#include "csvreader.h"
#include "datafilewriter.h"
#include "folderlock.h"
#include "popplertools.h"
#include "questionnairefixture.h"
#include "questionnaireparser.h"
#include "reportfields.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// ---- the assessments the test writes ----------------------------------------------------

// A sound assessment: the shipped template with a profile, every question answered yes, every
// skill rated by a rule of its own, and comments that hold what a CSV must quote.
struct Child
{
    QString surname;
    QString name;
    int seed = 0;
};

// A seed that rates every skill «Не используется»: an assessment before any progress.
constexpr int NotRated = -1;

int ratingOf(qint64 rowId, int seed)
{
    return seed == NotRated ? 0 : int((rowId * 7 + seed) % 3);
}

const QString TrickyComment =
    QStringLiteral("Говорит «мама»; тянется к \"игрушке\"\nвторая строка;\n\"третья\"");

QString commentOfField(int num, const Child& child)
{
    if (num == 1)
        return TrickyComment;
    if (num == 40)
        return QStringLiteral("Комментарий для ") + child.surname;
    return {};
}

// One skill of the questionnaire as the program reads it.
struct ContentSkill
{
    qint64 rowId = 0;
    QString quid;
    int category = 0;
    QString text;
};

// What the program's questionnaire holds, by field.
using SkillsByField = QMap<int, QVector<ContentSkill>>;

SkillsByField readQuestionnaire(const QString& contentPath)
{
    return TestDb::withConnection(contentPath, [](QSqlDatabase& db) {
        SkillsByField skills;
        QSqlQuery query(db);
        if (!query.exec(
                QStringLiteral("SELECT rowid, FieldNum, QUID, Skill, Text FROM Skills ORDER BY rowid")))
            throw std::runtime_error("cannot read the questionnaire");
        while (query.next()) {
            skills[query.value(1).toInt()].append({query.value(0).toLongLong(), query.value(2).toString(),
                                                   query.value(3).toInt(), query.value(4).toString()});
        }
        return skills;
    });
}

struct ExpectedField
{
    int value = 0;
    QMap<qint64, int> ratings; // rowid -> rating
};

ExpectedField expectedField(const SkillsByField& questionnaire, int num, int seed)
{
    ExpectedField field;
    for (const ContentSkill& skill : questionnaire.value(num)) {
        field.ratings.insert(skill.rowId, ratingOf(skill.rowId, seed));
        field.value = std::max(field.value, ratingOf(skill.rowId, seed));
    }
    return field;
}

int expectedPoints(const SkillsByField& questionnaire, int seed)
{
    int points = 0;
    for (int num = 1; num <= ReportFieldCount; ++num)
        points += expectedField(questionnaire, num, seed).value;
    return points;
}

QString pointsText(int points)
{
    const int lastTwo = points % 100;
    const int last = points % 10;
    if (last == 1 && lastTwo != 11)
        return QStringLiteral("%1 балл").arg(points);
    if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        return QStringLiteral("%1 балла").arg(points);
    return QStringLiteral("%1 баллов").arg(points);
}

// The points of two assessments as the comparison writes them: "84 → 101 (+17)".
QString pointsChangeText(int earlier, int later)
{
    const int difference = later - earlier;
    const QString sign = difference > 0   ? QStringLiteral("+")
                         : difference < 0 ? QStringLiteral("−")
                                          : QStringLiteral("±");
    return QStringLiteral("%1 → %2 (%3%4)").arg(earlier).arg(later).arg(sign).arg(std::abs(difference));
}

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file under folder with the hash of its bytes (a folder as "<folder>").
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        // A named pipe or a device beside a file is never opened: it would wait, or never end.
        const QFileInfo info = it.fileInfo();
        files.insert(relative, info.isSymLink() ? "<link to " + info.symLinkTarget().toUtf8() + '>'
                               : info.isDir()   ? QByteArray("<folder>")
                               : !info.isFile()
                                   ? QByteArray("<special>")
                                   : QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256));
    }
    return files;
}

// What changed between two snapshots, for a failure message.
QStringList changes(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after)
{
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (!after.contains(it.key()))
            changed << QStringLiteral("removed: ") + it.key();
        else if (after.value(it.key()) != it.value())
            changed << QStringLiteral("changed: ") + it.key();
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key()))
            changed << QStringLiteral("new: ") + it.key();
    }
    return changed;
}

// ---- running the program ----------------------------------------------------------------

struct Run
{
    int status = -1;
    QByteArray out;
    QByteArray err;

    QStringList outLines() const { return lines(out); }
    QStringList errLines() const { return lines(err); }
    static QStringList lines(const QByteArray& bytes)
    {
        QStringList all = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
        if (!all.isEmpty() && all.constLast().isEmpty())
            all.removeLast();
        return all;
    }
};

QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

} // namespace

class TestCliProgram : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void verbs_data();
    void verbs();
    void exportedJsonHoldsTheRatings();
    void exportedCsvReadsBack();
    void exportTellsNotAskedFromNotRated();
    void reportIsAFullSizeImage();
    void aSecondReportRunIntoTheFolderWaitsForTheFirst();
    void strangeFolderLock_data();
    void strangeFolderLock();
    void reportDocumentReadsBack();
    void compareWritesTheDocument_data();
    void compareWritesTheDocument();
    void damagedFilesAreRefusedAndLeftAlone();
    void walFileIsRefused();
    void fileWithADamagedIndexIsRefused();
    void verbsNeedTheQuestionnaireBesideTheProgram();
    void verbsRunWithoutAnyPlatformPlugin();
    void verbsBesideALiveWriter_data();
    void verbsBesideALiveWriter();
    void changedQuestionnaireIsRefused_data();
    void changedQuestionnaireIsRefused();
    void helpOfAVerb();
    void windowWithoutDisplayExplains_data();
    void windowWithoutDisplayExplains();
    void revisionOneFileIsReadOnItsOwnSkills();

private:
    // Runs the program in the work folder (relative paths start there).
    Run run(const QStringList& arguments, const QProcessEnvironment& extra = {}) const;
    Run runProgram(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& extra) const;
    // A copy of the shipped template at relative, as the damages of the corpus expect it.
    QString copyTemplate(const QString& relative) const;
    // A sound assessment of child at relative, assessed on the date given (dd.MM.yyyy).
    QString write(const QString& relative, const Child& child,
                  const QString& assessed = QStringLiteral("10.09.2023")) const;
    QString work(const QString& relative) const { return m_work->filePath(relative); }

    QTemporaryDir m_programDir;
    QString m_program;
    QMap<QString, QByteArray> m_programFiles;
    SkillsByField m_questionnaire;
    std::unique_ptr<QTemporaryDir> m_work;
};

void TestCliProgram::initTestCase()
{
    QVERIFY(m_programDir.isValid());
    // The program and its data files in a folder of their own: build/bin is never written.
    m_program = m_programDir.filePath(QStringLiteral("talvenor"));
    QVERIFY(QFile::copy(QStringLiteral(TALVENOR_PROGRAM), m_program));
    copyShippedDataFiles(m_programDir.path());
    m_questionnaire = readQuestionnaire(m_programDir.filePath(QStringLiteral("Talvenor.db")));
    QVERIFY(m_questionnaire.size() > 10);
    // The values below are taken over every skill of a field: as the program does while no
    // field lists more than it reads.
    for (const auto& skills : std::as_const(m_questionnaire))
        QVERIFY(skills.size() <= 50);
    m_programFiles = snapshot(m_programDir.path());
}

void TestCliProgram::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestCliProgram::cleanupTestCase()
{
    // Nothing is written beside the program: no report, no journal, no copy.
    const QStringList changed = changes(m_programFiles, snapshot(m_programDir.path()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

Run TestCliProgram::run(const QStringList& arguments, const QProcessEnvironment& extra) const
{
    return runProgram(m_program, arguments, extra);
}

Run TestCliProgram::runProgram(const QString& program, const QStringList& arguments,
                               const QProcessEnvironment& extra) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // No display of any kind: the verbs must not need one.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    environment.insert(extra);
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_work->path());
    process.start(program, arguments);
    Run result;
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        qWarning("the program did not end");
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    // A crash has no exit status to compare.
    result.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

QString TestCliProgram::copyTemplate(const QString& relative) const
{
    const QString path = work(relative);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) ||
        !QFile::copy(m_programDir.filePath(QStringLiteral("Template.dat")), path))
        throw std::runtime_error("cannot copy the template");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

QString TestCliProgram::write(const QString& relative, const Child& child, const QString& assessed) const
{
    const QString path = copyTemplate(relative);
    QStringList statements = {
        QStringLiteral("BEGIN"), QStringLiteral("DELETE FROM Profile"),
        QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, "
                       "AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
        QStringLiteral("UPDATE User SET Value = CASE WHEN ? < 0 THEN 0 ELSE (rowid * 7 + ?) % 3 END"),
        QStringLiteral("UPDATE Yes SET State = 1")};
    QList<QVariantList> values = {{},
                                  {},
                                  {QStringLiteral("Смирнова"), QStringLiteral("Ольга"),
                                   QStringLiteral("Ивановна"), assessed, child.surname, child.name,
                                   QStringLiteral("05.03.2017")},
                                  {child.seed, child.seed},
                                  {}};
    for (int num = 1; num <= ReportFieldCount; ++num) {
        const QString comment = commentOfField(num, child);
        if (comment.isEmpty())
            continue;
        // The file keeps a comment's lines separated by CR LF.
        statements << QStringLiteral("UPDATE Fields SET FieldComment = ? WHERE FieldNum = ?");
        values << QVariantList{QString(comment).replace(QLatin1Char('\n'), QStringLiteral("\r\n")), num};
    }
    statements << QStringLiteral("COMMIT");
    values << QVariantList{};
    TestDb::execAll(path, statements, values);
    return path;
}

// ---- every verb over good and bad files --------------------------------------------------

// Files are given as "good:PATH", "bad:DAMAGE:PATH", "blank:PATH" (the template, no profile),
// "foreign:PATH" (a sound file of another questionnaire), "missing:PATH" (one rating row
// missing) or "extra:PATH" (rating rows of skills the questionnaire has not), relative to the
// work folder, which is also the program's working folder. In arguments and expected lines {fN}
// is the N-th file's path as given, {pN} its points as the report line writes them, {c01} the
// points of the first and the second file as a comparison writes them.
void TestCliProgram::verbs_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("outLines");
    QTest::addColumn<QStringList>(
        "errLines"); // each a start of a line; "usage" for the line after a usage error
    QTest::addColumn<QStringList>("written"); // files the run may add, relative to the work folder

    const QString good = QStringLiteral("good:");
    const QString usage = QStringLiteral("usage");
    using L = QStringList;

    QTest::newRow("check: Cyrillic folder with spaces")
        << L{good + "Оценки 2024/Иванов Петя.tlv"} << L{"check", "{f0}"} << 0
        << L{"{f0}: в порядке, вопросник 4"} << L{} << L{};
    QTest::newRow("check: good and bad mixed, every file done")
        << L{good + "а.tlv", "bad:random bytes:б б.tlv", good + "в.tlv", "bad:truncated to half:г.tlv"}
        << L{"check", "{f0}", "{f1}", "{f2}", "{f3}"} << 1
        << L{"{f0}: в порядке, вопросник 4", "{f2}: в порядке, вопросник 4"}
        << L{"{f1}: Файл «{f1}»", "{f3}: Файл «{f3}»"} << L{};
    QTest::newRow("check: missing file") << L{} << L{"check", "нет такого.tlv"} << 1 << L{}
                                         << L{"нет такого.tlv: Файл «нет такого.tlv» не найден."} << L{};
    QTest::newRow("check: a name that starts with a dash, after --")
        << L{good + "-Петров.tlv"} << L{"check", "--", "{f0}"} << 0 << L{"{f0}: в порядке, вопросник 4"}
        << L{} << L{};
    QTest::newRow("check: a file with a hot journal is refused, not recovered")
        << L{"bad:hot journal of a write cut off by a crash:Сидоров.tlv"} << L{"check", "{f0}"} << 1 << L{}
        << L{"{f0}: Последняя запись в файл «{f0}» не была завершена"} << L{};

    // Whatever a file name or a file holds, a result stays on its one line and sends the
    // terminal nothing but text.
    QTest::newRow("check: a line break in a file name")
        << L{good + "evil\nfake.tlv"} << L{"check", "{f0}"} << 0
        << L{"evil\\nfake.tlv: в порядке, вопросник 4"} << L{} << L{};
    QTest::newRow("check: an escape sequence stored in a date")
        << L{"bad:research date with a terminal escape sequence:Сидоров.tlv"} << L{"check", "{f0}"} << 1
        << L{}
        << L{"{f0}: В файле «{f0}» записана дата, которую нельзя прочитать (Research: «\\x1b[2J01.02.2024»)."}
        << L{};
    QTest::newRow("check: a negative birth year")
        << L{"bad:birth date with a negative year:Сидоров.tlv"} << L{"check", "{f0}"} << 1 << L{}
        << L{"{f0}: В файле «{f0}» записана невозможная дата (AsBirthday: «01.03.-0005»)"} << L{};
    // Rating rows that do not fit the questionnaire: said with their count, nothing written.
    QTest::newRow("check: rating rows missing")
        << L{"foreign:Сидоров.tlv"} << L{"check", "{f0}"} << 1 << L{}
        << L{"{f0}: В файле «{f0}» нет строк оценки для навыков вопросника: 2."} << L{};
    QTest::newRow("check: rating rows of skills the questionnaire has not")
        << L{"extra:Сидоров.tlv"} << L{"check", "{f0}"} << 1 << L{}
        << L{"{f0}: В файле «{f0}» есть строки оценки навыков, которых в вопроснике нет: 3."} << L{};
    // report and export make such a file's output as the window does, on the rows it has, and
    // warn; the warning does not fail the file.
    QTest::newRow("check: one rating row missing")
        << L{"missing:Сидоров.tlv"} << L{"check", "{f0}"} << 1 << L{}
        << L{"{f0}: В файле «{f0}» нет строк оценки для навыков вопросника: 1."} << L{};
    QTest::newRow("report: one rating row missing")
        << L{"missing:Сидоров.tlv", good + "Иванов.tlv"} << L{"report", "{f0}", "{f1}"} << 0
        << L{"{f0}: {p0}, отчет: {dir}/Сидоров.png", "{f1}: {p1}, отчет: {dir}/Иванов.png"}
        << L{"{f0}: В файле «{f0}» нет строк оценки для навыков вопросника: 1."}
        << L{"Сидоров.png", "Иванов.png"};
    QTest::newRow("report pdf: one rating row missing")
        << L{"missing:Сидоров.tlv"} << L{"report", "{f0}", "--format", "pdf"} << 0
        << L{"{f0}: {p0}, отчет: {dir}/Сидоров.pdf"}
        << L{"{f0}: В файле «{f0}» нет строк оценки для навыков вопросника: 1."} << L{"Сидоров.pdf"};
    QTest::newRow("export: one rating row missing")
        << L{"missing:Сидоров.tlv", good + "Иванов.tlv"} << L{"export", "{f0}", "{f1}", "--output", "в.csv"}
        << 0 << L{} << L{"{f0}: В файле «{f0}» нет строк оценки для навыков вопросника: 1."} << L{"в.csv"};
    QTest::newRow("export: rating rows of skills the questionnaire has not")
        << L{"extra:Сидоров.tlv"} << L{"export", "{f0}", "--output", "в.csv"} << 0 << L{}
        << L{"{f0}: В файле «{f0}» есть строки оценки навыков, которых в вопроснике нет: 3."} << L{"в.csv"};
    // Something else under the journal's name: refused at once, never waited on.
    QTest::newRow("check: a journal that is a named pipe")
        << L{"special:journal a named pipe:Сидоров.tlv"} << L{"check", "{f0}"} << 1 << L{}
        << L{"{f0}: Рядом с файлом «{f0}» лежит «{f0}-journal», но это не журнал записи"} << L{};
    QTest::newRow("export: a journal that links to a device")
        << L{"special:journal a link to a device:Сидоров.tlv"} << L{"export", "{f0}"} << 1 << L{}
        << L{"{f0}: Рядом с файлом «{f0}» лежит «{f0}-journal», но это не журнал записи"} << L{};

    QTest::newRow("report: beside the file") << L{good + "Оценки 2024/Иванов Петя.tlv"} << L{"report", "{f0}"}
                                             << 0 << L{"{f0}: {p0}, отчет: {dir}/Оценки 2024/Иванов Петя.png"}
                                             << L{} << L{"Оценки 2024/Иванов Петя.png"};
    QTest::newRow("report: two of one name into one folder, two at once")
        << L{good + "а/Иванов.tlv", good + "б/Иванов.tlv"}
        << L{"report", "{f0}", "{f1}", "--output", "Отчеты 2024", "--jobs", "2"} << 0
        << L{"{f0}: {p0}, отчет: Отчеты 2024/Иванов.png", "{f1}: {p1}, отчет: Отчеты 2024/Иванов (2).png"}
        << L{} << L{"Отчеты 2024", "Отчеты 2024/Иванов.png", "Отчеты 2024/Иванов (2).png"};
    QTest::newRow("report: good and bad mixed")
        << L{good + "Аня.tlv", "bad:text file:Боря.tlv", good + "Вера.tlv"}
        << L{"report", "--jobs=2", "{f0}", "{f1}", "{f2}", "--output=отчеты"} << 1
        << L{"{f0}: {p0}, отчет: отчеты/Аня.png", "{f2}: {p2}, отчет: отчеты/Вера.png"}
        << L{"{f1}: Файл «{f1}» — не файл оценки"} << L{"отчеты", "отчеты/Аня.png", "отчеты/Вера.png"};

    QTest::newRow("export: to a file, a bad one among them")
        << L{good + "Аня.tlv", "bad:damaged page of User:Боря.tlv"}
        << L{"export", "{f0}", "{f1}", "--output", "выгрузка 1.json"} << 1 << L{} << L{"{f1}: "}
        << L{"выгрузка 1.json"};
    QTest::newRow("export: nothing readable writes nothing")
        << L{"bad:empty file:Боря.tlv"} << L{"export", "{f0}", "--output", "выгрузка.csv"} << 1 << L{}
        << L{"{f0}: "} << L{};

    QTest::newRow("usage: --help") << L{} << L{"--help"} << 0 << L{"Использование:"} << L{} << L{};
    QTest::newRow("usage: --version") << L{} << L{"-v"} << 0 << L{"Talvenor 3.1.0a"} << L{} << L{};
    QTest::newRow("usage: unknown verb") << L{good + "а.tlv"} << L{"chek", "{f0}"} << 2 << L{}
                                         << L{"talvenor: Неизвестная команда «chek»", usage} << L{};
    QTest::newRow("usage: unknown option") << L{good + "а.tlv"} << L{"check", "--fast", "{f0}"} << 2 << L{}
                                           << L{"talvenor: Неизвестный параметр «--fast».", usage} << L{};
    QTest::newRow("usage: no files") << L{} << L{"report", "--jobs", "2"} << 2 << L{}
                                     << L{"talvenor: Команде report нужен хотя бы один файл оценки.", usage}
                                     << L{};
    QTest::newRow("usage: jobs not a number")
        << L{good + "а.tlv"} << L{"report", "{f0}", "--jobs", "два"} << 2 << L{}
        << L{"talvenor: Значение «--jobs» должно быть целым числом", usage} << L{};
    QTest::newRow("usage: export over its own input")
        << L{good + "а.tlv"} << L{"export", "{f0}", "--output", "./{f0}"} << 2 << L{}
        << L{"talvenor: «./{f0}» — один из файлов оценки", usage} << L{};
    QTest::newRow("usage: report in an unknown format")
        << L{good + "а.tlv"} << L{"report", "{f0}", "--format", "docx"} << 2 << L{}
        << L{"talvenor: Формат «docx» не поддерживается командой report; допустимые форматы: png, pdf.",
             usage}
        << L{};
    QTest::newRow("usage: compare with one file")
        << L{good + "а.tlv"} << L{"compare", "{f0}"} << 2 << L{}
        << L{"talvenor: Команде compare нужны ровно два файла оценки.", usage} << L{};
    QTest::newRow("usage: compare written over an input")
        << L{good + "а.tlv", good + "б.tlv"} << L{"compare", "{f0}", "{f1}", "--output", "{f1}"} << 2 << L{}
        << L{"talvenor: «{f1}» — один из сравниваемых файлов оценки; укажите для сравнения другой путь в "
             "--output.",
             usage}
        << L{};

    // The report document: the same names, lines and rules as the image.
    QTest::newRow("report pdf: beside the file")
        << L{good + "Оценки 2024/Иванов Петя.tlv"} << L{"report", "{f0}", "--format", "pdf"} << 0
        << L{"{f0}: {p0}, отчет: {dir}/Оценки 2024/Иванов Петя.pdf"} << L{}
        << L{"Оценки 2024/Иванов Петя.pdf"};
    QTest::newRow("report pdf: two of one name, a bad one between, two at once")
        << L{good + "а/Иванов.tlv", "bad:truncated to half:в/Иванов.tlv", good + "б/Иванов.tlv"}
        << L{"report", "{f0}", "{f1}", "{f2}", "--format=pdf", "--output", "Отчеты 2024", "--jobs", "2"} << 1
        << L{"{f0}: {p0}, отчет: Отчеты 2024/Иванов.pdf", "{f2}: {p2}, отчет: Отчеты 2024/Иванов (3).pdf"}
        << L{"{f1}: Файл «{f1}»"} << L{"Отчеты 2024", "Отчеты 2024/Иванов.pdf", "Отчеты 2024/Иванов (3).pdf"};

    QTest::newRow("report pdf: a file without a profile gets no document")
        << L{"blank:Новый.tlv", good + "Иванов.tlv"} << L{"report", "{f0}", "{f1}", "--format", "pdf"} << 1
        << L{"{f1}: {p1}, отчет: {dir}/Иванов.pdf"}
        << L{"{f0}: В файле «{f0}» ещё нет профиля: откройте его в окне программы"} << L{"Иванов.pdf"};

    // compare: everything that stops a comparison, each with nothing written. Every file here is
    // assessed on 10.09.2023, and a file's child is named after the file.
    QTest::newRow("compare: a missing file")
        << L{good + "Иванов.tlv"} << L{"compare", "{f0}", "нет такого.tlv"} << 1 << L{}
        << L{"нет такого.tlv: Файл «нет такого.tlv» не найден."} << L{};
    QTest::newRow("compare: both files unreadable, each named")
        << L{"bad:random bytes:а/Иванов.tlv", "bad:empty file:б/Иванов.tlv"} << L{"compare", "{f0}", "{f1}"}
        << 1 << L{} << L{"{f0}: Файл «{f0}»", "{f1}: Файл «{f1}»"} << L{};
    QTest::newRow("compare: a file without a profile")
        << L{good + "Иванов.tlv", "blank:Новый.tlv"} << L{"compare", "{f0}", "{f1}"} << 1 << L{}
        << L{"В файле «{f1}» нет профиля с датой оценки"} << L{};
    QTest::newRow("compare: one file twice") << L{good + "Иванов.tlv"} << L{"compare", "{f0}", "./{f0}"} << 1
                                             << L{} << L{"Файл «{f0}» выбран дважды"} << L{};
    QTest::newRow("compare: different children without --force")
        << L{good + "а/Иванов.tlv", good + "б/Петров.tlv"} << L{"compare", "{f0}", "{f1}"} << 1 << L{}
        << L{"Оценки относятся к разным детям: в файле «{f0}» — Иванов Петя (дата рождения 05.03.2017), в "
             "файле "
             "«{f1}» — Петров Петя (дата рождения 05.03.2017). Если это один и тот же ребёнок (например, имя "
             "в "
             "одном из профилей записано иначе), повторите команду с параметром --force."}
        << L{};
    QTest::newRow("compare: different children with --force")
        << L{good + "а/Иванов.tlv", good + "б/Петров.tlv"} << L{"compare", "--force", "{f0}", "{f1}"} << 0
        << L{"{f0} (10.09.2023) → {f1} (10.09.2023): {c01}, сравнение: {dir}/б/Петров Петя сравнение "
             "10.09.2023 - 10.09.2023.pdf"}
        << L{} << L{"б/Петров Петя сравнение 10.09.2023 - 10.09.2023.pdf"};
    QTest::newRow("compare: another questionnaire, even with --force")
        << L{good + "а/Иванов.tlv", "foreign:б/Иванов.tlv"} << L{"compare", "{f0}", "{f1}", "--force"} << 1
        << L{} << L{"Оценки «Иванов.tlv» и «Иванов.tlv» сделаны по разным вопросникам: "} << L{};
    QTest::newRow("compare: into a folder that is not there")
        << L{good + "а/Иванов.tlv", good + "б/Иванов.tlv"}
        << L{"compare", "{f0}", "{f1}", "--output", "нет/с.pdf"} << 1 << L{}
        << L{"нет/с.pdf: Не удалось записать файл «нет/с.pdf»"} << L{};
}

void TestCliProgram::verbs()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QStringList, outLines);
    QFETCH(QStringList, errLines);
    QFETCH(QStringList, written);

    const QVector<BadAssessmentFiles::Damage> damages = BadAssessmentFiles::all();
    QStringList paths;
    QStringList points;
    QList<int> pointsNumbers;
    for (int i = 0; i < files.size(); ++i) {
        const QStringList spec = files[i].split(QLatin1Char(':'));
        const QString relative = spec.constLast();
        paths << relative;
        const Child child{QFileInfo(relative).completeBaseName(), QStringLiteral("Петя"), i + 1};
        points << pointsText(expectedPoints(m_questionnaire, child.seed));
        pointsNumbers << expectedPoints(m_questionnaire, child.seed);
        if (spec.first() == QLatin1String("extra")) {
            // Rating rows of skills this questionnaire does not have.
            write(relative, child);
            TestDb::execAll(work(relative), {QStringLiteral("INSERT INTO User (rowid, Value) VALUES "
                                                            "(900001, 2), (900002, 1), (900003, 0)")});
        } else if (spec.first() == QLatin1String("special")) {
            const QVector<BadAssessmentFiles::Damage> special = BadAssessmentFiles::specialFiles();
            const auto damage = std::find_if(special.begin(), special.end(),
                                             [&](const auto& d) { return d.name == spec.at(1); });
            if (damage == special.end())
                QSKIP("no such special file on this system");
            damage->apply(write(relative, child));
        } else if (spec.first() == QLatin1String("missing")) {
            // One rating row missing, of a skill rated 0: the field values stay as written.
            write(relative, child);
            TestDb::execAll(work(relative),
                            {QStringLiteral("DELETE FROM User WHERE rowid IN (SELECT rowid FROM "
                                            "User WHERE Value = 0 ORDER BY rowid LIMIT 1)")});
        } else if (spec.first() == QLatin1String("foreign")) {
            // Two skills missing from the ratings: a file of another questionnaire.
            write(relative, child);
            TestDb::execAll(work(relative),
                            {QStringLiteral("DELETE FROM User WHERE rowid IN "
                                            "(SELECT rowid FROM User ORDER BY rowid LIMIT 2)")});
        } else if (spec.first() == QLatin1String("blank")) {
            // The template as «Создать новую» leaves it: no profile yet.
            copyTemplate(relative);
        } else if (spec.first() == QLatin1String("bad")) {
            const auto damage = std::find_if(damages.begin(), damages.end(),
                                             [&](const auto& d) { return d.name == spec.at(1); });
            QVERIFY2(damage != damages.end(), qPrintable(spec.at(1)));
            damage->apply(copyTemplate(relative));
        } else {
            write(relative, child);
        }
    }
    const auto expand = [&](QString text) {
        for (int i = 0; i < paths.size(); ++i) {
            text.replace(QStringLiteral("{f%1}").arg(i), native(paths[i]));
            text.replace(QStringLiteral("{p%1}").arg(i), points[i]);
        }
        if (pointsNumbers.size() == 2)
            text.replace(QStringLiteral("{c01}"), pointsChangeText(pointsNumbers[0], pointsNumbers[1]));
        return text.replace(QStringLiteral("{dir}"), native(m_work->path()));
    };
    QStringList args;
    for (const QString& argument : arguments)
        args << expand(argument);

    const QMap<QString, QByteArray> before = snapshot(m_work->path());
    const Run result = run(args);
    const QString out = QString::fromUtf8(result.out);
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(result.status == status,
             qPrintable(QStringLiteral("status %1\nout: %2\nerr: %3").arg(result.status).arg(out, err)));

    // Standard output: exactly the lines expected (an export's data is read in its own tests).
    const bool exportToOutput =
        args.first() == QLatin1String("export") && !args.contains(QStringLiteral("--output"));
    // Nothing but text and line ends reaches the terminal.
    static const QRegularExpression control(QStringLiteral("[\\x00-\\x09\\x0b-\\x1f\\x7f]"));
    QVERIFY2(!err.contains(control), qPrintable(err));
    if (!exportToOutput)
        QVERIFY2(!out.contains(control), qPrintable(out));
    if (!exportToOutput) {
        QStringList expectedOut;
        for (const QString& line : outLines)
            expectedOut << expand(line);
        if (args.first() == QLatin1String("--help"))
            QVERIFY(result.outLines().contains(QStringLiteral("Использование:")));
        else
            QCOMPARE(result.outLines(), expectedOut);
    }
    // Standard error: one line per failure, naming the file; after a usage error its reason and
    // where to read the usage, nothing more.
    const QStringList errors = result.errLines();
    if (errLines.contains(QStringLiteral("usage"))) {
        QCOMPARE(errors.size(), 2);
        QVERIFY2(errors[0].startsWith(expand(errLines.first())), qPrintable(err));
        QCOMPARE(errors[1], QStringLiteral("Подробнее: talvenor --help"));
        QCOMPARE(result.out, QByteArray());
    } else {
        QCOMPARE(errors.size(), errLines.size());
        for (int i = 0; i < errLines.size(); ++i)
            QVERIFY2(errors[i].startsWith(expand(errLines[i])), qPrintable(errors[i]));
    }

    // The inputs and everything else in the folder byte for byte as they were; only the files
    // asked for are new.
    QMap<QString, QByteArray> after = snapshot(m_work->path());
    for (const QString& output : written) {
        QVERIFY2(after.contains(output) && !before.contains(output), qPrintable(output + " was not written"));
        after.remove(output);
    }
    const QStringList changed = changes(before, after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

// ---- the exports read back -----------------------------------------------------------------

void TestCliProgram::exportedJsonHoldsTheRatings()
{
    const QList<Child> children = {{QStringLiteral("Иванов"), QStringLiteral("Петя"), 1},
                                   {QStringLiteral("Ёлкина"), QStringLiteral("Мария-Анна"), 2}};
    const QStringList files = {QStringLiteral("Оценки 2024/Иванов Петя.tlv"), QStringLiteral("Ёлкина.tlv")};
    for (int i = 0; i < files.size(); ++i)
        write(files[i], children[i]);

    const Run result = run({QStringLiteral("export"), files[0], files[1]});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(result.out, &error);
    QVERIFY2(error.error == QJsonParseError::NoError, qPrintable(error.errorString()));
    const QJsonArray assessments = document.array();
    QCOMPARE(assessments.size(), 2);

    for (int i = 0; i < files.size(); ++i) {
        const QJsonObject assessment = assessments[i].toObject();
        const Child& child = children[i];
        QCOMPARE(assessment["file"].toString(), files[i]);
        const QJsonObject profile = assessment["profile"].toObject();
        QCOMPARE(profile["surname"].toString(), child.surname);
        QCOMPARE(profile["name"].toString(), child.name);
        QCOMPARE(profile["birthDate"].toString(), QStringLiteral("2017-03-05"));
        QCOMPARE(profile["assessmentDate"].toString(), QStringLiteral("2023-09-10"));
        QCOMPARE(profile["assessorSurname"].toString(), QStringLiteral("Смирнова"));
        QCOMPARE(profile["assessorName"].toString(), QStringLiteral("Ольга"));
        QCOMPARE(assessment["points"].toInt(), expectedPoints(m_questionnaire, child.seed));

        const QJsonArray fields = assessment["fields"].toArray();
        QCOMPARE(fields.size(), ReportFieldCount);
        for (int num = 1; num <= ReportFieldCount; ++num) {
            const QJsonObject field = fields[num - 1].toObject();
            const ExpectedField expected = expectedField(m_questionnaire, num, child.seed);
            QCOMPARE(field["num"].toInt(), num);
            QCOMPARE(field["code"].toString(), cellText(num).code);
            QCOMPARE(field["value"].toInt(), expected.value);
            QCOMPARE(field["comment"].toString(), commentOfField(num, child));
            const QJsonArray skills = field["skills"].toArray();
            QCOMPARE(skills.size(), expected.ratings.size());
            const QVector<ContentSkill> content = m_questionnaire.value(num);
            for (int k = 0; k < skills.size(); ++k) {
                const QJsonObject skill = skills[k].toObject();
                QCOMPARE(skill["rowid"].toInteger(), content[k].rowId);
                QVERIFY(skill["rating"].isDouble());
                QCOMPARE(skill["rating"].toInt(), expected.ratings.value(content[k].rowId));
                QCOMPARE(skill["answeredYes"].toBool(), true);
                QCOMPARE(skill["question"].toString(), content[k].quid);
                QCOMPARE(skill["category"].toInt(), content[k].category);
                QCOMPARE(skill["text"].toString(), content[k].text);
            }
        }
    }
}

void TestCliProgram::exportedCsvReadsBack()
{
    const QList<Child> children = {{QStringLiteral("Иванов"), QStringLiteral("Петя"), 1},
                                   {QStringLiteral("Петрова; \"Лиса\""), QStringLiteral("Аня"), 2}};
    const QStringList files = {QStringLiteral("Иванов Петя.tlv"), QStringLiteral("Петрова.tlv")};
    for (int i = 0; i < files.size(); ++i)
        write(files[i], children[i]);
    const QString target = QStringLiteral("выгрузка; все.csv");

    const Run result =
        run({QStringLiteral("export"), files[0], files[1], QStringLiteral("--output"), target});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.out, QByteArray());
    const QByteArray bytes = bytesOf(work(target));
    QVERIFY2(bytes.startsWith("\xEF\xBB\xBF"),
             "a spreadsheet program reads UTF-8 only after a byte order mark");
    const CsvTable table = readCsv(bytes.mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));

    const QStringList header = table.rows.value(0);
    const auto column = [&](const char* name) { return int(header.indexOf(QString::fromUtf8(name))); };
    const int file = column("Файл"), surname = column("Фамилия"), fieldNum = column("Номер поля"),
              rowId = column("Номер навыка"), rating = column("Оценка"), value = column("Значение поля"),
              comment = column("Комментарий к полю");
    for (int index : {file, surname, fieldNum, rowId, rating, value, comment})
        QVERIFY2(index >= 0, qPrintable(header.join(QLatin1Char('|'))));

    // One row per rated skill (the template has a rating row for every skill), and one for a
    // comment of a field without skills.
    int expectedRows = 1;
    for (const Child& child : children) {
        for (int num = 1; num <= ReportFieldCount; ++num) {
            const int skills = int(m_questionnaire.value(num).size());
            expectedRows += skills > 0 ? skills : (commentOfField(num, child).isEmpty() ? 0 : 1);
        }
    }
    QCOMPARE(table.rows.size(), expectedRows);
    for (int r = 1; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        QCOMPARE(row.size(), header.size());
        const int childIndex = int(files.indexOf(row[file]));
        QVERIFY2(childIndex >= 0, qPrintable(row[file]));
        const Child& child = children[childIndex];
        const int num = row[fieldNum].toInt();
        QCOMPARE(row[surname], child.surname);
        if (!row[rowId].isEmpty())
            QCOMPARE(row[rating].toInt(), ratingOf(row[rowId].toLongLong(), child.seed));
        QCOMPARE(row[value].toInt(), expectedField(m_questionnaire, num, child.seed).value);
        // Quotes, semicolons and line breaks come back as they were typed.
        QCOMPARE(row[comment], commentOfField(num, child));
    }
}

// A skill of a question answered no and a skill never rated have no rating in either form, and
// the question's answer tells them apart; «Не используется» stays 0.
void TestCliProgram::exportTellsNotAskedFromNotRated()
{
    const QString file =
        write(QStringLiteral("Иванов.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    const QVector<ContentSkill> skills = m_questionnaire.value(1) + m_questionnaire.value(2) +
                                         m_questionnaire.value(3) + m_questionnaire.value(4);
    QVERIFY(!skills.isEmpty());
    const ContentSkill notAsked = skills.first();
    const auto other = std::find_if(skills.begin(), skills.end(),
                                    [&](const ContentSkill& skill) { return skill.quid != notAsked.quid; });
    QVERIFY(other != skills.end());
    const ContentSkill notRated = *other;
    const auto third = std::find_if(skills.begin(), skills.end(), [&](const ContentSkill& skill) {
        return skill.quid != notAsked.quid && skill.rowId != notRated.rowId;
    });
    QVERIFY(third != skills.end());
    const ContentSkill notUsed = *third;
    // The skill not asked holds the 0 that files of earlier builds hold in every row.
    TestDb::execAll(file,
                    {QStringLiteral("UPDATE Yes SET State = 0 WHERE QUID = ?"),
                     QStringLiteral("UPDATE User SET Value = 0 WHERE rowid = ?"),
                     QStringLiteral("UPDATE User SET Value = NULL WHERE rowid = ?"),
                     QStringLiteral("UPDATE User SET Value = 0 WHERE rowid = ?")},
                    {{notAsked.quid}, {notAsked.rowId}, {notRated.rowId}, {notUsed.rowId}});

    // rowid → (answered yes, rating; invalid: none)
    struct Expected
    {
        bool answeredYes;
        QVariant rating;
    };
    const QMap<qint64, Expected> expected = {{notAsked.rowId, {false, QVariant()}},
                                             {notRated.rowId, {true, QVariant()}},
                                             {notUsed.rowId, {true, 0}}};

    const Run json = run({QStringLiteral("export"), QStringLiteral("Иванов.tlv")});
    QCOMPARE(json.status, 0);
    QCOMPARE(json.err, QByteArray());
    QMap<qint64, QJsonObject> exported;
    for (const QJsonValue& field :
         QJsonDocument::fromJson(json.out).array().at(0).toObject()["fields"].toArray())
        for (const QJsonValue& skill : field.toObject()["skills"].toArray())
            exported.insert(skill.toObject()["rowid"].toInteger(), skill.toObject());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QJsonObject skill = exported.value(it.key());
        QVERIFY2(skill.contains("rating"), qPrintable(QString::number(it.key())));
        QCOMPARE(skill["answeredYes"].toBool(), it->answeredYes);
        QCOMPARE(skill["rating"].isNull(), !it->rating.isValid());
        if (it->rating.isValid())
            QCOMPARE(skill["rating"].toInt(), it->rating.toInt());
    }

    const Run csv = run({QStringLiteral("export"), QStringLiteral("Иванов.tlv"), QStringLiteral("--format"),
                         QStringLiteral("csv")});
    QCOMPARE(csv.status, 0);
    const CsvTable table = readCsv(csv.out.mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    const QStringList header = table.rows.value(0);
    const qsizetype rowId = header.indexOf(QStringLiteral("Номер навыка"));
    const qsizetype answer = header.indexOf(QStringLiteral("Ответ на вопрос"));
    const qsizetype rating = header.indexOf(QStringLiteral("Оценка"));
    QVERIFY(rowId >= 0 && answer >= 0 && rating >= 0);
    int found = 0;
    for (qsizetype r = 1; r < table.rows.size(); ++r) {
        const QStringList& row = table.rows[r];
        const auto it = expected.constFind(row[rowId].toLongLong());
        if (row[rowId].isEmpty() || it == expected.cend())
            continue;
        ++found;
        QCOMPARE(row[answer], it->answeredYes ? QStringLiteral("Да") : QStringLiteral("Нет"));
        QCOMPARE(row[rating], it->rating.isValid() ? it->rating.toString() : QString());
        // An empty rating is an empty cell, not an empty text.
        QCOMPARE(table.quoted[r][rating], false);
    }
    QCOMPARE(found, int(expected.size()));
}

void TestCliProgram::reportIsAFullSizeImage()
{
    const Child child{QStringLiteral("Иванов"), QStringLiteral("Петя"), 3};
    write(QStringLiteral("Иванов.tlv"), child);
    // An earlier report of the same name is replaced whole.
    QFile earlier(work(QStringLiteral("Иванов.png")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier report");
    earlier.close();

    const Run result = run({QStringLiteral("report"), QStringLiteral("Иванов.tlv")});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    QCOMPARE(result.outLines(), QStringList{QStringLiteral("Иванов.tlv: %1, отчет: %2")
                                                .arg(pointsText(expectedPoints(m_questionnaire, child.seed)),
                                                     native(work(QStringLiteral("Иванов.png"))))});
    QImageReader image(work(QStringLiteral("Иванов.png")));
    QCOMPARE(image.format(), QByteArray("png"));
    QCOMPARE(image.size(), QSize(ReportImageWidth, ReportImageHeight));
    // Nothing but the report is left in the folder: no temporary file.
    QCOMPARE(QDir(m_work->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// Two runs into one folder would each plan their names against what lies there and then write
// under each other's: a run waits while another holds the folder, and goes on once it is free.
void TestCliProgram::aSecondReportRunIntoTheFolderWaitsForTheFirst()
{
    write(QStringLiteral("Иванов.tlv"), Child{QStringLiteral("Иванов"), QStringLiteral("Петя"), 3});
    const QString out = work(QStringLiteral("отчеты"));
    QVERIFY(QDir().mkdir(out));
    QLockFile otherRun(FolderLock::lockPathIn(out));
    QVERIFY(otherRun.lock());

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QLatin1String(name));
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(m_work->path());
    process.start(m_program,
                  {QStringLiteral("report"), QStringLiteral("Иванов.tlv"), QStringLiteral("--output"), out});
    QVERIFY(process.waitForStarted());
    QVERIFY2(!process.waitForFinished(2000), "the run did not wait for the folder");
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());

    otherRun.unlock();
    QVERIFY(process.waitForFinished(240000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Иванов.png")});
}

void TestCliProgram::strangeFolderLock_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("takenOver");
    // Names no run (a run killed while making its mark leaves an empty one): stale.
    QTest::newRow("an empty mark") << QStringLiteral("empty") << true;
    QTest::newRow("garbage") << QStringLiteral("garbage") << true;
    QTest::newRow("a run of this machine that is gone") << QStringLiteral("gone") << true;
    // Not a mark at all: left alone, and the folder is refused with the reason.
    QTest::newRow("a folder") << QStringLiteral("folder") << false;
    QTest::newRow("a dangling link") << QStringLiteral("link") << false;
    QTest::newRow("a named pipe") << QStringLiteral("fifo") << false;
}

// Whatever lies under the name of another run's mark, a run never waits for it without end.
void TestCliProgram::strangeFolderLock()
{
    QFETCH(QString, what);
    QFETCH(bool, takenOver);
    write(QStringLiteral("Иванов.tlv"), Child{QStringLiteral("Иванов"), QStringLiteral("Петя"), 3});
    const QString out = work(QStringLiteral("отчеты"));
    QVERIFY(QDir().mkdir(out));
    const QString mark = FolderLock::lockPathIn(out);
    const auto put = [&](const QByteArray& bytes) {
        QFile file(mark);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    if (what == QLatin1String("empty")) {
        put({});
    } else if (what == QLatin1String("garbage")) {
        put(QByteArray("\x01\x02 not a mark \xff"));
    } else if (what == QLatin1String("gone")) {
        QProcess gone;
        gone.start(QStringLiteral("true"), {});
        QVERIFY(gone.waitForFinished());
        put("Talvenor run\npid=" + QByteArray::number(gone.processId()) +
            "\nuser=petrova\nmachine=" + QSysInfo::machineHostName().toUtf8() + "\n");
    } else if (what == QLatin1String("folder")) {
        QVERIFY(QDir().mkdir(mark));
    } else if (what == QLatin1String("link")) {
        QVERIFY(QFile::link(work(QStringLiteral("nowhere")), mark));
    } else {
#ifdef Q_OS_UNIX
        QCOMPARE(::mkfifo(QFile::encodeName(mark).constData(), 0600), 0);
#else
        QSKIP("named pipes are POSIX");
#endif
    }

    const Run result =
        run({QStringLiteral("report"), QStringLiteral("Иванов.tlv"), QStringLiteral("--output"), out});
    if (takenOver) {
        QVERIFY2(result.status == 0, result.err.constData());
        // The run's own mark went with it.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Иванов.png")});
        return;
    }
    QCOMPARE(result.status, 1);
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(err.contains(QStringLiteral("метки запуска")) && err.contains(QStringLiteral("отчеты")),
             qPrintable(err));
    QVERIFY(QFileInfo(mark).isSymLink() || QFileInfo(mark).exists());
    QCOMPARE(QDir(out).entryList(QDir::Files), QStringList());
}

// The report document as its reader finds it: the child, the dates and the points on page 1,
// a comment on the pages after it; an earlier document of that name replaced whole, and
// nothing else in the folder touched.
void TestCliProgram::reportDocumentReadsBack()
{
    const Child child{QStringLiteral("Ёлкина"), QStringLiteral("Мария"), 2};
    write(QStringLiteral("Оценки/Ёлкина.tlv"), child);
    QVERIFY(QDir().mkpath(work(QStringLiteral("Отчеты"))));
    QFile earlier(work(QStringLiteral("Отчеты/Ёлкина.pdf")));
    QVERIFY(earlier.open(QIODevice::WriteOnly));
    earlier.write("an earlier report");
    earlier.close();
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    const Run result = run({QStringLiteral("report"), QStringLiteral("Оценки/Ёлкина.tlv"),
                            QStringLiteral("--format"), QStringLiteral("pdf"), QStringLiteral("--output"),
                            QStringLiteral("Отчеты"), QStringLiteral("--organization=Школа № 5"),
                            QStringLiteral("--position"), QStringLiteral("дефектолог")});
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.status, 0);
    const int points = expectedPoints(m_questionnaire, child.seed);
    QCOMPARE(result.outLines(),
             QStringList{QStringLiteral("%1: %2, отчет: %3")
                             .arg(native(QStringLiteral("Оценки/Ёлкина.tlv")), pointsText(points),
                                  native(QStringLiteral("Отчеты/Ёлкина.pdf")))});

    const QByteArray pdf = bytesOf(work(QStringLiteral("Отчеты/Ёлкина.pdf")));
    QVERIFY(pdf.startsWith("%PDF-"));
    const QString firstPage = poppler::text(pdf, 1, 1);
    QVERIFY2(!firstPage.isEmpty(), qPrintable(poppler::lastError()));
    for (const QString& expected : {QStringLiteral("Ёлкина Мария"), QStringLiteral("10.09.2023"),
                                    QStringLiteral("05.03.2017"), QStringLiteral("%1 из 160").arg(points)})
        QVERIFY2(firstPage.contains(expected),
                 qPrintable(expected + QStringLiteral(" not in:\n") + firstPage));
    // The assessor's post as given on the command line.
    for (const QString& expected :
         {QStringLiteral("Организация: Школа № 5"), QStringLiteral("Должность: дефектолог")})
        QVERIFY2(firstPage.simplified().contains(expected),
                 qPrintable(expected + QStringLiteral(" not in:\n") + firstPage));
    const QString rest = poppler::text(pdf, 2);
    QVERIFY2(rest.contains(QStringLiteral("Комментарий для Ёлкина")), qPrintable(rest));

    QMap<QString, QByteArray> after = snapshot(m_work->path());
    QCOMPARE(changes(before, after), QStringList{QStringLiteral("changed: Отчеты/Ёлкина.pdf")});
}

// Two assessments given as "relative path|child's surname|assessment date|seed" (every child is
// called Петя). In the arguments and the line {fN} is the N-th path, {change} the points of the
// earlier and the later assessment as the comparison writes them. present: made before the
// run, a folder when it ends in "/", otherwise an earlier document the run replaces.
void TestCliProgram::compareWritesTheDocument_data()
{
    QTest::addColumn<QStringList>("visits");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("outLine");
    QTest::addColumn<QString>("written"); // relative to the work folder
    using L = QStringList;

    QTest::newRow("gains, the later file given first: beside it")
        << L{"Оценки 2024/Иванов весна.tlv|Иванов|15.03.2024|1", "Иванов осень.tlv|Иванов|10.09.2023|-1"}
        << L{"compare", "{f0}", "{f1}"} << QString()
        << "{f1} (10.09.2023) → {f0} (15.03.2024): {change}, сравнение: {dir}/Оценки 2024/Иванов Петя "
           "сравнение "
           "10.09.2023 - 15.03.2024.pdf"
        << "Оценки 2024/Иванов Петя сравнение 10.09.2023 - 15.03.2024.pdf";
    QTest::newRow("losses, into a file named, an earlier one replaced")
        << L{"Иванов 1.tlv|Иванов|01.02.2023|2", "Иванов 2.tlv|Иванов|20.06.2024|-1"}
        << L{"compare",       "{f0}",           "{f1}",         "--output",
             "сравнение.pdf", "--organization", "Центр «Речь»", "--position=логопед"}
        << "сравнение.pdf"
        << "{f0} (01.02.2023) → {f1} (20.06.2024): {change}, сравнение: сравнение.pdf"
        << "сравнение.pdf";
    QTest::newRow("both ways, into a folder named")
        << L{"а/Иванов.tlv|Иванов|10.09.2023|1", "б/Иванов.tlv|Иванов|12.01.2024|2"}
        << L{"compare", "{f1}", "{f0}", "--output", "Сравнения"} << "Сравнения/"
        << "{f0} (10.09.2023) → {f1} (12.01.2024): {change}, сравнение: Сравнения/Иванов Петя сравнение "
           "10.09.2023 - 12.01.2024.pdf"
        << "Сравнения/Иванов Петя сравнение 10.09.2023 - 12.01.2024.pdf";
    QTest::newRow("different children accepted with --force")
        << L{"а.tlv|Иванов|10.09.2023|1", "б.tlv|Сидорова|11.09.2023|2"}
        << L{"compare", "--force", "{f0}", "{f1}"} << QString()
        << "{f0} (10.09.2023) → {f1} (11.09.2023): {change}, сравнение: {dir}/Сидорова Петя сравнение "
           "10.09.2023 - 11.09.2023.pdf"
        << "Сидорова Петя сравнение 10.09.2023 - 11.09.2023.pdf";
}

void TestCliProgram::compareWritesTheDocument()
{
    QFETCH(QStringList, visits);
    QFETCH(QStringList, arguments);
    QFETCH(QString, present);
    QFETCH(QString, outLine);
    QFETCH(QString, written);

    QStringList paths;
    QList<QDate> dates;
    QList<int> points;
    for (const QString& visit : visits) {
        const QStringList parts = visit.split(QLatin1Char('|'));
        const Child child{parts[1], QStringLiteral("Петя"), parts[3].toInt()};
        write(parts[0], child, parts[2]);
        paths << parts[0];
        dates << QDate::fromString(parts[2], QStringLiteral("dd.MM.yyyy"));
        points << expectedPoints(m_questionnaire, child.seed);
    }
    if (present.endsWith(QLatin1Char('/'))) {
        QVERIFY(QDir().mkpath(work(present)));
    } else if (!present.isEmpty()) {
        QFile earlier(work(present));
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier comparison");
    }
    const int earlier = dates[0] <= dates[1] ? 0 : 1;
    const int later = 1 - earlier;
    const QString change = pointsChangeText(points[earlier], points[later]);
    const auto expand = [&](QString text) {
        for (int i = 0; i < paths.size(); ++i)
            text.replace(QStringLiteral("{f%1}").arg(i), native(paths[i]));
        return text.replace(QStringLiteral("{change}"), change)
            .replace(QStringLiteral("{dir}"), native(m_work->path()));
    };
    QStringList args;
    for (const QString& argument : std::as_const(arguments))
        args << expand(argument);
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    const Run result = run(args);
    QVERIFY2(
        result.status == 0,
        qPrintable(QStringLiteral("status %1: %2").arg(result.status).arg(QString::fromUtf8(result.err))));
    QCOMPARE(result.err, QByteArray());
    QCOMPARE(result.outLines(), QStringList{expand(outLine)});

    // The reader finds the child, both dates and the points of each with the difference.
    const QByteArray pdf = bytesOf(work(written));
    QVERIFY(pdf.startsWith("%PDF-"));
    const QString firstPage = poppler::text(pdf, 1, 1);
    QVERIFY2(!firstPage.isEmpty(), qPrintable(poppler::lastError()));
    const QString laterChild = visits[later].section(QLatin1Char('|'), 1, 1) + QStringLiteral(" Петя");
    for (const QString& expected : {laterChild, visits[0].section(QLatin1Char('|'), 2, 2),
                                    visits[1].section(QLatin1Char('|'), 2, 2), change})
        QVERIFY2(firstPage.contains(expected),
                 qPrintable(expected + QStringLiteral(" not in:\n") + firstPage));
    // The assessor's post as given, or lines left for a pen.
    const bool postGiven = arguments.contains(QStringLiteral("--organization"));
    for (const QString& expected :
         {postGiven ? QStringLiteral("Организация: Центр «Речь»") : QStringLiteral("Организация: ______"),
          postGiven ? QStringLiteral("Должность: логопед") : QStringLiteral("Должность: ______")})
        QVERIFY2(firstPage.contains(expected),
                 qPrintable(expected + QStringLiteral(" not in:\n") + firstPage));

    // Both inputs, and everything else, byte for byte as they were.
    QMap<QString, QByteArray> after = snapshot(m_work->path());
    QVERIFY2(after.contains(written) && after.value(written) != before.value(written), qPrintable(written));
    after.remove(written);
    QMap<QString, QByteArray> unchanged = before;
    unchanged.remove(written);
    const QStringList changed = changes(unchanged, after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

// ---- the reliability corpus --------------------------------------------------------------

// Every damaged file of the corpus through every verb in one run each: each file gets exactly
// one line (a file read with a warning two: its result and the warning), a file the window
// refuses is refused here too, the three verbs agree about every file (check passes exactly
// the files report and export read without a warning; a file they read with one, its rating
// rows not fitting the questionnaire, is check's fault of the same finding), and no byte of any
// of them changes.
void TestCliProgram::damagedFilesAreRefusedAndLeftAlone()
{
    const QVector<BadAssessmentFiles::Damage> damages = BadAssessmentFiles::all();
    QStringList paths;
    for (int i = 0; i < damages.size(); ++i) {
        // A folder each: some damages leave a journal beside the file.
        const QString relative = QStringLiteral("%1/файл оценки.tlv").arg(i, 2, 10, QLatin1Char('0'));
        damages[i].apply(copyTemplate(relative));
        paths << relative;
    }
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    QMap<QString, QList<bool>> verdicts; // per verb, whether each file passed
    QMap<QString, QStringList> errors;   // per verb, each file's line on standard error, if any
    for (const QString& verb :
         {QStringLiteral("check"), QStringLiteral("report"), QStringLiteral("export")}) {
        QStringList arguments = {verb};
        arguments << paths;
        if (verb == QLatin1String("report"))
            arguments << QStringLiteral("--output") << QStringLiteral("отчеты") << QStringLiteral("--jobs")
                      << QStringLiteral("2");
        else if (verb == QLatin1String("export"))
            arguments << QStringLiteral("--output") << QStringLiteral("выгрузка.json");
        const Run result = run(arguments);
        QVERIFY2(result.status == 1, qPrintable(verb + QStringLiteral(": status %1").arg(result.status)));

        const QStringList outLines = result.outLines();
        const QStringList errLines = result.errLines();
        QList<bool> passed;
        QStringList fileErrors;
        QJsonArray exported = QJsonDocument::fromJson(bytesOf(work(QStringLiteral("выгрузка.json")))).array();
        QStringList exportedFiles;
        for (const QJsonValue& assessment : std::as_const(exported))
            exportedFiles << assessment.toObject()["file"].toString();
        for (int i = 0; i < paths.size(); ++i) {
            const QString prefix = native(paths[i]) + QStringLiteral(": ");
            const auto linesOf = [&](const QStringList& lines) {
                return std::count_if(lines.begin(), lines.end(),
                                     [&](const QString& l) { return l.startsWith(prefix); });
            };
            const bool ok = verb == QLatin1String("export") ? exportedFiles.contains(native(paths[i]))
                                                            : linesOf(outLines) == 1;
            const qsizetype failures = linesOf(errLines);
            QVERIFY2((ok || failures == 1) && failures <= 1,
                     qPrintable(QStringLiteral("%1, %2: %3 failure lines; the last of standard error: %4")
                                    .arg(verb, damages[i].name)
                                    .arg(failures)
                                    .arg(QString::fromUtf8(result.err.right(300)))));
            if (damages[i].outcome == BadAssessmentFiles::Outcome::Refused)
                QVERIFY2(!ok, qPrintable(verb + QStringLiteral(" passed ") + damages[i].name));
            passed << ok;
            const auto line = std::find_if(errLines.begin(), errLines.end(),
                                           [&](const QString& l) { return l.startsWith(prefix); });
            fileErrors << (line == errLines.end() ? QString() : *line);
        }
        // Every failure or warning line is a Russian sentence, and there is nothing else on the
        // stream.
        QCOMPARE(errLines.size(), fileErrors.size() - fileErrors.count(QString()));
        static const QRegularExpression cyrillic(QStringLiteral("[а-яА-Я]"));
        for (const QString& line : errLines)
            QVERIFY2(line.contains(cyrillic), qPrintable(line));
        verdicts.insert(verb, passed);
        errors.insert(verb, fileErrors);
    }
    const QString check = QStringLiteral("check");
    for (int i = 0; i < paths.size(); ++i) {
        for (const QString& verb : {QStringLiteral("report"), QStringLiteral("export")}) {
            const QString warning = verdicts[verb][i] ? errors[verb][i] : QString();
            if (warning.isEmpty()) {
                QVERIFY2(
                    verdicts[check][i] == verdicts[verb][i],
                    qPrintable(QStringLiteral("%1 and check disagree about %2").arg(verb, damages[i].name)));
                continue;
            }
            // Read with a warning: check names the same finding, its first sentence.
            QVERIFY2(!verdicts[check][i], qPrintable(damages[i].name));
            const QString finding = warning.section(QStringLiteral(". "), 0, 0);
            QVERIFY2(finding.contains(QStringLiteral("строк")), qPrintable(warning));
            QVERIFY2(errors[check][i].startsWith(finding), qPrintable(errors[check][i] + '\n' + warning));
        }
    }

    QMap<QString, QByteArray> after = snapshot(m_work->path());
    for (auto it = after.begin(); it != after.end();) {
        const bool output =
            it.key().startsWith(QStringLiteral("отчеты")) || it.key() == QStringLiteral("выгрузка.json");
        it = output ? after.erase(it) : std::next(it);
    }
    const QStringList changed = changes(before, after);
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

// Our files never use WAL, and even a reader of a file in WAL mode makes SQLite write beside
// it: every verb refuses such a file with the reason and leaves its folder as it was.
void TestCliProgram::walFileIsRefused()
{
    const QVector<BadAssessmentFiles::Damage> damages = BadAssessmentFiles::all();
    const auto damage = std::find_if(damages.begin(), damages.end(), [](const auto& d) {
        return d.name == QLatin1String("WAL with a commit not yet copied into the file");
    });
    QVERIFY(damage != damages.end());
    damage->apply(copyTemplate(QStringLiteral("журнал.tlv")));
    QVERIFY(QFileInfo::exists(work(QStringLiteral("журнал.tlv-wal"))));
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    for (const QString& verb : {QStringLiteral("check"), QStringLiteral("export")}) {
        const Run refused = run({verb, QStringLiteral("журнал.tlv")});
        QCOMPARE(refused.status, 1);
        const QString err = QString::fromUtf8(refused.err);
        QVERIFY2(err.startsWith(QStringLiteral("журнал.tlv: ")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("журнал.tlv")), qPrintable(err));
    }

    const QStringList changed = changes(before, snapshot(m_work->path()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

// Two indexes whose b-trees were swapped: every page is sound, so the quick check made when a
// file is opened passes, but the indexes no longer match their tables.
void TestCliProgram::fileWithADamagedIndexIsRefused()
{
    const QString path =
        write(QStringLiteral("индекс.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    TestDb::execAll(path, {QStringLiteral("CREATE TABLE Extra1 (a INTEGER)"),
                           QStringLiteral("CREATE INDEX i1 ON Extra1 (a)"),
                           QStringLiteral("CREATE TABLE Extra2 (a INTEGER)"),
                           QStringLiteral("CREATE INDEX i2 ON Extra2 (a)"),
                           QStringLiteral("INSERT INTO Extra1 VALUES (1), (2), (3)"),
                           QStringLiteral("INSERT INTO Extra2 VALUES (7), (8), (9)")});
    const QString rootOf = QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?");
    const int root1 = TestDb::value(path, rootOf, {QStringLiteral("i1")}).toInt();
    const int root2 = TestDb::value(path, rootOf, {QStringLiteral("i2")}).toInt();
    const QString setRoot = QStringLiteral("UPDATE sqlite_master SET rootpage = ? WHERE name = ?");
    TestDb::execAll(path, {QStringLiteral("PRAGMA writable_schema = ON"), setRoot, setRoot},
                    {{}, {root2, QStringLiteral("i1")}, {root1, QStringLiteral("i2")}});
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    // Our files carry no index, so one whose index disagrees with its table is refused when it is
    // opened, by every verb, before the full integrity check could read it.
    for (const QString& verb : {QStringLiteral("check"), QStringLiteral("export")}) {
        const Run result = run({verb, QStringLiteral("индекс.tlv")});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QByteArray());
        QCOMPARE(result.errLines().size(), 1);
        QVERIFY2(result.errLines()[0].startsWith(
                     QStringLiteral("индекс.tlv: В файле «индекс.tlv» есть индекс «i")),
                 qPrintable(result.errLines()[0]));
    }

    const QStringList changed = changes(before, snapshot(m_work->path()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

// ---- the program's own folder ----------------------------------------------------------------

void TestCliProgram::verbsNeedTheQuestionnaireBesideTheProgram()
{
    write(QStringLiteral("Иванов.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    QTemporaryDir alone;
    const QString program = alone.filePath(QStringLiteral("talvenor"));
    QVERIFY(QFile::copy(m_program, program));

    for (const QString& verb :
         {QStringLiteral("check"), QStringLiteral("report"), QStringLiteral("export")}) {
        const Run result = runProgram(program, {verb, QStringLiteral("Иванов.tlv")}, {});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QByteArray());
        const QStringList errors = result.errLines();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Иванов.tlv: ")) &&
                     errors[0].contains(QStringLiteral("Talvenor.db")),
                 qPrintable(errors[0]));
    }
    QVERIFY(!QFileInfo::exists(alone.filePath(QStringLiteral("Talvenor.db"))));
    QVERIFY(!QFileInfo::exists(work(QStringLiteral("Иванов.png"))));
}

// A platform plugin that does not exist would end any program that makes a GUI application.
// The documents need Qt's font database, which the program takes from the offscreen platform it
// brings, whatever the environment names.
void TestCliProgram::verbsRunWithoutAnyPlatformPlugin()
{
    write(QStringLiteral("Иванов.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    write(QStringLiteral("Иванов 2.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 2},
          QStringLiteral("12.01.2024"));
    QProcessEnvironment noPlugin;
    noPlugin.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    const QString file = QStringLiteral("Иванов.tlv");
    const QList<QStringList> runs = {
        {QStringLiteral("check"), file},
        {QStringLiteral("report"), file},
        {QStringLiteral("report"), file, QStringLiteral("--format"), QStringLiteral("pdf")},
        {QStringLiteral("export"), file},
        {QStringLiteral("compare"), file, QStringLiteral("Иванов 2.tlv")},
    };
    for (const QStringList& arguments : runs) {
        const Run result = run(arguments, noPlugin);
        QVERIFY2(result.err.isEmpty(), qPrintable(arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                                                  QString::fromUtf8(result.err)));
        QCOMPARE(result.status, 0);
    }
}

// A window saving ratings while the command line reads the file: its journal is a live one,
// not what a crash left, and no run may call it an interrupted write. The writer is a process
// of its own, as the window is.
void TestCliProgram::verbsBesideALiveWriter_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("writer"); // "hold": a write transaction open; "write": ratings written
    for (const QString& writer : {QStringLiteral("hold"), QStringLiteral("write")}) {
        QTest::newRow(qPrintable(QStringLiteral("check, %1").arg(writer)))
            << QStringList{QStringLiteral("check"), QStringLiteral("Иванов.tlv")} << writer;
        QTest::newRow(qPrintable(QStringLiteral("export, %1").arg(writer)))
            << QStringList{QStringLiteral("export"), QStringLiteral("Иванов.tlv")} << writer;
        QTest::newRow(qPrintable(QStringLiteral("report, %1").arg(writer)))
            << QStringList{QStringLiteral("report"), QStringLiteral("Иванов.tlv"), QStringLiteral("--output"),
                           QStringLiteral("отчеты")}
            << writer;
    }
}

void TestCliProgram::verbsBesideALiveWriter()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, writer);
    const QString file =
        write(QStringLiteral("Иванов.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    QProcess other;
    other.start(QStringLiteral(RATING_WRITER),
                {file, writer, writer == QLatin1String("write") ? QStringLiteral("600000") : QString()});
    QVERIFY(other.waitForStarted());
    if (writer == QLatin1String("hold")) {
        QVERIFY(other.waitForReadyRead(20000));
        QCOMPARE(other.readLine().trimmed(), QByteArray("held"));
        // A journal that, without the writer's lock, would be one to play back.
        const QByteArray journal = bytesOf(file + QStringLiteral("-journal"));
        QVERIFY(!journal.isEmpty() && journal.at(0) != 0);
    }

    // Every run reads the file as last saved; a run that meets a save in progress waits for it.
    const int runs = writer == QLatin1String("hold") ? 1 : 8;
    for (int i = 0; i < runs; ++i) {
        const Run result = run(arguments);
        const QString err = QString::fromUtf8(result.err);
        QVERIFY2(!err.contains(QStringLiteral("не была завершена")), qPrintable(err));
        QVERIFY2(result.status == 0 || err.contains(QStringLiteral("сейчас записывается")),
                 qPrintable(QStringLiteral("run %1, status %2: %3").arg(i).arg(result.status).arg(err)));
    }
    other.closeWriteChannel();
    if (writer == QLatin1String("write"))
        other.kill();
    QVERIFY(other.waitForFinished(20000));
}

// The questionnaire beside the program changed after it was shipped: every verb refuses it with
// the reason and writes nothing.
void TestCliProgram::changedQuestionnaireIsRefused_data()
{
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("reason");
    QTest::newRow("Skills a view") << QStringList{QStringLiteral("ALTER TABLE Skills RENAME TO S"),
                                                  QStringLiteral(
                                                      "CREATE VIEW Skills AS SELECT rowid AS rowid, * "
                                                      "FROM S")}
                                   << "Skills — не таблица, а представление (view)";
    QTest::newRow("two skills moved to field 99")
        << QStringList{QStringLiteral("UPDATE Skills SET FieldNum = 99 WHERE rowid IN (3, 4)")}
        << "у навыка с номером 3 поле отчета 99";
    QTest::newRow("a skill deleted") << QStringList{QStringLiteral("DELETE FROM Skills WHERE rowid = 7")}
                                     << "навыков без строки оценки — 0, строк оценки без навыка — 1";
    QTest::newRow("no questions") << QStringList{QStringLiteral("DELETE FROM Questions")}
                                  << "нет ни одного вопроса";
}

void TestCliProgram::changedQuestionnaireIsRefused()
{
    QFETCH(QStringList, change);
    QFETCH(QString, reason);
    write(QStringLiteral("Иванов.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    QTemporaryDir changed;
    const QString program = changed.filePath(QStringLiteral("talvenor"));
    QVERIFY(QFile::copy(m_program, program));
    copyShippedDataFiles(changed.path());
    TestDb::execAll(changed.filePath(QStringLiteral("Talvenor.db")), change);

    const QMap<QString, QByteArray> before = snapshot(m_work->path());
    for (const QStringList& arguments : {QStringList{QStringLiteral("check"), QStringLiteral("Иванов.tlv")},
                                         QStringList{QStringLiteral("report"), QStringLiteral("Иванов.tlv")},
                                         QStringList{QStringLiteral("export"), QStringLiteral("Иванов.tlv"),
                                                     QStringLiteral("--output"), QStringLiteral("в.json")}}) {
        const Run result = runProgram(program, arguments, {});
        QCOMPARE(result.status, 1);
        QCOMPARE(result.out, QByteArray());
        const QStringList errors = result.errLines();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].startsWith(QStringLiteral("Иванов.tlv: ")) && errors[0].contains(reason) &&
                     errors[0].contains(QStringLiteral("Переустановите программу")),
                 qPrintable(errors[0]));
    }
    const QStringList written = changes(before, snapshot(m_work->path()));
    QVERIFY2(written.isEmpty(), qPrintable(written.join(QLatin1Char('\n'))));
}

void TestCliProgram::helpOfAVerb()
{
    const Run result = run({QStringLiteral("report"), QStringLiteral("--help")});
    QCOMPARE(result.status, 0);
    QCOMPARE(result.err, QByteArray());
    const QString out = QString::fromUtf8(result.out);
    QVERIFY2(out.startsWith(QStringLiteral("Использование:\n  talvenor report ФАЙЛ...")), qPrintable(out));
    QVERIFY2(!out.contains(QStringLiteral("talvenor export")), qPrintable(out));
}

// `talvenor` over ssh or on a console: no window can be shown, and the user is told why and what
// works instead, in Russian, with the status of a failure and not Qt's abort. A display that is
// named but cannot be reached, and a platform that does not exist, are told the same way. The
// file given is not touched.
void TestCliProgram::windowWithoutDisplayExplains_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("reason");

    QTest::newRow("no display, no arguments") << QStringList() << QString() << QString()
                                              << "Дисплей не найден: переменные DISPLAY и WAYLAND_DISPLAY";
    QTest::newRow("no display, a file to open")
        << QStringList{"Иванов.tlv"} << QString() << QString() << "Дисплей не найден";
    QTest::newRow("a display nobody serves") << QStringList{"Иванов.tlv"} << "DISPLAY"
                                             << ":9753"
                                             << "Подключиться к нему не удалось (DISPLAY=«:9753»).";
    QTest::newRow("a platform that does not exist")
        << QStringList() << "QT_QPA_PLATFORM"
        << "no-such-platform"
        << "Подключиться к нему не удалось (QT_QPA_PLATFORM=«no-such-platform»).";
}

void TestCliProgram::windowWithoutDisplayExplains()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, reason);
    write(QStringLiteral("Иванов.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    QProcessEnvironment environment;
    if (!variable.isEmpty())
        environment.insert(variable, value);
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    const Run result = run(arguments, environment);
    const QString err = QString::fromUtf8(result.err);
    QVERIFY2(result.status == 1, qPrintable(QStringLiteral("status %1: %2").arg(result.status).arg(err)));
    QCOMPARE(result.out, QByteArray());
    // Qt may note what failed before it; the explanation is the last three lines.
    const QStringList lines = result.errLines().mid(qMax(0, result.errLines().size() - 3));
    QCOMPARE(lines.size(), 3);
    QVERIFY2(
        lines[0].startsWith(QStringLiteral("talvenor: окну программы нужен графический сеанс. ") + reason),
        qPrintable(err));
    QVERIFY2(
        lines[1].contains(QStringLiteral("работают команды check, report, export, compare, list, history")),
        qPrintable(err));
    QCOMPARE(lines[2], QStringLiteral("Подробнее: talvenor --help"));
    QVERIFY2(!err.contains(QStringLiteral("Reinstalling")), qPrintable(err));
    const QStringList changed = changes(before, snapshot(m_work->path()));
    QVERIFY2(changed.isEmpty(), qPrintable(changed.join(QLatin1Char('\n'))));
}

// A file of the first questionnaire, made from its real published source: every verb reads each
// rating with its own skill's text and key, and compares it with a today's file by key.
void TestCliProgram::revisionOneFileIsReadOnItsOwnSkills()
{
    const ParsedQuestionnaire one =
        readQuestionnaireFile(QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/questionnaire-1.txt"));
    QVERIFY(one.problems.isEmpty());
    QList<SourceSkill> skills;
    for (const SourceQuestion& q : one.questionnaire.questions)
        skills += q.skills;
    const QString path = work(QStringLiteral("первая.tlv"));
    QString error;
    QVERIFY2(writeAssessmentTemplate(one.questionnaire, path, &error), qPrintable(error));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QMap<int, int> ratings = {{3, 2}, {77, 1}, {150, 1}, {200, 2}, {282, 2}};
    {
        TestDb::Connection db(path);
        for (auto it = ratings.cbegin(); it != ratings.cend(); ++it)
            db.exec(QStringLiteral("UPDATE User SET Value = ? WHERE rowid = ?"), {it.value(), it.key()});
        db.exec(QStringLiteral("INSERT INTO Profile VALUES ('Смирнова', 'Ольга', 'Ивановна', '10.09.2022', "
                               "'Иванов', 'Петя', '05.03.2017')"));
    }
    write(QStringLiteral("вторая.tlv"), {QStringLiteral("Иванов"), QStringLiteral("Петя"), 1});
    const QMap<QString, QByteArray> before = snapshot(m_work->path());

    const Run check =
        run({QStringLiteral("check"), QStringLiteral("первая.tlv"), QStringLiteral("вторая.tlv")});
    QCOMPARE(check.status, 0);
    QCOMPARE(check.outLines(),
             QStringList({QStringLiteral("первая.tlv: в порядке, вопросник 1, старше вопросника программы "
                                         "(вопросник 4)"),
                          QStringLiteral("вторая.tlv: в порядке, вопросник 4")}));

    const Run exported = run({QStringLiteral("export"), QStringLiteral("первая.tlv")});
    QCOMPARE(exported.status, 0);
    const QJsonObject assessment = QJsonDocument::fromJson(exported.out).array().at(0).toObject();
    QCOMPARE(assessment["revision"].toInt(), 1);
    int rated = 0;
    for (const QJsonValue& field : assessment["fields"].toArray()) {
        for (const QJsonValue& value : field.toObject()["skills"].toArray()) {
            const QJsonObject skill = value.toObject();
            const SourceSkill& own = skills.at(skill["rowid"].toInt() - 1);
            QCOMPARE(skill["text"].toString(), own.text);
            QCOMPARE(skill["key"].toString(), own.key);
            QCOMPARE(field.toObject()["num"].toInt(), own.fieldNum);
            QCOMPARE(skill["rating"].toInt(), ratings.value(skill["rowid"].toInt()));
            rated += skill["rating"].toInt() != 0;
        }
    }
    QCOMPARE(rated, ratings.size());

    const Run report =
        run({QStringLiteral("report"), QStringLiteral("первая.tlv"), QStringLiteral("--format"),
             QStringLiteral("pdf"), QStringLiteral("--output"), QStringLiteral("out")});
    QCOMPARE(report.status, 0);
    const QString document = poppler::text(bytesOf(work(QStringLiteral("out/первая.pdf")))).simplified();
    for (auto it = ratings.cbegin(); it != ratings.cend(); ++it) {
        const QString text = skills.at(it.key() - 1).text;
        QVERIFY2(document.contains(text.left(25)), qPrintable(text));
    }

    const Run compared =
        run({QStringLiteral("compare"), QStringLiteral("первая.tlv"), QStringLiteral("вторая.tlv"),
             QStringLiteral("--output"), QStringLiteral("сравнение.pdf")});
    QVERIFY2(compared.status == 0, compared.err.constData());
    const QString comparison = poppler::text(bytesOf(work(QStringLiteral("сравнение.pdf")))).simplified();
    QVERIFY(comparison.contains(QStringLiteral("Навыки только вопросника")));

    // Neither assessment changed.
    const QMap<QString, QByteArray> after = snapshot(m_work->path());
    for (const QString& name : {QStringLiteral("первая.tlv"), QStringLiteral("вторая.tlv")})
        QCOMPARE(after.value(name), before.value(name));
}

QTEST_GUILESS_MAIN(TestCliProgram)
#include "tst_cliprogram.moc"
