#pragma once

#include "clioptions.h"
#include "comparecommand.h"
#include "console.h"

// talvenor history FILE... [--output PATH] [--force]: reads every file and writes the history
// document of the child's assessments, ordered by the dates stored in them whatever the order
// given. Files that cannot be made into one history (one of them unreadable, one file twice, a
// profile without a date, questionnaires that cannot be matched) are refused with the reason on
// standard error, and so are different children unless options.force. The document goes to PATH
// (into it, under the proposed name, when PATH is a folder) or, without --output, under the
// proposed name into the folder of the last assessment, replacing an earlier file atomically but
// never an input. One line on standard output names the dates, the points and the path written.
// Returns the exit status: 0, 1 when nothing was written, 2 when PATH is one of the inputs.
int runHistory(const CliOptions& options, const ConsoleStreams& streams, const AssessmentReader& read);
