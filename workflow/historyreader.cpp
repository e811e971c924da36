#include "historyreader.h"

#include "assessmentsession.h"
#include "errormessage.h"
#include "usererror.h"

#include <exception>

QList<AssessmentRecord>
readAssessmentRecords(const QString& contentPath, const QStringList& files, const QString& shortDateFormat,
                      const std::function<void(const QString&, const QString&)>& failed)
{
    // A reader never copies the template: it needs none.
    AssessmentSession session(contentPath, QString(), shortDateFormat);
    QList<AssessmentRecord> records;
    for (const QString& file : files) {
        try {
            session.openReadOnly(file);
            if (const QString finding = session.ratingRowsFinding(); !finding.isEmpty())
                throw UserError(finding);
            records << session.record();
            session.closeFile();
        } catch (const UserError& error) {
            session.closeFile();
            failed(file, error.message());
        } catch (const std::exception& error) {
            session.closeFile();
            failed(file, ErrorMessage::of(error));
        }
    }
    return records;
}
