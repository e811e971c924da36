#pragma once

#include "assessmentrecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

class AssessmentController;
class Platform;
class QWidget;
class WindowMessages;

// The window's document commands, in the «Файл» menu. Each first stores the comments on screen
// into the assessment file and reads the assessment with its values computed from the ratings;
// without an open assessment file each says so and writes nothing. Failures leave as
// exceptions for the window's guard.
class DocumentCommands
{
public:
    // owner: the window the dialogs stand over.
    DocumentCommands(AssessmentController& controller, Platform& platformLayer, WindowMessages& messages,
                     QWidget* owner);

    // The report document saved as PDF where the user chooses (proposed: the child's name and
    // the assessment date, in the documents' folder), then offered to open.
    void SaveReportDocument();
    // The report document printed on the printer the system's print dialog sets up.
    void PrintReportDocument();
    // Another assessment file, chosen by the user and opened read-only beside the open one,
    // compared with it; the comparison document saved and offered as the report document is.
    void CompareWithOtherAssessment();
    // «Экспорт…»: the comments on screen stored, then the open assessment saved as CSV or JSON.
    void ExportAssessment();
    // The history document of the assessments in files, one child's over the years: each file
    // read (a file that cannot be read is named and nothing is made), the assessments of another
    // child made only when the assessor accepts the warning; saved and offered as the report
    // document is.
    void SaveHistory(const QStringList& files);

private:
    // What saveDocument() needs to know about one document.
    struct DocumentToSave
    {
        QByteArray pdf;
        QString proposedName;
        QString dialogTitle;
        QString savedText; // "... «%1»." with the path
        // The assessment files it is made from, which it must never replace.
        QStringList assessmentFiles;
    };

    bool requireOpenFile(const QString& refusal);
    std::optional<AssessmentRecord> openAssessment();
    void saveDocument(const DocumentToSave& document);

    AssessmentController& m_controller;
    Platform& m_platformLayer;
    WindowMessages& m_messages;
    QWidget* m_owner;
};
