// Prints how long a comment without spaces takes to lay out in a document text box, by its
// length: in proportion to it since such a run is broken anywhere. For comparison, the same
// runs laid out word by word, as before, which grows with the square of the length (shown up
// to 128 KB only: a megabyte took minutes).
//
// Usage: talvenor_bench_longtext    (TALVENOR_BENCH_QUICK=1: the two shortest lengths)
#include "benchmode.h"
#include "documentstyle.h"
#include "textbox.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTextLayout>

#include <cstdio>
#include <vector>

namespace {

double wordByWordMs(const QString& text, const QFont& font, qreal width)
{
    QElapsedTimer timer;
    timer.start();
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const DocumentStyle& style = documentStyle();
    const qreal width = DocumentStyle::contentArea().width() * 0.6;
    std::printf("\nA comment without spaces in a document text box (%.0f px wide)%s:\n", width,
                benchmode::label());
    std::printf("%10s %14s %18s\n", "length", "text box, ms", "word by word, ms");
    const std::vector<int> lengths =
        benchmode::quick() ? std::vector<int>{16, 32} : std::vector<int>{16, 32, 64, 128, 256, 512, 1024};
    for (const int kib : lengths) {
        const QString text(kib * 1024, QChar(0x0436));
        QElapsedTimer timer;
        timer.start();
        const TextBox box(text, style.body, width, style.ink);
        const double boxMs = double(timer.nsecsElapsed()) / 1e6;
        if (kib <= 128)
            std::printf("%7d KB %14.0f %18.0f\n", kib, boxMs, wordByWordMs(text, style.body, width));
        else
            std::printf("%7d KB %14.0f %18s\n", kib, boxMs, "-");
        std::fflush(stdout);
        if (box.lineCount() < 2) {
            std::printf("the text box did not break the comment into lines\n");
            return 1;
        }
    }
    return 0;
}
