#pragma once

#include "caseload.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class CaseloadReader;
class Platform;
class QListWidget;
class QPushButton;

// «История ребёнка…»: the assessments the history is made of, in the order of their dates. It
// starts with the assessments of the child found in the folder; the assessor adds files from
// anywhere (each read at once: a file that cannot be read is named and not added) and removes
// the ones the history should leave out. «Составить» needs two of them at least.
class HistoryFilesDialog : public QDialog
{
    Q_OBJECT

public:
    HistoryFilesDialog(const QList<CaseloadEntry>& entries, const CaseloadReader& reader,
                       Platform& platformLayer, QWidget* parent);
    ~HistoryFilesDialog() override;

    QStringList files() const;

    // Adds the assessment file at path, as «Добавить…» does once a file is chosen; false, after
    // saying why, when it cannot be read or has no profile.
    bool addFile(const QString& path);

private:
    void addChosenFile();
    void removeSelected();
    void showEntries();

    QList<CaseloadEntry> m_entries;
    const CaseloadReader& m_reader;
    Platform& m_platformLayer;
    QListWidget* lstFiles = nullptr;
    QPushButton* btnRemove = nullptr;
    QPushButton* btnMake = nullptr;
};
