#include "comparecommand.h"

#include "comparisoncheck.h"
#include "comparisondocument.h"
#include "consolelines.h"
#include "fileidentity.h"
#include "outputfile.h"
#include "recordcomparison.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Each file's failure is its own line, as the other verbs write it; both files are tried, so
// that one run names every file that needs attention.
std::optional<AssessmentRecord> readOrSayWhy(const AssessmentReader& read, const QString& file,
                                             const ConsoleStreams& streams)
{
    QString reason;
    try {
        return read(file);
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        reason = QStringLiteral("Непредвиденная ошибка при чтении файла.");
    }
    writeLine(streams.err, shownPath(file) + QStringLiteral(": ") + reason);
    return std::nullopt;
}

QString dateText(const QDate& date)
{
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

} // namespace

int runCompare(const CliOptions& options, const ConsoleStreams& streams, const AssessmentReader& read)
{
    // A PATH naming an input is a mistake in the command line: found before anything is read.
    if (!isFolder(options.output) && !options.output.isEmpty() &&
        Files::isOneOf(options.output, options.files))
        return reportUsageError(streams, QStringLiteral("«%1» — один из сравниваемых файлов оценки; "
                                                        "укажите для сравнения другой путь в --output.")
                                             .arg(shownPath(options.output)));

    const QString& firstFile = options.files.at(0);
    const QString& secondFile = options.files.at(1);
    const std::optional<AssessmentRecord> first = readOrSayWhy(read, firstFile, streams);
    const std::optional<AssessmentRecord> second = readOrSayWhy(read, secondFile, streams);
    if (!first || !second)
        return ExitFileFailed;

    const ComparisonCheck check = checkComparison(*first, *second);
    if (!check.refusal.isEmpty()) {
        writeLine(streams.err, check.refusal);
        return ExitFileFailed;
    }
    if (!check.differentChildren.isEmpty() && !options.force) {
        writeLine(streams.err, check.differentChildren +
                                   QStringLiteral(" Если это один и тот же ребенок (например, имя в "
                                                  "одной из анкет записано иначе), повторите команду "
                                                  "с параметром --force."));
        return ExitFileFailed;
    }

    const auto [earlier, later] = inDateOrder(*first, *second);
    const QString& earlierFile = earlier == &*first ? firstFile : secondFile;
    const QString& laterFile = later == &*first ? firstFile : secondFile;
    try {
        const ComparisonOutcome outcome = compareAssessments(
            *first, *second, options.force ? DifferentChildren::Compare : DifferentChildren::Refuse,
            AssessorPost{options.organisation, options.position});
        if (!outcome.refusal.isEmpty()) {
            writeLine(streams.err, outcome.refusal);
            return ExitFileFailed;
        }
        // Beside the later assessment by default: the comparison belongs to the newest state.
        const QString path = options.output.isEmpty()
                                 ? QDir(QFileInfo(laterFile).absolutePath()).filePath(outcome.fileName)
                             : isFolder(options.output) ? QDir(options.output).filePath(outcome.fileName)
                                                        : options.output;
        if (Files::isOneOf(path, options.files)) {
            writeLine(streams.err,
                      shownPath(path) + QStringLiteral(": под этим именем лежит один из сравниваемых "
                                                       "файлов оценки; укажите для сравнения другой "
                                                       "путь в --output."));
            return ExitFileFailed;
        }
        QString problem;
        if (!Files::replace(path, outcome.pdf, &problem, options.files)) {
            writeLine(streams.err, shownPath(path) + QStringLiteral(": ") + problem);
            return ExitFileFailed;
        }
        writeLine(streams.out, QStringLiteral("%1 (%2) → %3 (%4): %5, сравнение: %6")
                                   .arg(shownPath(earlierFile), dateText(earlier->profile.assessmentDate),
                                        shownPath(laterFile), dateText(later->profile.assessmentDate),
                                        pointsChange(earlier->points(), later->points()), shownPath(path)));
        return ExitSuccess;
    } catch (const std::exception& error) {
        // The document could not be drawn (the fonts are missing, for one).
        writeLine(streams.err, QString::fromUtf8(error.what()));
        return ExitFileFailed;
    }
}
