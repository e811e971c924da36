#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

class QComboBox;
class QFrame;
class QLabel;
class QPlainTextEdit;
class TfrmMain;

// One category block of a field panel. The records only refer to controls; the panel
// owns them.
struct TSkill
{
    qint32 intCat = 0;
    QLabel* imgCat = nullptr;
    QLabel* lblCat = nullptr;
    QVector<qint32> RowIDs;
    QStringList txtSkills;
    QVector<QLabel*> lblSkills;
    QVector<QComboBox*> cbxSkills;
};

// One field panel of the rating view.
struct TFieldHolder
{
    qint32 Num = 0;
    qint32 FieldVal = 0;
    qint32 MaxNum = 0;
    QPointer<QFrame> Panel;
    QVector<TSkill> Skills;
    QPlainTextEdit* memComment = nullptr;
};

// The routines behind the window's commands. Each acts on the one main window.

// File commands and the profile.
void CreateMatrix(TfrmMain& form);
void OpenMatrix(TfrmMain& form);
bool CopyTemplate(TfrmMain& form, const QString& destination, QString* reason = nullptr);
void OpenUserDB(TfrmMain& form, int mode);
bool ProfileComplete(const TfrmMain& form);
void SaveProfileAndStart(TfrmMain& form);

// The rating view: building, tearing down, and the yes state that decides about it.
void ShowSkills(TfrmMain& form);
void ClearSkillsAway(TfrmMain& form);
void CheckYesState(TfrmMain& form);
// Stores the comment of every field panel on screen into the connected file and frees
// the panels; the part of the teardown that a file switch and a rebuild also need.
void StoreAndReleaseView(TfrmMain& form);
// Stores the comments on screen without touching the view.
void StoreViewComments(TfrmMain& form);

// Rating selector helpers.
int SelectedRating(const QComboBox* selector);

// The report.
void InitArrFields(TfrmMain& form);
void ArrangeReportFields(TfrmMain& form);
void ResortInternalOutput(TfrmMain& form);

// Comment text as stored (lines separated by CR LF) and as the box shows it.
QString CommentForStore(const QString& boxText);
QString CommentForBox(const QString& stored);
