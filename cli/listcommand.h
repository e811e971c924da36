#pragma once

#include "caseload.h"
#include "clioptions.h"
#include "console.h"

#include <QByteArray>
#include <QList>
#include <QString>

// talvenor list FOLDER|FILE... [--format csv|json] [--jobs N]: one entry per assessment file
// of the folders and files given (caseloadFiles()), read by a CaseloadReader over the
// questionnaire at contentPath and sorted by child, then by date. Every file that could not be
// read is listed too, last, with its reason, and its reason also goes to standard error as
// every verb writes it. Returns 0 when every file was read, 1 when any was not (or the
// questionnaire cannot serve).
int runList(const CliOptions& options, const ConsoleStreams& streams, const QString& contentPath,
            const QString& shortDateFormat);

// One entry as a line for a person:
// "Иванов Петя (05.03.2017) · оценка 10.09.2023 · 6 лет 6 месяцев · 57 баллов · вопросник 3 ·
// оценено 120 из 298 · Оценки/Иванов.tlv"; a file that could not be read as "FILE: reason".
QString caseloadLine(const CaseloadEntry& entry);
// As CSV in the export's conventions: UTF-8 with a byte order mark, ";" between columns, CR LF
// between rows, texts quoted and guarded against formulas, numbers bare, dates as ISO 8601.
QByteArray caseloadCsv(const QList<CaseloadEntry>& entries);
// As a JSON array of one object per file; every key always present, null where the file says
// nothing.
QByteArray caseloadJson(const QList<CaseloadEntry>& entries);
