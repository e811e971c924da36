#include "consolelines.h"

#include "clioptions.h"
#include "terminaltext.h"

#include <QDir>
#include <QFileInfo>

void writeLine(QIODevice* device, const QString& line)
{
    device->write((terminalText(line) + QLatin1Char('\n')).toUtf8());
}

QString shownPath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

int reportUsageError(const ConsoleStreams& streams, const QString& message)
{
    writeLine(streams.err, QStringLiteral("talvenor: ") + message);
    streams.err->write("\n");
    streams.err->write(usageText().toUtf8());
    return ExitUsageError;
}
