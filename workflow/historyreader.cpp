#include "historyreader.h"

#include "assessmentsession.h"
#include "errormessage.h"
#include "usererror.h"

#include <QThread>

#include <algorithm>
#include <exception>
#include <future>
#include <optional>
#include <vector>

namespace {

struct Outcome
{
    std::optional<AssessmentRecord> record;
    QString reason;
};

// Reads files[first], files[first + step]... through one session of this thread's own.
void readEvery(const QString& contentPath, const QStringList& files, const QString& shortDateFormat,
               qsizetype first, qsizetype step, std::vector<Outcome>& outcomes)
{
    // A reader never copies the template: it needs none.
    AssessmentSession session(contentPath, QString(), shortDateFormat);
    for (qsizetype i = first; i < files.size(); i += step) {
        Outcome& outcome = outcomes[std::size_t(i)];
        try {
            session.openReadOnly(files.at(i));
            if (const QString finding = session.ratingRowsFinding(); !finding.isEmpty())
                throw UserError(finding);
            outcome.record = session.record();
        } catch (const UserError& error) {
            outcome.reason = error.message();
        } catch (const std::exception& error) {
            outcome.reason = ErrorMessage::of(error);
        }
        session.closeFile();
    }
}

} // namespace

QList<AssessmentRecord>
readAssessmentRecords(const QString& contentPath, const QStringList& files, const QString& shortDateFormat,
                      const std::function<void(const QString&, const QString&)>& failed)
{
    // Each worker has its own session and connections, opened and closed on its thread; each
    // fills only its own slots, read once every worker has ended.
    std::vector<Outcome> outcomes(std::size_t(files.size()));
    const qsizetype workers =
        std::clamp<qsizetype>(QThread::idealThreadCount(), 1, std::max<qsizetype>(1, files.size() / 2));
    std::vector<std::future<void>> running;
    for (qsizetype w = 1; w < workers; ++w)
        running.push_back(std::async(std::launch::async, readEvery, std::cref(contentPath), std::cref(files),
                                     std::cref(shortDateFormat), w, workers, std::ref(outcomes)));
    readEvery(contentPath, files, shortDateFormat, 0, workers, outcomes);
    for (std::future<void>& worker : running)
        worker.get();

    QList<AssessmentRecord> records;
    for (qsizetype i = 0; i < files.size(); ++i) {
        Outcome& outcome = outcomes[std::size_t(i)];
        if (outcome.record)
            records << std::move(*outcome.record);
        else
            failed(files.at(i), outcome.reason);
    }
    return records;
}
