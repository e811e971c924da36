#pragma once

#include "fieldholder.h"

#include <QString>

class QComboBox;
class TfrmMain;

// The window's routines: each reads the widgets of the one main window, calls its assessment
// session and fills the widgets with what came back.

// File commands and the profile.
void CreateMatrix(TfrmMain& form);
void OpenMatrix(TfrmMain& form);
// The open command once a file is chosen: the file's check with its refusal box (nothing
// switches then), or the switch to its profile. Returns whether the file is now open.
bool OpenExistingMatrix(TfrmMain& form, const QString& path);
// Opens one of the recently used files of the "Файл" menu; a file that is gone is taken off
// the list with a message.
void OpenRecentMatrix(TfrmMain& form, const QString& path);
void OpenUserDB(TfrmMain& form, int mode);
bool ProfileComplete(const TfrmMain& form);
void SaveProfileAndStart(TfrmMain& form);

// The rating view: building, tearing down, and the yes state that decides about it.
void ShowSkills(TfrmMain& form);
void ClearSkillsAway(TfrmMain& form);
void CheckYesState(TfrmMain& form);
// Stores the comments the assessor changed into the connected file, traces the panels and
// frees them; the part of the teardown that a file switch and a rebuild also need. When a
// comment cannot be stored, nothing is freed and the failure is thrown.
void StoreAndReleaseView(TfrmMain& form);
// Whether the box of a field panel holds typing that is not stored.
bool CommentChanged(const TFieldHolder& holder);
// Stores every comment the assessor changed on this screen, and nothing else: a comment only
// looked at never overwrites what another window may have stored meanwhile. Throws a StoreError
// that says the text stays on screen and can be stored once the cause is gone; whatStops (a
// sentence and a blank) says what did not happen because of it.
void StoreChangedComments(TfrmMain& form, const QString& whatStops = {});

// Rating selector helpers.
int SelectedRating(const QComboBox* selector);
// Sizes the scroll box's content around the field panels: as tall as they stack and at least
// as wide as the scroll box shows, wider when the window was made narrower than the view was
// built for (the scroll box then scrolls sideways). With wholeView false the height stays.
void FitScrollContent(TfrmMain& form, bool wholeView = true);

// «Экспорт…»: the comments on screen stored, then the open assessment saved as CSV or JSON.
void ExportAssessment(TfrmMain& form);

// The report.
// The folder Report.png goes to, ending in a separator: the executable's, or where that cannot
// take files (an installed program), Talvenor/ in the user's documents, made when missing.
QString ReportFolder(TfrmMain& form);
void InitArrFields(TfrmMain& form);
void ArrangeReportFields(TfrmMain& form);
void ResortInternalOutput(TfrmMain& form);
