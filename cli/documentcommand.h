#pragma once

#include "clioptions.h"
#include "comparecommand.h"
#include "comparisoncheck.h"
#include "console.h"

#include <QByteArray>
#include <QString>

#include <optional>

// What the verbs that make a document of several assessments (compare, history) share: reading
// the files, the refusal of files that cannot be put together, and where the document goes.

// The assessment in file, or nothing after a line "file: reason" on standard error: each file's
// failure is its own line, as the other verbs write it.
std::optional<AssessmentRecord> readOrSayWhy(const AssessmentReader& read, const QString& file,
                                             const ConsoleStreams& streams);

bool isFolder(const QString& path);

// Whether check refuses the assessments (different children count unless options.force); the
// reason is then written on standard error.
bool refusedWithReason(const ComparisonCheck& check, const CliOptions& options,
                       const ConsoleStreams& streams);

// Where the document named fileName goes: PATH of --output (into it when it is a folder) or,
// without it, into the folder of besideFile.
QString documentPath(const CliOptions& options, const QString& besideFile, const QString& fileName);

// Writes pdf at path, never over one of the inputs: then, or when it cannot be written, a line
// on standard error says why (inputClash is what follows the path when it names an input) and
// the result is false.
bool writeDocument(const QString& path, const QByteArray& pdf, const CliOptions& options,
                   const ConsoleStreams& streams, const QString& inputClash);
