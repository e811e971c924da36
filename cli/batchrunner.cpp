#include "batchrunner.h"

#include "clioptions.h"
#include "consolelines.h"

#include <QDir>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

// No exception may leave a worker thread: that would end the process without a word.
JobResult runGuarded(const BatchJob& job, const QString& file, int index)
{
    try {
        return job(file, index);
    } catch (const std::exception& error) {
        return JobResult::failure(QString::fromUtf8(error.what()));
    } catch (...) {
        return JobResult::failure(QStringLiteral("Непредвиденная ошибка при обработке файла."));
    }
}

} // namespace

BatchRunner::BatchRunner(const ConsoleStreams& streams) : m_streams(streams)
{
}

int BatchRunner::workerCountFor(int fileCount) const
{
    const int wanted = m_workerCount > 0 ? m_workerCount : QThread::idealThreadCount();
    return std::max(1, std::min(wanted, fileCount));
}

int BatchRunner::run(const QStringList& files, const BatchJob& job)
{
    const int total = int(files.size());
    std::vector<std::optional<JobResult>> results(total);
    std::mutex mutex;
    std::condition_variable finished;
    int doneCount = 0;
    std::atomic<int> next{0};

    auto work = [&] {
        for (int index = next++; index < total; index = next++) {
            JobResult result = runGuarded(job, files[index], index);
            {
                std::lock_guard<std::mutex> lock(mutex);
                results[index] = std::move(result);
                ++doneCount;
            }
            finished.notify_one();
        }
    };
    // Threads of Qt's own: what Qt keeps per thread (the font engines of the documents, among
    // others) is released by the thread itself as it ends, while the application still exists.
    // A thread started elsewhere has it released later by another thread on Windows, where it
    // can come after the fonts are gone.
    std::vector<std::unique_ptr<QThread>> workers;
    const int workerCount = total > 0 ? workerCountFor(total) : 0;
    for (int i = 0; i < workerCount; ++i) {
        workers.emplace_back(QThread::create(work));
        workers.back()->start();
    }

    const bool progress = total > 1 && m_streams.errIsTerminal;
    bool anyFailed = false;
    int printed = 0;
    int shownDone = -1;
    while (printed < total) {
        std::vector<JobResult> ready;
        int done = 0;
        {
            std::unique_lock<std::mutex> lock(mutex);
            finished.wait(lock, [&] { return doneCount != shownDone || results[printed].has_value(); });
            for (int i = printed; i < total && results[i].has_value(); ++i)
                ready.push_back(std::move(*results[i]));
            done = doneCount;
        }
        if (progress && !ready.empty())
            clearProgress();
        for (const JobResult& result : ready) {
            anyFailed = anyFailed || !result.ok;
            print(files[printed++], result);
        }
        if (progress)
            showProgress(done, total);
        shownDone = done;
    }
    for (const std::unique_ptr<QThread>& worker : workers)
        worker->wait();
    if (progress)
        clearProgress();
    return anyFailed ? ExitFileFailed : ExitSuccess;
}

void BatchRunner::print(const QString& file, const JobResult& result)
{
    if (!result.warning.isEmpty())
        writeLine(m_streams.err, QDir::toNativeSeparators(file) + QStringLiteral(": ") + result.warning);
    if (result.ok) {
        if (!result.text.isEmpty())
            writeLine(m_streams.out, result.text);
        return;
    }
    writeLine(m_streams.err, QDir::toNativeSeparators(file) + QStringLiteral(": ") + result.text);
}

void BatchRunner::showProgress(int done, int total)
{
    const QString line = QStringLiteral("Обработано файлов: %1 из %2").arg(done).arg(total);
    m_streams.err->write((QLatin1Char('\r') + line).toUtf8());
    m_progressWidth = line.size();
}

void BatchRunner::clearProgress()
{
    if (m_progressWidth == 0)
        return;
    // Spaces rather than an escape sequence: every console understands them.
    m_streams.err->write(
        (QLatin1Char('\r') + QString(m_progressWidth, QLatin1Char(' ')) + QLatin1Char('\r')).toUtf8());
    m_progressWidth = 0;
}
