// The caseload figures: `talvenor list` over a folder of 1,000 generated assessment files (the
// real program from build/bin, with all cores and with one), and the history of one child's 10
// assessments, in the program's own process (the files read as records, then the document made
// as a PDF in memory, as the window makes it) and as `talvenor history`. Targets: a list of 1,000
// files under 2 s, a history of 10 under 300 ms. Figures only; nothing is asserted.
//
// Usage: talvenor_bench_caseload [--runs N]    (TALVENOR_BENCH_QUICK=1: one run, 50 files listed, 3 in the
// history)
#include "benchmode.h"
#include "historydocument.h"
#include "historyreader.h"
#include "testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

int ListedFiles = 1000;
int HistoryFiles = 10;

const QString Program = QStringLiteral(TALVENOR_BIN_DIR "/talvenor");
const QString ContentPath = QStringLiteral(TALVENOR_BIN_DIR "/Talvenor.db");

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// One assessment from the shipped template: a profile and every skill rated at random. The
// first file is made once; the others are its copies with their own child and date.
QString makeAssessment(const QString& path, const QString& surname, const QDate& date)
{
    static QByteArray rated;
    if (rated.isEmpty()) {
        QTemporaryDir scratch;
        const QString first = scratch.filePath(QStringLiteral("first.tlv"));
        if (!QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), first))
            throw std::runtime_error("cannot copy the template; build the talvenor_data target");
        QFile::setPermissions(first, QFile::ReadOwner | QFile::WriteOwner);
        TestDb::exec(first, QStringLiteral("UPDATE User SET Value = abs(random()) % 3"));
        QFile in(first);
        if (!in.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read the first assessment");
        rated = in.readAll();
    }
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(rated) != rated.size())
        throw std::runtime_error("cannot write an assessment");
    out.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    TestDb::execAll(
        path,
        {QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, "
                        "AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
         QStringLiteral("UPDATE User SET Value = abs(random()) % 3 WHERE rowid % 5 = 0")},
        {{QStringLiteral("Смирнова"), QStringLiteral("Ольга"), QStringLiteral("Ивановна"),
          date.toString(QStringLiteral("dd.MM.yyyy")), surname, QStringLiteral("Петя"),
          QStringLiteral("05.03.2017")},
         {}});
    return path;
}

// Wall time of one run of the program, its output thrown away; negative when it failed.
double timeProgram(const QStringList& arguments, int expectedStatus = 0)
{
    QProcess process;
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(Program, arguments);
    if (!process.waitForFinished(600000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != expectedStatus)
        return -1;
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int runs = benchmode::runs(argc, argv, 3, 1);
    if (benchmode::quick()) {
        ListedFiles = 50;
        HistoryFiles = 3;
    }
    QTemporaryDir folder;
    const QString listed = folder.filePath(QStringLiteral("оценки"));
    const QString child = folder.filePath(QStringLiteral("Петя"));
    QDir().mkpath(listed);
    QDir().mkpath(child);
    QStringList history;
    try {
        for (int i = 0; i < ListedFiles; ++i)
            makeAssessment(
                QDir(listed).filePath(QStringLiteral("Оценка %1.tlv").arg(i + 1, 4, 10, QLatin1Char('0'))),
                QStringLiteral("Иванов %1").arg(i % 300), QDate(2020, 1, 1).addDays(i));
        for (int i = 0; i < HistoryFiles; ++i)
            history << makeAssessment(QDir(child).filePath(QStringLiteral("Петя %1.tlv").arg(i + 1)),
                                      QStringLiteral("Сидоров"), QDate(2019, 9, 1).addMonths(4 * i));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    std::printf("\nCaseload: talvenor list over %d generated assessment files (target: under 2 s), and the "
                "history of %d assessments of one child (target: under 300 ms)\n",
                ListedFiles, HistoryFiles);
    std::printf("%d runs of each case; median wall time; %d cores seen%s\n\n", runs,
                QThread::idealThreadCount(), benchmode::label());

    std::vector<double> listAll, listOne, listJson, historyInProcess, historyRead, historyProgram;
    int failures = 0;
    for (int run = 0; run < runs; ++run) {
        for (auto [arguments, times] :
             {std::pair{QStringList{QStringLiteral("list"), listed}, &listAll},
              std::pair{
                  QStringList{QStringLiteral("list"), listed, QStringLiteral("--jobs"), QStringLiteral("1")},
                  &listOne},
              std::pair{QStringList{QStringLiteral("list"), listed, QStringLiteral("--format"),
                                    QStringLiteral("json")},
                        &listJson}}) {
            const double seconds = timeProgram(arguments);
            seconds < 0 ? void(++failures) : times->push_back(seconds);
        }

        // As the window makes it: each file read as a record, then the document.
        QElapsedTimer timer;
        timer.start();
        const QList<AssessmentRecord> records =
            readAssessmentRecords(ContentPath, history, QStringLiteral("dd.MM.yyyy"),
                                  [&failures](const QString&, const QString&) { ++failures; });
        const double read = timer.nsecsElapsed() / 1e9;
        const QByteArray pdf = historyDocumentPdf(records);
        const double made = timer.nsecsElapsed() / 1e9;
        if (pdf.isEmpty())
            ++failures;
        // The first document of the process also loads the fonts: counted apart.
        if (run > 0 || runs == 1) {
            historyRead.push_back(read);
            historyInProcess.push_back(made);
        }

        const double seconds = timeProgram(
            QStringList{QStringLiteral("history")} + history +
            QStringList{QStringLiteral("--output"), folder.filePath(QStringLiteral("история.pdf"))});
        seconds < 0 ? void(++failures) : historyProgram.push_back(seconds);
    }

    std::printf("%-46s %10s\n", "case", "seconds");
    const QByteArray historyLabel = QStringLiteral("history of %1").arg(HistoryFiles).toUtf8();
    const QByteArray files = QStringLiteral("list, %1 files").arg(ListedFiles).toUtf8();
    std::printf("%-46s %10.3f\n", (files + ", all cores").constData(), median(listAll));
    std::printf("%-46s %10.3f\n", (files + ", --jobs 1").constData(), median(listOne));
    std::printf("%-46s %10.3f\n", (files + ", --format json").constData(), median(listJson));
    std::printf("%-46s %10.3f\n", (historyLabel + ", read as records (in process)").constData(),
                median(historyRead));
    std::printf("%-46s %10.3f\n", (historyLabel + ", read and PDF made (in process)").constData(),
                median(historyInProcess));
    std::printf("%-46s %10.3f\n", ("talvenor " + historyLabel + " (whole program)").constData(),
                median(historyProgram));
    if (failures) {
        std::printf("\n%d runs failed\n", failures);
        return 1;
    }
    return 0;
}
