#include "exportformat.h"

#include "csvexport.h"
#include "jsonexport.h"

#include <QFileInfo>

std::optional<ExportFormat> exportFormatOfName(const QString& path)
{
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return ExportFormat::Csv;
    if (suffix.compare(QLatin1String("json"), Qt::CaseInsensitive) == 0)
        return ExportFormat::Json;
    return std::nullopt;
}

QString exportExtension(ExportFormat format)
{
    return format == ExportFormat::Json ? QStringLiteral("json") : QStringLiteral("csv");
}

ExportTarget exportTargetOf(const QString& typedPath, ExportFormat chosenType)
{
    if (const std::optional<ExportFormat> named = exportFormatOfName(typedPath))
        return {*named, typedPath};
    // "Иванов П.П." becomes "Иванов П.П.csv": a name cannot end in a dot on Windows, and
    // the dot reads as the start of the extension anyway.
    const QString dot = typedPath.endsWith(QLatin1Char('.')) ? QString() : QStringLiteral(".");
    return {chosenType, typedPath + dot + exportExtension(chosenType)};
}

QByteArray exportBytes(ExportFormat format, const QList<AssessmentRecord>& records)
{
    return format == ExportFormat::Json ? assessmentsToJson(records) : assessmentsToCsv(records);
}
