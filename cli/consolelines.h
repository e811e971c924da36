#pragma once

#include "console.h"

#include <QString>

// The conventions every verb writes by: paths as the system shows them, one line per result,
// and a usage error as "talvenor: reason" followed by where to read the usage.

// One line, its control characters escaped: whatever a file name or a file holds, it stays one
// line and cannot steer the terminal.
void writeLine(QIODevice* device, const QString& line);

// path with the system's separators, as the user typed it otherwise.
QString shownPath(const QString& path);

// Writes the error and "Подробнее: talvenor --help" on standard error; returns ExitUsageError.
int reportUsageError(const ConsoleStreams& streams, const QString& message);
