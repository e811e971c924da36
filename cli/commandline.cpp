/*
 * Dispatches a parsed command line to its verb and turns the outcome into a process exit status.
 * runCommandLine answers usage errors, help and version itself, hands compare, list and history
 * whole to services that may be absent, and runs check, report and export as a BatchRunner batch
 * with one job per file. In those three the lambda given to the runner does a file's work through
 * a service and returns a JobResult. The runner's status becomes the verb's, except when export
 * cannot write its output.
 */
#include "commandline.h"

#include "batchrunner.h"
#include "clihelp.h"
#include "consolelines.h"
#include "csvexport.h"
#include "fileidentity.h"
#include "folderlock.h"
#include "jsonexport.h"
#include "outputfile.h"
#include "outputnames.h"

#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <optional>
#include <vector>

namespace {

int runCheck(const CliOptions& options, const CliServices& services, const ConsoleStreams& streams)
{
    BatchRunner runner(streams);
    runner.setWorkerCount(options.jobs);
    return runner.run(options.files, [&](const QString& file, int) {
        // A failed check leaves the lambda as an exception, so reaching the next line already
        // means that the file passed.
        const QString revision = services.check(file);
        return JobResult::success(shownPath(file) + QStringLiteral(": в порядке") +
                                  (revision.isEmpty() ? QString() : QStringLiteral(", ") + revision));
    });
}

// An empty string when the folder is there or could be made, otherwise why not.
QString prepareReportFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QFileInfo info(folder);
    // Caught before mkpath is tried, so that the user reads that --output names a file and not the
    // vaguer message about the path and rights.
    if (info.exists() && !info.isDir())
        return QStringLiteral("«%1» — это файл, а не папка; укажите в --output папку для отчетов.")
            .arg(shownPath(folder));
    if (!info.exists() && !QDir().mkpath(folder))
        return QStringLiteral("Не удалось создать папку «%1» для отчетов. Проверьте путь и права "
                              "на запись.")
            .arg(shownPath(folder));
    return {};
}

int runReport(const CliOptions& options, const CliServices& services, const ConsoleStreams& streams)
{
    // The image or the document: the same names (the format's extension), jobs and lines.
    const AssessorPost post{options.organisation, options.position};
    // Both formats end up behind one signature, so the job below need not know which it writes.
    // The pdf lambda refers to the caller's services but carries its own copy of post.
    const std::function<qint64(const QString&, const QString&, QString&)> writeReport =
        options.format == QLatin1String("pdf")
            ? std::function<qint64(const QString&, const QString&, QString&)>(
                  [&services, post](const QString& file, const QString& path, QString& warning) {
                      return services.reportDocument(file, path, post, warning);
                  })
            : services.report;
    // outputPaths[index] belongs to options.files[index]: the job relies on both lists having the
    // same order and length.
    const QStringList outputPaths = reportOutputPaths(options.files, options.output, options.format);
    QString folderProblem = prepareReportFolder(options.output);
    // Another run into the same folders waits for this one: its names were planned against
    // what lies there now. Whom this run waits for is said at once.
    QStringList folders;
    for (const QString& path : outputPaths)
        folders << QFileInfo(path).absolutePath();
    const FolderLock heldFolders(folderProblem.isEmpty() ? folders : QStringList(),
                                 [&streams](const QString& line) { writeLine(streams.err, line); });
    if (folderProblem.isEmpty())
        folderProblem = heldFolders.problem();
    // The shared preparation is for images of two or more files and is skipped when nothing can be
    // written. It has to be finished before run() starts the workers that draw on it.
    if (folderProblem.isEmpty() && options.format != QLatin1String("pdf") && options.files.size() > 1 &&
        services.prepareReports)
        services.prepareReports();
    BatchRunner runner(streams);
    runner.setWorkerCount(options.jobs);
    return runner.run(options.files, [&](const QString& file, int index) {
        // A folder problem does not end the verb early: each job returns it, so every file gets
        // its own failure and the runner works out the status as usual.
        if (!folderProblem.isEmpty())
            return JobResult::failure(folderProblem);
        QString warning;
        const qint64 points = writeReport(file, outputPaths[index], warning);
        return JobResult::success(
            QStringLiteral("%1: %2, отчет: %3")
                .arg(shownPath(file), pointsText(points), shownPath(outputPaths[index])),
            warning);
    });
}

int runExport(const CliOptions& options, const CliServices& services, const ConsoleStreams& streams)
{
    if (!options.output.isEmpty()) {
        // Checked before the batch, so that an --output naming an input is answered as a usage
        // error at once and not after all the loading.
        if (Files::isOneOf(options.output, options.files))
            return reportUsageError(streams, QStringLiteral("«%1» — один из файлов оценки; укажите "
                                                            "для экспорта другой путь в --output.")
                                                 .arg(shownPath(options.output)));
    }

    // Each job fills only its own slot; the slots are read after every worker has ended.
    std::vector<std::optional<AssessmentRecord>> loaded(options.files.size());
    BatchRunner runner(streams);
    runner.setWorkerCount(options.jobs);
    const int status = runner.run(options.files, [&](const QString& file, int index) {
        QString warning;
        // When load throws, the assignment never happens: the slot stays empty and the file is
        // left out of the export.
        loaded[index] = services.load(file, warning);
        // The result text is empty because standard output may carry the export itself, and a line
        // there would mix with the data.
        return JobResult::success({}, warning);
    });

    QList<AssessmentRecord> records;
    // Walking the slots by index keeps the records in command-line order, whichever worker
    // finished first. With three files and the second unreadable, records holds the first and the
    // third, and status still tells of the failure.
    for (std::optional<AssessmentRecord>& record : loaded) {
        if (record)
            records.append(std::move(*record));
    }
    // When no file could be read there is nothing to export, and an earlier export stays.
    if (records.isEmpty())
        return status;

    const QByteArray data =
        options.format == QLatin1String("csv") ? assessmentsToCsv(records) : assessmentsToJson(records);
    if (options.output.isEmpty()) {
        streams.out->write(data);
        return status;
    }
    QString problem;
    if (!Files::replace(options.output, data, &problem, options.files)) {
        writeLine(streams.err, shownPath(options.output) + QStringLiteral(": ") + problem);
        // A failed write outweighs the batch status: even when every file was read, the run has
        // not delivered its only output.
        return ExitFileFailed;
    }
    return status;
}

} // namespace

int runCommandLine(const CliOptions& options, const CliServices& services, const ConsoleStreams& streams)
{
    // Tested before the verb, so a faulty command line starts none of them, not even help or
    // version.
    if (options.isUsageError())
        return reportUsageError(streams, options.usageError);
    switch (options.verb) {
    case CliVerb::Help:
        streams.out->write(usageText(options.helpTopic).toUtf8());
        return ExitSuccess;
    case CliVerb::Version:
        writeLine(streams.out, versionText());
        return ExitSuccess;
    case CliVerb::Check:
        return runCheck(options, services, streams);
    case CliVerb::Report:
        return runReport(options, services, streams);
    case CliVerb::Export:
        return runExport(options, services, streams);
    case CliVerb::Compare:
        // Calling an empty std::function would throw std::bad_function_call, so an absent service
        // is answered as a usage error, here and for the two verbs below.
        if (!services.compare)
            return reportUsageError(streams, QStringLiteral("Команда compare в этой версии недоступна."));
        return services.compare(options, streams);
    case CliVerb::List:
        if (!services.list)
            return reportUsageError(streams, QStringLiteral("Команда list в этой версии недоступна."));
        return services.list(options, streams);
    case CliVerb::History:
        if (!services.history)
            return reportUsageError(streams, QStringLiteral("Команда history в этой версии недоступна."));
        return services.history(options, streams);
    case CliVerb::Window:
        // The window is no command-line verb, so it ends in the usage error after the switch.
        break;
    }
    return reportUsageError(streams, QStringLiteral("Окно открывается без команды."));
}

int runCommandLine(const CliOptions& options, const CliServices& services)
{
    // console owns the two devices that the streams point to, so it must live until the inner call
    // has returned.
    StandardConsole console;
    return runCommandLine(options, services, console.streams());
}

QString pointsText(qint64 points)
{
    // The last two digits are needed because 11 to 14 break the rule of the last digit. 21 has
    // last 1 and gives "балл", but 11 gives "баллов"; 103 gives "балла", but 112 has lastTwo 12
    // and gives "баллов". Without std::abs a negative count would leave a negative remainder and
    // miss the first two forms.
    const qint64 lastTwo = std::abs(points) % 100;
    const qint64 last = lastTwo % 10;
    const char* word = "баллов";
    if (last == 1 && lastTwo != 11)
        word = "балл";
    else if (last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14))
        word = "балла";
    return QString::number(points) + QLatin1Char(' ') + QString::fromUtf8(word);
}
