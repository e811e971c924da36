// The window's own times, measured from outside on the real program: talvenor starts on the
// offscreen platform from a copy in a temporary folder (its own questionnaire of two questions
// of 30 skills beside it, its own HOME and XDG folders), and the window probe, preloaded into
// it, notes when each screen is first painted and works the window by object name. Beside the
// start, the same for the smallest Qt Widgets program, as a ratio. Medians over the runs after
// one that is not counted (it fills the caches a first start fills). Figures only; nothing is
// asserted, but a run that does not reach its last screen fails the benchmark.
//
// Usage: talvenor_bench_window [--runs N]    (TALVENOR_BENCH_QUICK=1: one run, two moves)
#include "benchmode.h"
#include "questionnairefixture.h"
#include "testdb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int SkillsPerQuestion = 30;
constexpr int FieldsPerQuestion = 6;

qint64 monotonicNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Questions 1 and 2, one after the other, each with 30 skills over six fields of its own (two
// categories each), both answered yes and every skill rated, as in an assessment under way.
FixtureQuestionnaire twoQuestionsOfThirty()
{
    FixtureQuestionnaire questionnaire;
    questionnaire.question(QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("2"),
                           QStringLiteral("A_"), QStringLiteral("Просьбы"));
    questionnaire.question(QStringLiteral("2"), QStringLiteral("C!"), QStringLiteral("C!"),
                           QStringLiteral("1"), QStringLiteral("Отказ"));
    for (int q = 0; q < 2; ++q) {
        const QString quid = QString::number(q + 1);
        for (int i = 0; i < SkillsPerQuestion; ++i) {
            const int field = 13 + q * FieldsPerQuestion + i % FieldsPerQuestion;
            questionnaire.skill(
                quid, field, i < SkillsPerQuestion / 2 ? 5 : 6,
                QStringLiteral("Навык %1 вопроса %2: тянет руку к предмету и смотрит на взрослого")
                    .arg(i + 1)
                    .arg(quid));
            questionnaire.storedValues.insert(questionnaire.skills.constLast().rowid, i % 3);
        }
    }
    questionnaire.answeredYes = {QStringLiteral("1"), QStringLiteral("2")};
    return questionnaire;
}

// The first skill label of each question, the one the probe waits to see painted.
QString firstSkillLabel(int question)
{
    return QStringLiteral("lblSkill%1").arg(1 + question * SkillsPerQuestion);
}

bool copyExecutable(const QString& from, const QString& to)
{
    return QFile::copy(from, to) &&
           QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                         QFile::ReadGroup | QFile::ExeGroup);
}

// One start of a program under the probe: the marks it noted (a mark noted more than once,
// each time), each as milliseconds since the program was started and as the processor time
// the program had used by then.
struct ProbeRun
{
    bool ok = false;
    QString problem;
    QMap<QString, std::vector<double>> marks;
    QMap<QString, std::vector<double>> processor;
};

// Wall and processor milliseconds of one step, over all runs.
struct Step
{
    std::vector<double> wall;
    std::vector<double> processor;
};

ProbeRun runProbed(const QString& program, const QProcessEnvironment& environment, const QString& folder)
{
    ProbeRun run;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(folder);
    process.setProgram(program);
    const qint64 started = monotonicNanoseconds();
    process.start();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        run.problem = QStringLiteral("did not end within a minute");
    }
    const QList<QByteArray> lines = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() < 3 || words.at(0) != "probe")
            continue;
        if (words.at(1) == "failed") {
            run.problem = QString::fromUtf8(line.mid(13));
            continue;
        }
        if (words.size() < 4)
            continue;
        const QString mark = QString::fromLatin1(words.at(1));
        run.marks[mark].push_back((words.at(2).toLongLong() - started) / 1e6);
        run.processor[mark].push_back(words.at(3).toLongLong() / 1e6);
    }
    if (run.problem.isEmpty() && (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0))
        run.problem = QStringLiteral("ended with status %1").arg(process.exitCode());
    if (!run.problem.isEmpty()) {
        // What it noted, and the end of what it said.
        run.problem += QStringLiteral(" (noted: %1)\n%2")
                           .arg(run.marks.keys().join(QStringLiteral(", ")),
                                QString::fromLocal8Bit(process.readAllStandardError().right(2000)).trimmed());
    }
    run.ok = run.problem.isEmpty();
    return run;
}

// The times from each noted `from` to the `to` noted after it.
void addSteps(const ProbeRun& run, const char* from, const char* to, Step& into)
{
    for (auto [marks, times] :
         {std::pair{&run.marks, &into.wall}, std::pair{&run.processor, &into.processor}}) {
        const std::vector<double> starts = marks->value(QLatin1String(from));
        const std::vector<double> ends = marks->value(QLatin1String(to));
        for (std::size_t i = 0; i < std::min(starts.size(), ends.size()); ++i)
            times->push_back(ends[i] - starts[i]);
    }
}

// From the program's start to the mark.
void addStart(const ProbeRun& run, const char* mark, Step& into)
{
    into.wall.push_back(run.marks.value(QLatin1String(mark)).front());
    into.processor.push_back(run.processor.value(QLatin1String(mark)).front());
}

void printStep(const char* label, const Step& step, const char* goal = "")
{
    // The label's width in characters, whatever its bytes.
    const QString text = QString::fromUtf8(label);
    std::printf("%s%s %9.1f %9.1f %12s\n", label,
                QString(std::max<qsizetype>(1, 52 - text.size()), u' ').toUtf8().constData(),
                median(step.wall), median(step.processor), goal);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int runs = benchmode::runs(argc, argv, 7, 1);
    const int moves = benchmode::quick() ? 2 : 6;
    // A first start fills the font and shader caches of a fresh HOME; in the full mode it is run
    // and not counted.
    const int warmup = benchmode::quick() ? 0 : 1;

    QTemporaryDir root;
    if (!root.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // The program's folder: copies of the program and of the smallest window program, the
    // questionnaire beside them. The build's own files are only read.
    const QDir folder(root.path());
    for (const char* name : {"bin", "home", "config", "data", "cache", "runtime"})
        folder.mkpath(QLatin1String(name));
    QFile::setPermissions(folder.filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString talvenor = folder.filePath(QStringLiteral("bin/talvenor"));
    const QString minimal = folder.filePath(QStringLiteral("bin/minimalwindow"));
    if (!copyExecutable(QStringLiteral(TALVENOR_BIN_DIR "/talvenor"), talvenor) ||
        !copyExecutable(QStringLiteral(TALVENOR_BENCH_MINIMAL_WINDOW), minimal)) {
        std::fprintf(stderr, "cannot copy the programs; build the benchmarks target\n");
        return 1;
    }
    const QString pristine = folder.filePath(QStringLiteral("pristine.tlv"));
    const QString assessment = folder.filePath(QStringLiteral("Оценка.tlv"));
    try {
        const FixtureQuestionnaire questionnaire = twoQuestionsOfThirty();
        questionnaire.writeInto(folder.filePath(QStringLiteral("bin")));
        questionnaire.writeTemplate(pristine);
        TestDb::exec(
            pristine,
            QStringLiteral("INSERT INTO Profile (ResSurname, ResName, ResPatronymic, Research, AsSurname, "
                           "AsName, AsBirthday) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            {QStringLiteral("Смирнова"), QStringLiteral("Ольга"), QStringLiteral("Ивановна"),
             QStringLiteral("10.09.2023"), QStringLiteral("Иванов"), QStringLiteral("Петя"),
             QStringLiteral("05.03.2018")});
    } catch (const std::exception& error) {
        std::fprintf(stderr, "cannot write the questionnaire: %s\n", error.what());
        return 1;
    }

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), folder.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), folder.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(TALVENOR_BENCH_WINDOW_PROBE));
    QProcessEnvironment minimalEnvironment = environment;
    minimalEnvironment.insert(QStringLiteral("TALVENOR_PROBE"), QStringLiteral("minimal"));
    environment.insert(QStringLiteral("TALVENOR_PROBE"), QStringLiteral("window"));
    environment.insert(QStringLiteral("TALVENOR_PROBE_FILE"), assessment);
    environment.insert(QStringLiteral("TALVENOR_PROBE_FIRST"), firstSkillLabel(0));
    environment.insert(QStringLiteral("TALVENOR_PROBE_SECOND"), firstSkillLabel(1));
    environment.insert(QStringLiteral("TALVENOR_PROBE_MOVES"), QString::number(moves));

    std::printf("\nWindow: the real program offscreen, from a copy in a temporary folder; %d runs after %d "
                "not counted, median; %d cores seen%s\n\n",
                runs, warmup, QThread::idealThreadCount(), benchmode::label());
    Step start, minimalStart, open, next, move;
    int failures = 0;
    for (int run = 0; run < warmup + runs; ++run) {
        // Each run opens the same assessment afresh: «Далее» stores the profile.
        QFile::remove(assessment);
        if (!QFile::copy(pristine, assessment)) {
            std::fprintf(stderr, "cannot copy the assessment file\n");
            return 1;
        }
        QFile::setPermissions(assessment, QFile::ReadOwner | QFile::WriteOwner);
        const ProbeRun window = runProbed(talvenor, environment, root.path());
        const ProbeRun smallest = runProbed(minimal, minimalEnvironment, root.path());
        for (const ProbeRun* probed : {&window, &smallest}) {
            if (!probed->ok) {
                ++failures;
                std::fprintf(stderr, "%s run %d failed: %s\n",
                             probed == &window ? "talvenor" : "minimal window", run + 1,
                             qPrintable(probed->problem));
            }
        }
        // A program that ended by itself before its last step counts as failed too.
        const bool complete = window.ok && smallest.ok &&
                              !smallest.marks.value(QStringLiteral("shown")).empty() &&
                              window.marks.value(QStringLiteral("moved")).size() == std::size_t(moves);
        if (window.ok && smallest.ok && !complete) {
            ++failures;
            std::fprintf(stderr, "run %d ended before its last step\n", run + 1);
        }
        if (run < warmup || !complete)
            continue;
        addStart(window, "choice", start);
        addStart(smallest, "shown", minimalStart);
        addSteps(window, "open", "profile", open);
        addSteps(window, "next", "question", next);
        addSteps(window, "move", "moved", move);
    }

    // On a busy machine the wall times grow with the other work; the processor times hardly.
    const auto ratio = [](const std::vector<double>& ours, const std::vector<double>& smallest) {
        return median(smallest) > 0 ? median(ours) / median(smallest) : 0;
    };
    std::printf("%-51s %9s %9s %12s\n", "step", "wall ms", "CPU ms", "goal");
    printStep("start to the file choice screen shown", start);
    printStep("  the smallest Qt Widgets window, start to shown", minimalStart);
    std::printf("%-51s %9.2f %9.2f %12s\n", "  ratio", ratio(start.wall, minimalStart.wall),
                ratio(start.processor, minimalStart.processor), "at most 1.5");
    printStep("a file dropped to the profile screen shown", open, "under 50");
    printStep("«Далее» to question 1 with its rating view", next, "under 50");
    printStep("a move between two questions of 30 skills", move, "under 50");
    std::printf("(%zu moves measured, there and back)\n", move.wall.size());
    if (failures) {
        std::printf("\n%d runs failed\n", failures);
        return 1;
    }
    return 0;
}
