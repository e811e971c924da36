#pragma once

#include "caseload.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class Platform;
class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItemModel;
class QTableView;

// «Оценки в папке…»: every assessment file of a folder in a table, one row per file, as the
// list command prints them: the child, the dates, the age, the points, the questionnaire and how
// many skills are rated; a file that cannot be read shows its reason. Sorted by a click on a
// column, filtered by the child's name; Enter or a double click opens the chosen file in the
// main window, and «История ребёнка…» makes the history of the chosen child. Nothing of any file
// is written.
class CaseloadWindow : public QWidget
{
    Q_OBJECT

public:
    enum Column {
        ChildColumn,
        BirthColumn,
        DateColumn,
        AgeColumn,
        PointsColumn,
        RevisionColumn,
        RatedColumn,
        FileColumn,
        ColumnCount
    };

    CaseloadWindow(Platform& platformLayer, QWidget* parent);
    ~CaseloadWindow() override;

    // Shows the assessments of folder, read with reader (the files in the order of the list).
    void showFolder(const QString& folder, const QList<CaseloadEntry>& entries);
    QString folder() const { return m_folder; }
    // The entry of the row chosen in the table; nothing when no row is chosen.
    std::optional<CaseloadEntry> chosenEntry() const;
    QList<CaseloadEntry> entries() const { return m_entries; }

signals:
    // Enter or a double click on a readable file.
    void openRequested(const QString& path);
    // «История ребёнка…» on a row of a child: the child's readable assessments in the folder.
    void historyRequested(const QList<CaseloadEntry>& entries);
    // «Другая папка…».
    void otherFolderRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void openChosen();
    void historyOfChosen();
    void say(const QString& text);
    void showDetails();

    Platform& m_platformLayer;
    QString m_folder;
    QList<CaseloadEntry> m_entries;
    QLabel* lblFolder = nullptr;
    QLabel* lblDetails = nullptr;
    QLineEdit* edtFilter = nullptr;
    QTableView* tblCaseload = nullptr;
    QStandardItemModel* m_model = nullptr;
    QSortFilterProxyModel* m_filter = nullptr;
};
