// Prints how long the report command's image work takes in our pipeline and in a plain Qt
// pipeline, on the embedded artwork, with the peak memory of each and the size of the files.
//
// Usage: talvenor_bench [--runs N]    (TALVENOR_BENCH_QUICK=1: one run of one case)
#include "benchmode.h"
#include "childrun.h"
#include "reportpipelines.h"
#include "reportstates.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct Figures
{
    std::vector<double> milliseconds;
    long peakKiB = 0;
    qint64 fileBytes = 0;
    int failures = 0;

    double median() const
    {
        if (milliseconds.empty())
            return 0;
        std::vector<double> sorted = milliseconds;
        std::sort(sorted.begin(), sorted.end());
        const std::size_t middle = sorted.size() / 2;
        return sorted.size() % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
    }
};

void addRun(Figures& figures, const ChildRunResult& run, const QString& path)
{
    if (!run.ok) {
        ++figures.failures;
        return;
    }
    figures.milliseconds.push_back(run.milliseconds);
    figures.peakKiB = std::max(figures.peakKiB, run.peakKiB);
    figures.fileBytes = QFileInfo(path).size();
}

// "8-bit RGBA, 600 dpi" as the saved file's header says.
QString describePng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return "missing";
    const QByteArray head = file.read(64 * 1024);
    if (head.size() < 33 || head.mid(12, 4) != "IHDR")
        return "not a PNG";
    const int depth = head.at(24);
    const int colourType = head.at(25);
    const char* const types[] = {"grey", "?", "RGB", "palette", "grey+alpha", "?", "RGBA"};
    QString text = QString("%1-bit %2").arg(depth).arg(colourType <= 6 ? types[colourType] : "?");
    const int phys = head.indexOf("pHYs");
    if (phys > 0 && head.size() >= phys + 13) {
        const quint32 perMetre = qFromBigEndian<quint32>(head.constData() + phys + 4);
        text += QString(", %1 dpi").arg(qRound(perMetre * 0.0254));
    }
    return text;
}

double mebibytes(long kib)
{
    return kib / 1024.0;
}

// The number of failed runs.
int benchReportImage(int runs, const QString& folder)
{
    std::printf("Report image: decode REPORT, PAL1, PAL2, compose the cells, save a 7016 x 4961 "
                "PNG\n");
    std::printf("%d runs of each pipeline per case, alternating, each in a child process of its "
                "own; median wall time%s\n\n",
                runs, benchmode::label());
    std::printf("%-13s %9s %10s %7s %11s %11s %10s %10s\n", "case", "ours ms", "plain ms", "ratio",
                "ours MiB", "plain MiB", "ours KiB", "plain KiB");
    const char* const cases[][2] = {
        {"all", "all painted"}, {"half", "half painted"}, {"none", "none painted"}};
    // The quick mode runs both pipelines on the first case only: the others take the same paths.
    const int caseCount = benchmode::quick() ? 1 : 3;
    QString ourFormat;
    int failures = 0;
    for (int c = 0; c < caseCount; ++c) {
        const auto& [states, label] = cases[c];
        const ReportFieldTable fields = withStates(arrangeInFieldOrder(levelOrderCells()), states);
        const QString ourPath = folder + "/ours-" + states + ".png";
        const QString plainPath = folder + "/plain-" + states + ".png";
        Figures ours;
        Figures plain;
        for (int run = 0; run < runs; ++run) {
            addRun(ours, runInChild([&] { return runOurPipeline(fields, ourPath); }), ourPath);
            addRun(plain, runInChild([&] { return runPlainQtPipeline(fields, plainPath); }), plainPath);
        }
        const double ratio = plain.median() > 0 ? ours.median() / plain.median() : 0;
        std::printf("%-13s %9.0f %10.0f %7.2f %11.1f %11.1f %10lld %10lld\n", label, ours.median(),
                    plain.median(), ratio, mebibytes(ours.peakKiB), mebibytes(plain.peakKiB),
                    ours.fileBytes / 1024, plain.fileBytes / 1024);
        if (ours.failures || plain.failures)
            std::printf("  failed runs: ours %d, plain %d\n", ours.failures, plain.failures);
        failures += ours.failures + plain.failures;
        ourFormat = describePng(ourPath);
    }
    std::printf("\nOur saved file: %s. Goal: ratio 0.25 or less, our peak memory no higher than "
                "plain Qt's (stretch: under 120 MiB).\n",
                qPrintable(ourFormat));
    return failures;
}

// The rating view: building and tearing down the view for a question with 50 skills over 10
// fields, offscreen. Its figure belongs here, measured the same way (a child run that creates
// the offscreen application, builds and frees the view, and returns the time).
} // namespace

int main(int argc, char** argv)
{
    // No Qt application and no threads in this process: every measured run forks from it.
    const int runs = benchmode::runs(argc, argv, 5, 1);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    return benchReportImage(runs, folder.path()) > 0 ? 1 : 0;
}
