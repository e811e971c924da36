#pragma once

#include "assessmentrecord.h"
#include "assessorpost.h"
#include "clioptions.h"
#include "console.h"

#include <QString>

#include <functional>

// What the verbs need from the assessment session. Each function is called on a worker
// thread, several at once, and must open everything it uses there (its own session and
// database connections) read-only and close it before it returns. A failure is thrown as an
// exception whose what() is a Russian sentence in UTF-8 (StoreError is one).
struct CliServices
{
    // Refuses a file that is not a sound assessment file; runs SQLite's integrity check. Gives
    // the file's questionnaire revision as the check line names it ("вопросник 2"), empty when
    // the program knows no revisions.
    std::function<QString(const QString& file)> check;
    // Computes the field values from the ratings (stores nothing), writes the report image to
    // imagePath (atomically) and returns the count of points. What the assessor should know of a
    // file that is still read (its rating rows do not fit the questionnaire, as the window warns
    // when it opens it) goes into warning.
    std::function<qint64(const QString& file, const QString& imagePath, QString& warning)> report;
    // Called once before report writes the images of several files, on the thread that starts
    // the batch: prepares what every file's image shares (the decoded artwork). May be empty.
    std::function<void()> prepareReports;
    // The same for the report document: the PDF written to documentPath (atomically), with the
    // assessor's post printed on it.
    std::function<qint64(const QString& file, const QString& documentPath, const AssessorPost& post,
                         QString& warning)>
        reportDocument;
    // The whole assessment as plain values, field values computed as the report computes them;
    // the warning as for report.
    std::function<AssessmentRecord(const QString& file, QString& warning)> load;
    // The whole compare verb over options.files (see runCompare()); returns the exit status.
    std::function<int(const CliOptions& options, const ConsoleStreams& streams)> compare;
    // The list verb over options.files (see runList()) and the history verb (see runHistory());
    // each returns the exit status.
    std::function<int(const CliOptions& options, const ConsoleStreams& streams)> list;
    std::function<int(const CliOptions& options, const ConsoleStreams& streams)> history;
};

// Runs a command-line verb (anything but the window) and returns the process's exit status:
// 0 when every file succeeded, 1 when any failed, 2 for a usage error (usage on standard error).
int runCommandLine(const CliOptions& options, const CliServices& services, const ConsoleStreams& streams);

// The same on the process's standard output and error.
int runCommandLine(const CliOptions& options, const CliServices& services);

// "57 баллов", "1 балл", "2 балла".
QString pointsText(qint64 points);
