#pragma once

#include <QString>
#include <QStringList>

// Where `report` writes each input's image: outputDir/<input's base name>.<extension>, or the
// input's own folder when outputDir is empty. Planned for the whole run before any job starts,
// in input order: an input whose name is already taken in this run (same base name, another
// input itself, or the same input given twice) gets " (2)", " (3)"... instead of replacing it.
// A file left by an earlier run is not a reason for a suffix: it is replaced.
QStringList reportOutputPaths(const QStringList& inputs, const QString& outputDir, const QString& extension);
