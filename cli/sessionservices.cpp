#include "sessionservices.h"

#include "assessmentsession.h"
#include "datalocation.h"
#include "errormessage.h"
#include "reportimage.h"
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
    } catch (const std::exception& error) {
        throw std::runtime_error(ErrorMessage::of(error).toStdString());
    }
}

} // namespace

ProgramData ProgramData::inFolder(const QString& folder)
{
    // Found where the window finds them: beside the program, then in the installed data folder.
    const QString dir = QDir(folder).absolutePath() + QLatin1Char('/');
    return {findDataFile(QStringLiteral("Talvenor.db"), dir), findDataFile(QStringLiteral("Template.dat"), dir),
            QLocale::system().dateFormat(QLocale::ShortFormat)};
}

CliServices assessmentServices(const ProgramData& data)
{
    // Each call's session lives on its stack: both connections close on the thread that
    // opened them, before the call returns.
    CliServices services;
    services.check = [data](const QString& file) {
        inRussian([&] {
            AssessmentSession session(data.contentPath, data.templatePath, data.shortDateFormat);
            session.openReadOnly(file);
            session.checkIntegrity();
            session.openQuestionnaire();
            session.record();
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
