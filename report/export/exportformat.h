#pragma once

#include "assessmentrecord.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The two forms an export takes: CSV for a spreadsheet program, JSON for scripts.
enum class ExportFormat { Csv, Json };

// Where an export goes and in which form.
struct ExportTarget
{
    ExportFormat format;
    QString path;
};

// The form a file name asks for by its extension, .csv or .json in any case; nothing for any
// other name.
std::optional<ExportFormat> exportFormatOfName(const QString& path);

// "csv" or "json", without the dot.
QString exportExtension(ExportFormat format);

// The export of a save dialog: a name typed with .csv or .json is taken at its word whatever
// type the dialog shows, so that a ".json" file never holds CSV; any other name gets the
// chosen type's extension.
ExportTarget exportTargetOf(const QString& typedPath, ExportFormat chosenType);

// The bytes of records in format.
QByteArray exportBytes(ExportFormat format, const QList<AssessmentRecord>& records);
