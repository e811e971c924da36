#include "sessionservices.h"

#include "assessmentsession.h"
#include "comparecommand.h"
#include "datalocation.h"
#include "documenterror.h"
#include "documentfile.h"
#include "errormessage.h"
#include "recordreader.h"
#include "reportdocument.h"
#include "reportimage.h"
#include "revisionupdate.h"
#include "storeerror.h"

#include <QDir>
#include <QLocale>

#include <exception>
#include <stdexcept>

namespace {

// Our own errors carry their sentence already; anything else (out of memory, a library's
// fault) becomes the sentence the window would show, so that no line of standard error is in
// a library's words alone.
template <typename Body> auto inRussian(Body&& body)
{
    try {
        return body();
    } catch (const StoreError&) {
        throw;
    } catch (const ReportImageError&) {
        throw;
    } catch (const DocumentError&) {
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(ErrorMessage::of(error).toStdString());
    }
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
            session.record();
            return RevisionCheck{file, session.fileRevision(), session.programRevision()}.describe();
        });
    };
    services.report = [data](const QString& file, const QString& imagePath) {
        return inRussian([&] {
            AssessmentSession session(data.contentPath, data.templatePath, data.shortDateFormat);
            session.openReadOnly(file);
            session.openQuestionnaire();
            return session.writeReport(imagePath).points;
        });
    };
    services.reportDocument = [data](const QString& file, const QString& documentPath) {
        return inRussian([&] {
            const AssessmentRecord record =
                readAssessmentRecord(data.contentPath, file, data.shortDateFormat);
            // A stored profile always has its dates. A document without the child's name and
            // dates is no document, as the window says too.
            if (!record.profile.assessmentDate.isValid())
                throw StoreError(QStringLiteral("В файле «%1» еще нет анкеты ребенка: откройте его в "
                                                "окне программы, заполните анкету и нажмите «Далее», "
                                                "затем повторите.")
                                     .arg(QDir::toNativeSeparators(file)));
            writeDocumentFile(reportDocumentPdf(record), documentPath);
            return record.points();
        });
    };
    services.compare = [data](const CliOptions& options, const ConsoleStreams& streams) {
        return runCompare(options, streams, [&data](const QString& file) {
            return inRussian(
                [&] { return readAssessmentRecord(data.contentPath, file, data.shortDateFormat); });
        });
    };
    services.load = [data](const QString& file) {
        return inRussian([&] {
            AssessmentSession session(data.contentPath, data.templatePath, data.shortDateFormat);
            session.openReadOnly(file);
            session.openQuestionnaire();
            return session.record();
        });
    };
    return services;
}
