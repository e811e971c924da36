/*
 * Supplies the steps shared by the verbs that make one document of several assessments: reading a
 * file, refusing an unsuitable set, choosing the path and writing the bytes. No state is kept
 * between the calls. The steps that can fail write their reason themselves, so the caller only has
 * to choose the exit status.
 */
#include "documentcommand.h"

#include "consolelines.h"
#include "fileidentity.h"
#include "outputfile.h"

#include <QDir>
#include <QFileInfo>

#include <exception>

std::optional<AssessmentRecord> readOrSayWhy(const AssessmentReader& read, const QString& file,
                                             const ConsoleStreams& streams)
{
    QString reason;
    try {
        return read(file);
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        // Catches what is not derived from std::exception, so that the caller can still go on to
        // its next file.
        reason = QStringLiteral("Непредвиденная ошибка при чтении файла.");
    }
    writeLine(streams.err, shownPath(file) + QStringLiteral(": ") + reason);
    return std::nullopt;
}

bool isFolder(const QString& path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool refusedWithReason(const ComparisonCheck& check, const CliOptions& options, const ConsoleStreams& streams)
{
    if (!check.refusal.isEmpty()) {
        writeLine(streams.err, check.refusal);
        return true;
    }
    // force lifts only this objection; a refusal above stands with or without it.
    if (!check.differentChildren.isEmpty() && !options.force) {
        writeLine(streams.err, check.differentChildren +
                                   QStringLiteral(" Если это один и тот же ребёнок (например, имя в "
                                                  "одном из профилей записано иначе), повторите команду "
                                                  "с параметром --force."));
        return true;
    }
    return false;
}

QString documentPath(const CliOptions& options, const QString& besideFile, const QString& fileName)
{
    if (options.output.isEmpty())
        return QDir(QFileInfo(besideFile).absolutePath()).filePath(fileName);
    // If reports is an existing folder, --output reports puts the document inside it under
    // fileName; if nothing of that name exists, reports becomes the document's own file name.
    return isFolder(options.output) ? QDir(options.output).filePath(fileName) : options.output;
}

bool writeDocument(const QString& path, const QByteArray& pdf, const CliOptions& options,
                   const ConsoleStreams& streams, const QString& inputClash)
{
    // Repeated here because a default path, or one inside a folder, is only known once the
    // document has its name, and it may match an input.
    if (Files::isOneOf(path, options.files)) {
        writeLine(streams.err, shownPath(path) + inputClash);
        return false;
    }
    QString problem;
    if (!Files::replace(path, pdf, &problem, options.files)) {
        writeLine(streams.err, shownPath(path) + QStringLiteral(": ") + problem);
        return false;
    }
    return true;
}
