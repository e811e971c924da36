/*
 * Draws one history document from the given assessments and prints a summary of the span it
 * covers. runHistory reads the files, checks them as a set, takes a copy in date order and then
 * has the document drawn and written. The ordered copy serves the default folder and the summary
 * line, while historyOfAssessments receives the records in the order they were read. A failure at
 * any step ends the verb with a reason on standard error.
 */
#include "historycommand.h"

#include "comparisondocument.h"
#include "consolelines.h"
#include "documentcommand.h"
#include "fileidentity.h"
#include "historydocument.h"
#include "russianplural.h"

#include <exception>
#include <optional>

int runHistory(const CliOptions& options, const ConsoleStreams& streams, const AssessmentReader& read)
{
    // An --output that is a folder passes here; the name inside it is compared with the inputs
    // later, in writeDocument.
    if (!isFolder(options.output) && !options.output.isEmpty() &&
        Files::isOneOf(options.output, options.files))
        return reportUsageError(streams, QStringLiteral("«%1» — один из файлов оценки; укажите для истории "
                                                        "другой путь в --output.")
                                             .arg(shownPath(options.output)));

    // Every file is tried, so that one run names every file that needs attention.
    QList<AssessmentRecord> records;
    bool allRead = true;
    for (const QString& file : options.files) {
        if (std::optional<AssessmentRecord> record = readOrSayWhy(read, file, streams))
            records << std::move(*record);
        else
            allRead = false;
    }
    // One unreadable file stops the verb, since a history made of the rest would lack an
    // assessment without showing it.
    if (!allRead)
        return ExitFileFailed;

    if (refusedWithReason(checkHistory(records), options, streams))
        return ExitFileFailed;

    // constFirst() and constLast() below need at least one record, so the command line has to
    // bring at least one file.
    const QList<AssessmentRecord> ordered = historyOrder(records);
    try {
        const ComparisonOutcome outcome = historyOfAssessments(
            records, options.force ? DifferentChildren::Compare : DifferentChildren::Refuse,
            AssessorPost{options.organisation, options.position});
        if (!outcome.refusal.isEmpty()) {
            writeLine(streams.err, outcome.refusal);
            return ExitFileFailed;
        }
        // Beside the last assessment by default: the history belongs to the newest state.
        const QString path = documentPath(options, ordered.constLast().file, outcome.fileName);
        if (!writeDocument(path, outcome.pdf, options, streams,
                           QStringLiteral(": под этим именем лежит один из файлов оценки; укажите для "
                                          "истории другой путь в --output.")))
            return ExitFileFailed;
        const AssessmentRecord& first = ordered.constFirst();
        const AssessmentRecord& last = ordered.constLast();
        writeLine(streams.out,
                  QStringLiteral("%1 с %2 по %3: %4, история: %5")
                      .arg(countOf(int(ordered.size()), QStringLiteral("оценка"), QStringLiteral("оценки"),
                                   QStringLiteral("оценок")),
                           first.profile.assessmentDate.toString(QStringLiteral("dd.MM.yyyy")),
                           last.profile.assessmentDate.toString(QStringLiteral("dd.MM.yyyy")),
                           pointsChange(int(first.points()), int(last.points())), shownPath(path)));
        return ExitSuccess;
    } catch (const std::exception& error) {
        // A std::exception from the drawing or writing ends as one line and the failure status
        // instead of leaving the verb.
        writeLine(streams.err, QString::fromUtf8(error.what()));
        return ExitFileFailed;
    }
}
