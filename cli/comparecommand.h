#pragma once

#include "assessmentrecord.h"
#include "clioptions.h"
#include "console.h"

#include <QString>

#include <functional>

// Reads one assessment file as plain values, read-only; throws an exception whose what() is a
// Russian sentence naming the file when it cannot.
using AssessmentReader = std::function<AssessmentRecord(const QString& file)>;

// talvenor compare FILE1 FILE2 [--output PATH] [--force]: reads both files and writes their
// comparison document, the earlier assessment taken by its date whatever the order given.
// Two files that cannot be compared (one of them unreadable, one file twice, a profile without
// a date, two questionnaires) are refused with the reason on standard error, and so are two
// different children unless options.force. The document goes to PATH (into it, under the
// proposed name, when PATH is a folder) or, without --output, under the proposed name into the
// folder of the later assessment, replacing an earlier file atomically but never an input.
// One line on standard output names both files, the points and the path written. Returns
// the exit status: 0, 1 when nothing was written, 2 when PATH is one of the inputs.
int runCompare(const CliOptions& options, const ConsoleStreams& streams, const AssessmentReader& read);
