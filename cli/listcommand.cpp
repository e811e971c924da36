/*
 * Lists assessment files as text lines, CSV or JSON, with one entry for each file. runList reads
 * the entries on several workers through one CaseloadReader, and sorts and formats them only after
 * the batch, so the output does not depend on which worker finished first. An entry may be
 * unreadable, readable without a profile, or readable with one, and the three formats have to cope
 * with each case. Unreadable files stay in the list with their problem, while the exit status
 * comes from the batch.
 */
#include "listcommand.h"

#include "age.h"
#include "batchrunner.h"
#include "commandline.h"
#include "consolelines.h"
#include "csvexport.h"
#include "storeerror.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace {

const QString Separator = QStringLiteral(" · ");

QString shortDate(const QDate& date)
{
    return date.isValid() ? date.toString(QStringLiteral("dd.MM.yyyy")) : QStringLiteral("дата не указана");
}

QString isoDate(const QDate& date)
{
    // Unlike shortDate, a missing date gives an empty text, which becomes a blank CSV cell or,
    // through orNull, a JSON null.
    return date.isValid() ? date.toString(Qt::ISODate) : QString();
}

QString revisionText(int revision)
{
    return revision > 0 ? QStringLiteral("вопросник %1").arg(revision)
                        : QStringLiteral("вопросник неизвестен");
}

std::optional<Age> ageOf(const CaseloadEntry& entry)
{
    // Even with a profile ageAt may give no age, so callers have to test the result.
    return entry.hasProfile ? ageAt(entry.birthDate, entry.assessmentDate) : std::nullopt;
}

QString line(const CaseloadEntry& entry)
{
    if (!entry.readable())
        return shownPath(entry.file) + QStringLiteral(": ") + entry.problem;
    QStringList parts;
    if (entry.hasProfile) {
        // The multi-argument arg() fills all places in one pass, so a surname containing "%2" is
        // not taken for a placeholder. simplified() removes the stray space that an empty surname
        // or name would leave.
        parts << QStringLiteral("%1 %2 (%3)")
                     .arg(entry.childSurname, entry.childName, shortDate(entry.birthDate))
                     .simplified();
        parts << QStringLiteral("оценка ") + shortDate(entry.assessmentDate);
        const std::optional<Age> age = ageOf(entry);
        parts << (age ? ageText(*age) : QStringLiteral("возраст не определён"));
    } else {
        parts << QStringLiteral("(профиль не заполнен)");
    }
    // These parts do not need a profile, so a file without one still shows its points, revision
    // and progress.
    parts << pointsText(entry.points) << revisionText(entry.revision)
          << QStringLiteral("оценено %1 из %2").arg(entry.ratedSkills).arg(entry.askedSkills)
          << shownPath(entry.file);
    return parts.join(Separator);
}

// csvCells fills its rows by position, so a column added or moved here must be added or moved
// there too.
const QStringList CsvHeader = {
    QStringLiteral("Файл"),
    QStringLiteral("Фамилия"),
    QStringLiteral("Имя"),
    QStringLiteral("Дата рождения"),
    QStringLiteral("Дата оценки"),
    QStringLiteral("Возраст"),
    QStringLiteral("Возраст в месяцах"),
    QStringLiteral("Баллы"),
    QStringLiteral("Вопросник"),
    QStringLiteral("Оценено навыков"),
    QStringLiteral("Навыков в вопроснике"),
    QStringLiteral("Причина"),
};

QString csvRow(const QStringList& cells)
{
    // The cells are joined as they come: text that may hold a semicolon, a quote or a line break
    // has to pass through csvCell first.
    return cells.join(QLatin1Char(';')) + QStringLiteral("\r\n");
}

QStringList csvCells(const CaseloadEntry& entry)
{
    const QString file = csvCell(shownPath(entry.file));
    // An unreadable file fills only the first and last columns. With 12 headers, 12 - 2 = 10 empty
    // cells go between them, which keeps the reason under its own heading.
    if (!entry.readable())
        return QStringList{file} + QStringList(CsvHeader.size() - 2) + QStringList{csvCell(entry.problem)};
    // An age of 4 years and 5 months gives 4 * 12 + 5 = 53 in the months column. An unknown age
    // leaves both age cells blank, so that it does not read as zero.
    const std::optional<Age> age = ageOf(entry);
    return {file,
            csvCell(entry.childSurname),
            csvCell(entry.childName),
            csvCell(isoDate(entry.birthDate)),
            csvCell(isoDate(entry.assessmentDate)),
            csvCell(age ? ageText(*age) : QString()),
            age ? QString::number(age->years * 12 + age->months) : QString(),
            QString::number(entry.points),
            entry.revision > 0 ? QString::number(entry.revision) : QString(),
            QString::number(entry.ratedSkills),
            QString::number(entry.askedSkills),
            csvCell(QString())};
}

QJsonValue orNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject jsonObject(const CaseloadEntry& entry)
{
    const bool read = entry.readable();
    const std::optional<Age> age = ageOf(entry);
    const QJsonValue null(QJsonValue::Null);
    // The keys are the same for every entry, and null marks what is not known: a readable file
    // without points has 0, an unreadable one null. With a profile, an empty name stays an empty
    // string, while a missing date becomes null.
    return {
        {QStringLiteral("file"), shownPath(entry.file)},
        {QStringLiteral("surname"), entry.hasProfile ? QJsonValue(entry.childSurname) : null},
        {QStringLiteral("name"), entry.hasProfile ? QJsonValue(entry.childName) : null},
        {QStringLiteral("birthDate"), orNull(isoDate(entry.birthDate))},
        {QStringLiteral("assessmentDate"), orNull(isoDate(entry.assessmentDate))},
        {QStringLiteral("ageMonths"), age ? QJsonValue(age->years * 12 + age->months) : null},
        {QStringLiteral("points"), read ? QJsonValue(double(entry.points)) : null},
        {QStringLiteral("revision"), read && entry.revision > 0 ? QJsonValue(entry.revision) : null},
        {QStringLiteral("ratedSkills"), read ? QJsonValue(entry.ratedSkills) : null},
        {QStringLiteral("skills"), read ? QJsonValue(entry.askedSkills) : null},
        {QStringLiteral("problem"), read ? null : QJsonValue(entry.problem)},
    };
}

} // namespace

QString caseloadLine(const CaseloadEntry& entry)
{
    return line(entry);
}

QByteArray caseloadCsv(const QList<CaseloadEntry>& entries)
{
    QStringList header;
    for (const QString& name : CsvHeader)
        header << csvCell(name);
    QString text = csvRow(header);
    for (const CaseloadEntry& entry : entries)
        text += csvRow(csvCells(entry));
    // The UTF-8 byte order mark has to be the very first bytes, ahead of the header; spreadsheet
    // programs use it to recognise the encoding of the Cyrillic text.
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

QByteArray caseloadJson(const QList<CaseloadEntry>& entries)
{
    QJsonArray array;
    for (const CaseloadEntry& entry : entries)
        array.append(jsonObject(entry));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

int runList(const CliOptions& options, const ConsoleStreams& streams, const QString& contentPath,
            const QString& shortDateFormat)
{
    // An optional, because the reader is built inside the try block but used long after it.
    std::optional<CaseloadReader> reader;
    try {
        reader.emplace(contentPath, shortDateFormat);
    } catch (const StoreError& error) {
        writeLine(streams.err, error.message());
        return ExitFileFailed;
    }

    // From here on job indexes refer to files, not to options.files.
    const QStringList files = caseloadFiles(options.files);
    // Each job fills only its own slot; the slots are read after every worker has ended. A file
    // that cannot be read fails its job, so that its reason goes to standard error as every
    // verb writes it, and stays in its slot for the list.
    std::vector<CaseloadEntry> read(std::size_t(files.size()));
    BatchRunner runner(streams);
    runner.setWorkerCount(options.jobs);
    const int status = runner.run(files, [&](const QString& file, int index) {
        // The workers share one reader, so its read() must bear calls from several threads at
        // once.
        read[std::size_t(index)] = reader->read(file);
        const CaseloadEntry& entry = read[std::size_t(index)];
        return entry.readable() ? JobResult::success() : JobResult::failure(entry.problem);
    });

    QList<CaseloadEntry> entries(read.begin(), read.end());
    // Sorting has to wait for the end of the batch, because it breaks the match between index and
    // file that the jobs write by.
    sortCaseload(entries);
    // CSV and JSON are written as bytes, past writeLine, which would escape their line breaks as
    // control characters.
    if (options.format == QLatin1String("csv"))
        streams.out->write(caseloadCsv(entries));
    else if (options.format == QLatin1String("json"))
        streams.out->write(caseloadJson(entries));
    else
        for (const CaseloadEntry& entry : std::as_const(entries))
            writeLine(streams.out, line(entry));
    return status;
}
