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
