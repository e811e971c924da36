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

// The vector is taken by value, so sorting it here leaves the caller's runs in the order they were
// measured.
double medianOf(std::vector<double> values)
{
    // No successful run gives 0, and the ratios in benchReportImage test for that before they
    // divide.
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    // An even count averages the two middle values: 10, 20, 30, 50 gives middle = 2 and (20 + 30)
    // / 2 = 25.
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// What one pipeline did in one case. The two vectors grow together, one entry for each successful
// run, while the peak is the highest of those runs and the file size that of the latest.
struct Figures
{
    std::vector<double> milliseconds;
    std::vector<double> cpuMilliseconds;
    long peakKiB = 0;
    qint64 fileBytes = 0;
    int failures = 0;

    double median() const { return medianOf(milliseconds); }
    double medianCpu() const { return medianOf(cpuMilliseconds); }
};

// A failed run is only counted, so it cannot pull the medians down. Call this straight after the
// run: the size is read from the file at path, and each run of a pipeline in a case uses the same
// path.
void addRun(Figures& figures, const ChildRunResult& run, const QString& path)
{
    if (!run.ok) {
        ++figures.failures;
        return;
    }
    figures.milliseconds.push_back(run.milliseconds);
    figures.cpuMilliseconds.push_back(run.cpuMilliseconds);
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
    // A PNG starts with an 8-byte signature and a 4-byte chunk length, which puts the name IHDR at
    // offset 12. Its 13 bytes of data and 4 of checksum end at 33.
    if (head.size() < 33 || head.mid(12, 4) != "IHDR")
        return "not a PNG";
    // The IHDR data starts at 16 with width and height, four bytes each, so the depth is at 24 and
    // the colour type at 25.
    const int depth = head.at(24);
    const int colourType = head.at(25);
    // Indexed by PNG's colour type number; 1 and 5 are not defined there.
    const char* const types[] = {"grey", "?", "RGB", "palette", "grey+alpha", "?", "RGBA"};
    QString text = QString("%1-bit %2").arg(depth).arg(colourType <= 6 ? types[colourType] : "?");
    const int phys = head.indexOf("pHYs");
    // Four bytes of chunk name, two 4-byte densities and a unit byte make the 13 bytes needed.
    if (phys > 0 && head.size() >= phys + 13) {
        const quint32 perMetre = qFromBigEndian<quint32>(head.constData() + phys + 4);
        // An inch is 0.0254 m: 23622 pixels per metre gives 599.9988, rounded to 600 dpi.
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
                "own; medians of the wall time and of the processor time (CPU, every thread)%s\n\n",
                runs, benchmode::label());
    std::printf("%-13s %9s %10s %7s %9s %10s %7s %9s %10s %9s %10s\n", "case", "ours ms", "plain ms", "ratio",
                "ours CPU", "plain CPU", "ratio", "ours MiB", "plain MiB", "ours KiB", "plain KiB");
    // The first string selects the states and becomes part of the file names; the second is the
    // printed label.
    const char* const cases[][2] = {
        {"all", "all painted"}, {"half", "half painted"}, {"none", "none painted"}};
    // The quick mode runs both pipelines on the first case only: the others take the same paths.
    const int caseCount = benchmode::quick() ? 1 : 3;
    QString ourFormat;
    int failures = 0;
    for (int c = 0; c < caseCount; ++c) {
        const auto& [states, label] = cases[c];
        // Built once per case, outside the measured calls, so both pipelines draw the same table.
        const ReportFieldTable fields = withStates(arrangeInFieldOrder(levelOrderCells()), states);
        const QString ourPath = folder + "/ours-" + states + ".png";
        const QString plainPath = folder + "/plain-" + states + ".png";
        Figures ours;
        Figures plain;
        for (int run = 0; run < runs; ++run) {
            addRun(ours, runInChild([&] { return runOurPipeline(fields, ourPath); }), ourPath);
            addRun(plain, runInChild([&] { return runPlainQtPipeline(fields, plainPath); }), plainPath);
        }
        // Below 1 means ours is faster: 40 ms against 500 ms gives 0.08. A 0 stands for no plain
        // time to compare with.
        const double ratio = plain.median() > 0 ? ours.median() / plain.median() : 0;
        const double cpuRatio = plain.medianCpu() > 0 ? ours.medianCpu() / plain.medianCpu() : 0;
        std::printf("%-13s %9.0f %10.0f %7.2f %9.0f %10.0f %7.2f %9.1f %10.1f %9lld %10lld\n", label,
                    ours.median(), plain.median(), ratio, ours.medianCpu(), plain.medianCpu(), cpuRatio,
                    mebibytes(ours.peakKiB), mebibytes(plain.peakKiB), ours.fileBytes / 1024,
                    plain.fileBytes / 1024);
        if (ours.failures || plain.failures)
            std::printf("  failed runs: ours %d, plain %d\n", ours.failures, plain.failures);
        failures += ours.failures + plain.failures;
        // Overwritten by each case, so the line after the table describes the file of the last one
        // run.
        ourFormat = describePng(ourPath);
    }
    std::printf("\nOur saved file: %s. Goal: ratio 0.10 or less (wall and processor time), our peak "
                "memory at most 64 MiB.\n",
                qPrintable(ourFormat));
    return failures;
}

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
    // Only failed runs make the exit status 1; a missed goal does not. The temporary folder, with
    // the images in it, is removed when main returns.
    return benchReportImage(runs, folder.path()) > 0 ? 1 : 0;
}
