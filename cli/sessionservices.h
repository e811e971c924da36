#pragma once

#include "commandline.h"

#include <QString>

// Where the verbs find what the window finds beside the program: the questionnaire database
// and the template, and the locale's short date format the profile dates are read with.
struct ProgramData
{
    QString contentPath;  // Talvenor.db
    QString templatePath; // Template.dat
    QString shortDateFormat;

    // The data files in folder (the executable's), and the system locale's date format.
    static ProgramData inFolder(const QString& folder);
};

// The verbs over real assessment files. Every call makes its own assessment session on the
// thread it runs on, opens the file read-only (not a byte of it changes) and closes both
// databases before it returns, so that any number of calls may run at once.
//   check:  the file's own check as for reading, SQLite's full integrity check, and a read of
//           the whole assessment, so that a file check passes is one report and export can read;
//   report: the field values computed from the ratings (nothing stored), the image written
//           under a temporary name and renamed into place;
//   reportDocument: the same for the report document (PDF), refused for a file whose profile
//           was never stored;
//   load:   the whole assessment as plain values;
//   compare: runCompare() over two files read as plain values.
// Failures leave as exceptions whose what() is a Russian sentence naming the file.
CliServices assessmentServices(const ProgramData& data);
