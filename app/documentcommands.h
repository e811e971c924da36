#pragma once

class TfrmMain;

// The window's document commands, in the «Файл» menu. Each first stores the comments on screen
// into the assessment file and reads the assessment with its values computed from the ratings;
// without an open assessment file each says so and writes nothing. Failures leave as
// exceptions for the window's guard.

// The report document saved as PDF where the user chooses (proposed: the child's name and the
// assessment date, in the documents' folder), then offered to open.
void SaveReportDocument(TfrmMain& form);
// The report document printed on the printer the system's print dialog sets up.
void PrintReportDocument(TfrmMain& form);
// Another assessment file, chosen by the user and opened read-only beside the open one, compared
// with it; the comparison document saved and offered as the report document is.
void CompareWithOtherAssessment(TfrmMain& form);
