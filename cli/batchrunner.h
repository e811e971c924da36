#pragma once

#include "console.h"

#include <QString>
#include <QStringList>

#include <functional>

// What one file's job ended with: the line to print on standard output (none when empty), or
// the reason it failed; a job that succeeded may also have a warning for standard error.
struct JobResult
{
    bool ok = false;
    QString text;
    QString warning;

    static JobResult success(const QString& line = QString(), const QString& warning = QString())
    {
        return {true, line, warning};
    }
    static JobResult failure(const QString& reason) { return {false, reason, {}}; }
};

// One file's job: called once per file, from start to end on one worker thread, with the
// file as given and its position in the input. Whatever it opens (a session, database
// connections) it opens and closes inside the call, so nothing crosses threads. An exception
// is a failure with its what() (UTF-8) as the reason.
using BatchJob = std::function<JobResult(const QString& file, int index)>;

// Runs a job over many files with a fixed number of worker threads, so that at most that many
// files are in memory at once, and reports in input order whatever order the jobs end in:
// each success line on standard output, each failure and each warning as "FILE: reason" on
// standard error. A warning does not fail its file.
// With more than one file and a terminal on standard error it keeps a progress line there.
class BatchRunner
{
public:
    explicit BatchRunner(const ConsoleStreams& streams);

    // 0: one worker per core.
    void setWorkerCount(int count) { m_workerCount = count; }
    int workerCountFor(int fileCount) const;

    // The exit status: ExitSuccess when every job succeeded, ExitFileFailed otherwise.
    int run(const QStringList& files, const BatchJob& job);

private:
    void print(const QString& file, const JobResult& result);
    void showProgress(int done, int total);
    void clearProgress();

    ConsoleStreams m_streams;
    int m_workerCount = 0;
    qsizetype m_progressWidth = 0;
};
