#include "historycommand.h"

#include "comparisondocument.h"
#include "consolelines.h"
#include "fileidentity.h"
#include "historydocument.h"
#include "outputfile.h"
#include "russianplural.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <optional>

namespace {

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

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

} // namespace

int runHistory(const CliOptions& options, const ConsoleStreams& streams, const AssessmentReader& read)
{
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
    if (!allRead)
        return ExitFileFailed;

    const ComparisonCheck check = checkHistory(records);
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
        const QString path =
            options.output.isEmpty()
                ? QDir(QFileInfo(ordered.constLast().file).absolutePath()).filePath(outcome.fileName)
            : isFolder(options.output) ? QDir(options.output).filePath(outcome.fileName)
                                       : options.output;
        if (Files::isOneOf(path, options.files)) {
            writeLine(streams.err, shownPath(path) + QStringLiteral(": под этим именем лежит один из файлов "
                                                                    "оценки; укажите для истории другой путь "
                                                                    "в --output."));
            return ExitFileFailed;
        }
        QString problem;
        if (!Files::replace(path, outcome.pdf, &problem, options.files)) {
            writeLine(streams.err, shownPath(path) + QStringLiteral(": ") + problem);
            return ExitFileFailed;
        }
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
        writeLine(streams.err, QString::fromUtf8(error.what()));
        return ExitFileFailed;
    }
}
