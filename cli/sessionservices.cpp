#include "sessionservices.h"

#include "assessmentsession.h"
#include "comparecommand.h"
#include "datalocation.h"
#include "errormessage.h"
#include "fieldvalues.h"
#include "historycommand.h"
#include "listcommand.h"
#include "reassessment.h"
#include "recordreader.h"
#include "reportdocument.h"
#include "reportimage.h"
#include "revisionupdate.h"
#include "storeerror.h"
#include "usererror.h"

#include <QDir>
#include <QLocale>

#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace {

// Our own errors carry their sentence already; anything else (out of memory, a library's
// fault) becomes the sentence the window would show, so that no line of standard error is in
// a library's words alone.
template <typename Body> auto inRussian(Body&& body)
{
    try {
        return body();
    } catch (const UserError&) {
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(ErrorMessage::of(error).toStdString());
    }
}

// A file whose rating rows do not fit the questionnaire would give ratings to the wrong skills
// or leave some out: check names it as a fault.
void requireRatingRowsOfQuestionnaire(const AssessmentSession& session)
{
    if (const QString finding = session.ratingRowsFinding(); !finding.isEmpty())
        throw StoreError(finding + QStringLiteral(" Откройте файл в окне программы, чтобы увидеть его "
                                                  "оценки, или создайте новую матрицу для этой версии."));
}

// The report artwork decoded once for a report over many files and shared, read-only, by every
// job. It is prepared before the jobs start; the lock makes that so for a job in any case.
class SharedReportArtwork
{
public:
    void prepare()
    {
        std::lock_guard lock(m_mutex);
        if (m_artwork)
            return;
        try {
            m_artwork = std::make_shared<const PreparedReportArtwork>(EncodedReportArtwork::fromResources(),
                                                                      FieldValues::paintedCells({}));
        } catch (const ReportImageError&) {
            // Missing or damaged artwork: every file's report meets the fault itself and says so.
        }
    }

    std::shared_ptr<const PreparedReportArtwork> artwork() const
    {
        std::lock_guard lock(m_mutex);
        return m_artwork;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<const PreparedReportArtwork> m_artwork;
};

// The report and the export of such a file are made as the window makes them, on the rows it
// has, and the finding is the warning the window shows when it opens the file.
QString ratingRowsWarning(const AssessmentSession& session)
{
    const QString finding = session.ratingRowsFinding();
    if (finding.isEmpty())
        return {};
    return finding + QStringLiteral(" Навыки без строки оценки и строки без навыка не входят ни в отчет, ни "
                                    "в экспорт; создайте новую матрицу для этой версии вопросника.");
}

} // namespace

ProgramData ProgramData::inFolder(const QString& folder)
{
    // Found where the window finds them: beside the program, then in the installed data folder.
    const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
    return {findDataFile(QStringLiteral("Talvenor.db"), dir),
            findDataFile(QStringLiteral("Template.dat"), dir),
            QLocale::system().dateFormat(QLocale::ShortFormat)};
}

CliServices assessmentServices(const ProgramData& data)
{
    // Each call's session lives on its stack: both connections close on the thread that
    // opened them, before the call returns.
    CliServices services;
    services.check = [data](const QString& file) {
        return inRussian([&] {
            AssessmentSession session(data.contentPath, data.templatePath, data.shortDateFormat);
            session.openReadOnly(file);
            session.checkIntegrity();
            session.openQuestionnaire();
            requireRatingRowsOfQuestionnaire(session);
            session.record();
            return RevisionCheck{file, session.fileRevision(), session.programRevision()}.describe();
        });
    };
    const auto shared = std::make_shared<SharedReportArtwork>();
    services.prepareReports = [shared] { shared->prepare(); };
    services.report = [data, shared](const QString& file, const QString& imagePath, QString& warning) {
        return inRussian([&] {
            AssessmentSession session(data.contentPath, data.templatePath, data.shortDateFormat);
            session.openReadOnly(file);
            session.openQuestionnaire();
            warning = ratingRowsWarning(session);
            const std::shared_ptr<const PreparedReportArtwork> artwork = shared->artwork();
            return session.writeReport(imagePath, artwork.get()).points;
        });
    };
    services.reportDocument = [data](const QString& file, const QString& documentPath,
                                     const AssessorPost& post, QString& warning) {
        return inRussian([&] {
            AssessmentSession session(data.contentPath, data.templatePath, data.shortDateFormat);
            session.openReadOnly(file);
            session.openQuestionnaire();
            warning = ratingRowsWarning(session);
            AssessmentRecord record = session.record();
            addCarriedSummary(record);
            // A stored profile always has its dates. A document without the child's name and
            // dates is no document, as the window says too.
            if (!record.profile.assessmentDate.isValid())
                throw StoreError(ErrorMessage::noProfileYet(file, ErrorMessage::Where::CommandLine));
            saveReportDocument(record, documentPath, post);
            return record.points();
        });
    };
    services.compare = [data](const CliOptions& options, const ConsoleStreams& streams) {
        return runCompare(options, streams, [&data](const QString& file) {
            return inRussian(
                [&] { return readAssessmentRecord(data.contentPath, file, data.shortDateFormat); });
        });
    };
    services.history = [data](const CliOptions& options, const ConsoleStreams& streams) {
        // One session for every file: the questionnaire is connected and checked once.
        AssessmentSession session(data.contentPath, QString(), data.shortDateFormat);
        return runHistory(options, streams, [&session](const QString& file) {
            return inRussian([&] {
                session.openReadOnly(file);
                requireRatingRowsOfQuestionnaire(session);
                AssessmentRecord record = session.record();
                session.closeFile();
                return record;
            });
        });
    };
    services.list = [data](const CliOptions& options, const ConsoleStreams& streams) {
        return runList(options, streams, data.contentPath, data.shortDateFormat);
    };
    services.load = [data](const QString& file, QString& warning) {
        return inRussian([&] {
            AssessmentSession session(data.contentPath, data.templatePath, data.shortDateFormat);
            session.openReadOnly(file);
            session.openQuestionnaire();
            warning = ratingRowsWarning(session);
            return session.record();
        });
    };
    return services;
}
