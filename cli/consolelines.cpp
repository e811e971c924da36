#include "consolelines.h"

#include "clihelp.h"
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
    // The reason and where to read more: the whole usage would bury the one line that matters.
    writeLine(streams.err, QStringLiteral("talvenor: ") + message);
    writeLine(streams.err, moreHelpLine());
    return ExitUsageError;
}
