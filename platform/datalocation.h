#pragma once

#include <QString>
#include <QStringList>

// Where the program's data files (Talvenor.db, Template.dat) are looked for, in this order:
// beside the executable (a portable copy, or the build folder), then share/talvenor/ next to
// the executable's bin/ folder (an installed copy wherever its prefix lies), then the data
// folder the build was configured to install into.
QStringList dataFileCandidates(const QString& name, const QString& exeDir);

// The first candidate that exists (a broken file beside the executable is still the one
// meant, and its error is shown), with native separators. When none does, the place beside
// the executable, so that the error names the folder a portable copy would use.
QString findDataFile(const QString& name, const QString& exeDir);
