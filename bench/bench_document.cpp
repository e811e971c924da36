// Prints how long the report documents take to make as PDF files in memory: the report of a
// fully rated assessment (every field mastered, a comment on each) and the comparison of two.
// The first document of a process also loads the fonts and lays out the sheet's texts; it is
// shown apart from the median of the runs after it.
//
// Usage: talvenor_bench_document [--runs N]    (TALVENOR_BENCH_QUICK=1: two runs)
#include "benchmode.h"
#include "comparisondocument.h"
#include "documentfixture.h"
#include "reportdocument.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

struct Timing
{
    double first = 0;
    double median = 0;
    qsizetype bytes = 0;
};

Timing measure(int runs, const std::function<QByteArray()>& make)
{
    Timing timing;
    std::vector<double> times;
    for (int run = 0; run <= runs; ++run) {
        QElapsedTimer timer;
        timer.start();
        timing.bytes = make().size();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (run == 0)
            timing.first = ms;
        else
            times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    const std::size_t middle = times.size() / 2;
    timing.median = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    return timing;
}

void print(const char* label, const Timing& timing)
{
    std::printf("%-34s %9.1f %10.1f %8lld\n", label, timing.first, timing.median,
                static_cast<long long>(timing.bytes / 1024));
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int runs = benchmode::runs(argc, argv, 20, 2);

    AssessmentRecord full = documentfixture::allMastered();
    for (FieldRecord& field : full.fields)
        field.comment = QStringLiteral("Показывает навык дома и на занятиях, с разными "
                                       "взрослыми.\nЗакрепить в группе сверстников.");
    AssessmentRecord earlier = documentfixture::mixed();
    earlier.profile.assessmentDate = QDate(2024, 1, 12);

    std::printf("\nReport documents: A4 landscape PDF made in memory, %d runs after the first; "
                "wall time%s\n\n",
                runs, benchmode::label());
    std::printf("%-34s %9s %10s %8s\n", "document", "first ms", "median ms", "KiB");
    const Timing report = measure(runs, [&] { return reportDocumentPdf(full); });
    print("report, all 80 fields rated", report);
    const Timing comparison = measure(runs, [&] { return comparisonDocumentPdf(earlier, full); });
    print("comparison, mixed to all rated", comparison);
    std::printf("\nGoal: the report of a fully rated assessment under 100 ms.\n");
    if (report.bytes == 0 || comparison.bytes == 0) {
        std::printf("a document came out empty\n");
        return 1;
    }
    return 0;
}
