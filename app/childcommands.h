#pragma once

#include "caseload.h"

#include <QDate>
#include <QList>
#include <QString>

class AssessmentController;
class DocumentCommands;
class Platform;
class QWidget;
class WindowMessages;

// The window's commands over one child's assessments through the years: the next assessment
// begun from the open one, and the child's history. Failures leave as exceptions for the
// window's guard.
class ChildCommands
{
public:
    ChildCommands(AssessmentController& controller, Platform& platformLayer, WindowMessages& messages,
                  DocumentCommands& documents, QWidget* owner);

    // What «Новая оценка этого ребёнка…» made.
    struct NewAssessment
    {
        QString path; // empty when none was made
        QString notice;
    };
    // «Новая оценка этого ребёнка…»: the file of a new assessment of the open file's child, made
    // where the assessor chooses (proposed beside the open file under the child's name and
    // today's date; never over an existing file), the profile with today's date, the yes answers
    // and the ratings carried over. The window then opens it.
    NewAssessment NewAssessmentOfChild(const QDate& today = QDate::currentDate());
    // «История ребёнка…»: the open file's child's assessments in its folder, offered in the
    // files dialog; the history of the files kept, saved as the other documents.
    void HistoryOfChild();
    // The files dialog with entries, then the history of the files kept; owner: the window the
    // dialog stands over.
    void HistoryOfEntries(const QList<CaseloadEntry>& entries, QWidget* owner);
    // The assessments of a folder as the caseload shows them, in the list's order.
    QList<CaseloadEntry> ReadFolder(const QString& folder, const QStringList& alsoFiles = {}) const;

private:
    // False, after saying so, when no file is open or its profile was never stored.
    bool requireChild(const QString& noFile);

    AssessmentController& m_controller;
    Platform& m_platformLayer;
    WindowMessages& m_messages;
    DocumentCommands& m_documents;
    QWidget* m_owner;
};
