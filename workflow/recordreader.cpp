#include "recordreader.h"

#include "assessmentsession.h"

AssessmentRecord readAssessmentRecord(const QString& contentPath, const QString& path,
                                      const QString& shortDateFormat)
{
    // A reader never copies the template: it needs none.
    AssessmentSession session(contentPath, QString(), shortDateFormat);
    session.openReadOnly(path);
    // Connects the questionnaire the record's skills and values come from.
    session.startQuestionnaire();
    return session.record();
}
