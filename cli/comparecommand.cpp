/*
 * Turns two assessment files into a comparison PDF and one summary line. runCompare goes through
 * its refusals in order: an output path that names an input, an unreadable file, a pair that the
 * check rejects, and only then the drawing and writing. Each failing step has its reason on
 * standard error and returns at once, so the summary line appears only after writeDocument has
 * succeeded.
 */
#include "comparecommand.h"

#include "comparisoncheck.h"
#include "comparisondocument.h"
#include "consolelines.h"
#include "documentcommand.h"
#include "fileidentity.h"
#include "recordcomparison.h"

#include <exception>
#include <optional>

namespace {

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

    // The command line has to bring two files: at() needs both to exist, and further ones would
    // not be compared.
    const QString& firstFile = options.files.at(0);
    const QString& secondFile = options.files.at(1);
    const std::optional<AssessmentRecord> first = readOrSayWhy(read, firstFile, streams);
    // Both files are read before either result is tested, so two unreadable files give two lines
    // in one run.
    const std::optional<AssessmentRecord> second = readOrSayWhy(read, secondFile, streams);
    if (!first || !second)
        return ExitFileFailed;

    if (refusedWithReason(checkComparison(*first, *second), options, streams))
        return ExitFileFailed;

    const auto [earlier, later] = inDateOrder(*first, *second);
    // earlier and later point to the records held in first and second, so comparing addresses
    // finds the path of each. If FILE2 has the older date, earlier is &*second and earlierFile
    // becomes secondFile.
    const QString& earlierFile = earlier == &*first ? firstFile : secondFile;
    const QString& laterFile = later == &*first ? firstFile : secondFile;
    try {
        const ComparisonOutcome outcome = compareAssessments(
            *first, *second, options.force ? DifferentChildren::Compare : DifferentChildren::Refuse,
            AssessorPost{options.organisation, options.position});
        // The comparison can still refuse after the check above, so the PDF and the proposed name
        // are used only when refusal is empty.
        if (!outcome.refusal.isEmpty()) {
            writeLine(streams.err, outcome.refusal);
            return ExitFileFailed;
        }
        // Beside the later assessment by default: the comparison belongs to the newest state.
        const QString path = documentPath(options, laterFile, outcome.fileName);
        if (!writeDocument(path, outcome.pdf, options, streams,
                           QStringLiteral(": под этим именем лежит один из сравниваемых файлов оценки; "
                                          "укажите для сравнения другой путь в --output.")))
            return ExitFileFailed;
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
