// The command line's batch figure: 100 generated assessment files reported by the real program
// with --jobs 1 and with --jobs 2, files per second, the speedup, and each run's peak memory
// beside that of a report of one file. Figures only; nothing is asserted.
//
// The program runs from build/bin, where its data files are; every file it writes goes to a
// temporary folder. TALVENOR_BENCH_QUICK=1: one run over 2 files; TALVENOR_BENCH_RUNS=N: N runs.
#include "benchmode.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

int FileCount = 100;

// One run of the program: its wall time, the processor time it used and its own peak
// resident memory.
struct ProgramRun
{
    bool ok = false;
    double seconds = 0;
    double cpuSeconds = 0;
    long peakKiB = 0;
};

ProgramRun runProgram(const QString& program, const QStringList& arguments)
{
    std::vector<QByteArray> encoded{QFile::encodeName(program)};
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    for (QByteArray& argument : encoded)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    // Its lines go nowhere: only the time and the memory count here.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProgramRun run;
    QElapsedTimer timer;
    timer.start();
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return run;
    int status = 0;
    struct rusage usage
    {
    };
    if (wait4(child, &status, 0, &usage) != child)
        return run;
    run.seconds = timer.nsecsElapsed() / 1e9;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    run.peakKiB = usage.ru_maxrss;
    run.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                     (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return run;
}

// FileCount assessments made from the shipped template: a profile, every skill rated at
// random, a few comments.
QStringList generateAssessments(const QString& folder)
{
    QStringList files;
    const QString templatePath = QStringLiteral(TALVENOR_BIN_DIR "/Template.dat");
    for (int i = 0; i < FileCount; ++i) {
        const QString path =
            QDir(folder).filePath(QStringLiteral("Оценка %1.tlv").arg(i + 1, 3, 10, QLatin1Char('0')));
        if (!QFile::copy(templatePath, path))
            throw std::runtime_error("cannot copy the template; build the talvenor_data target");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        TestDb::execAll(path,
                        {QStringLiteral("BEGIN"),
                         QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, "
                                        "AsSurname, AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         QStringLiteral("UPDATE User SET Value = abs(random()) % 3"),
                         QStringLiteral("UPDATE Fields SET FieldComment = 'Комментарий к полю ' || FieldNum "
                                        "WHERE FieldNum % 7 = 0"),
                         QStringLiteral("COMMIT")},
                        {{},
                         {QStringLiteral("Смирнова"), QStringLiteral("Ольга"), QStringLiteral("Ивановна"),
                          QStringLiteral("10.09.2023"), QStringLiteral("Иванов %1").arg(i + 1),
                          QStringLiteral("Петя"), QStringLiteral("05.03.2017")},
                         {},
                         {},
                         {}});
        files << path;
    }
    return files;
}

struct Figures
{
    std::vector<double> seconds;
    std::vector<double> cpuSeconds;
    long peakKiB = 0;
    int failures = 0;

    void add(const ProgramRun& run)
    {
        if (!run.ok) {
            ++failures;
            return;
        }
        seconds.push_back(run.seconds);
        cpuSeconds.push_back(run.cpuSeconds);
        peakKiB = std::max(peakKiB, run.peakKiB);
    }
    double median() const { return medianOf(seconds); }
    double medianCpu() const { return medianOf(cpuSeconds); }

    static double medianOf(std::vector<double> values)
    {
        if (values.empty())
            return 0;
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    }
};

double mebibytes(long kib)
{
    return kib / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = qEnvironmentVariableIntValue("TALVENOR_BENCH_RUNS") > 0
                         ? qEnvironmentVariableIntValue("TALVENOR_BENCH_RUNS")
                         : (benchmode::quick() ? 1 : 3);
    if (benchmode::quick())
        FileCount = 2;
    const QString program = QStringLiteral(TALVENOR_BIN_DIR "/talvenor");
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString inputs = folder.filePath(QStringLiteral("оценки"));
    QDir().mkpath(inputs);
    QStringList files;
    try {
        files = generateAssessments(inputs);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }

    std::printf("\nBatch report: talvenor report over %d generated assessment files, a 600-dpi PNG "
                "each\n",
                FileCount);
    std::printf("%d runs of each case, alternating; median wall time; peak memory of the program "
                "(the highest of its runs); %d cores seen%s\n\n",
                runs, QThread::idealThreadCount(), benchmode::label());

    Figures one;
    Figures jobs1;
    Figures jobs2;
    for (int run = 0; run < runs; ++run) {
        const QString out = folder.filePath(QStringLiteral("отчеты"));
        one.add(
            runProgram(program, {QStringLiteral("report"), files.first(), QStringLiteral("--output"), out}));
        for (auto [jobs, figures] : {std::pair{1, &jobs1}, std::pair{2, &jobs2}}) {
            QStringList arguments = {QStringLiteral("report")};
            arguments << files << QStringLiteral("--output") << out << QStringLiteral("--jobs")
                      << QString::number(jobs);
            figures->add(runProgram(program, arguments));
        }
    }

    // The processor time tells how many cores a case kept busy: with other work on the machine
    // the wall time grows, the processor time hardly.
    std::printf("%-22s %10s %10s %12s %10s\n", "case", "seconds", "CPU s", "files/s", "peak MiB");
    std::printf("%-22s %10.2f %10.2f %12.2f %10.1f\n", "one file", one.median(), one.medianCpu(),
                one.median() > 0 ? 1 / one.median() : 0, mebibytes(one.peakKiB));
    for (auto [jobs, figures] : {std::pair{1, &jobs1}, std::pair{2, &jobs2}}) {
        const QByteArray label = QStringLiteral("%1 files, --jobs %2").arg(FileCount).arg(jobs).toUtf8();
        std::printf("%-22s %10.2f %10.2f %12.2f %10.1f\n", label.constData(), figures->median(),
                    figures->medianCpu(), figures->median() > 0 ? FileCount / figures->median() : 0,
                    mebibytes(figures->peakKiB));
    }
    if (one.failures || jobs1.failures || jobs2.failures)
        std::printf("failed runs: one file %d, --jobs 1 %d, --jobs 2 %d\n", one.failures, jobs1.failures,
                    jobs2.failures);
    // The processor time per file and the memory of two jobs beside one hardly depend on what
    // else the machine is doing.
    std::printf("\nProcessor seconds per file: %.3f with --jobs 1, %.3f with --jobs 2 (goal: at most 0.2). "
                "Peak memory with --jobs 2: %.2f times that with --jobs 1 (goal: at most 1.3).\n",
                jobs1.medianCpu() / FileCount, jobs2.medianCpu() / FileCount,
                jobs1.peakKiB > 0 ? double(jobs2.peakKiB) / jobs1.peakKiB : 0);
    const double speedup = jobs2.median() > 0 ? jobs1.median() / jobs2.median() : 0;
    std::printf("\nSpeedup of --jobs 2 over --jobs 1: %.2f (goal: at least 1.7 on two idle cores); cores "
                "kept busy: %.2f with --jobs 1, %.2f with --jobs 2. Peak memory with --jobs 2: %.1f times "
                "that of one file (goal: near 2).\n",
                speedup, jobs1.median() > 0 ? jobs1.medianCpu() / jobs1.median() : 0,
                jobs2.median() > 0 ? jobs2.medianCpu() / jobs2.median() : 0,
                one.peakKiB > 0 ? double(jobs2.peakKiB) / one.peakKiB : 0);
    return one.failures || jobs1.failures || jobs2.failures ? 1 : 0;
}
