#pragma once

#include <QString>

class Platform;

// Where the file dialogs open while no folder is remembered.
struct FirstFolder
{
    QString path;    // with native separators
    QString problem; // empty when path is Talvenor/ of the documents folder; else why it is not
};

// Talvenor/ in the documents folder, made when missing and owner-only on POSIX (it will hold
// children's assessments and reports): the one routine that makes the program's folders. The
// documents folder must be there. Returns the folder's path; empty, with the reason in a Russian
// sentence in problem, when it cannot be made or written to.
QString programFolder(const QString& documentsDir, QString* problem = nullptr);

// The folder Report.png goes to, ending in a separator: the executable's, or where that cannot
// take files (an installed program), Talvenor/ in the documents folder, made when missing. Empty,
// with the reason in a Russian sentence in problem, when neither can take it.
QString reportFolder(const QString& executableDir, const QString& documentsDir, QString* problem);

// Talvenor/ in the user's documents folder, made when missing (owner-only on POSIX: it will
// hold children's assessments). When it cannot be made or written to, the documents folder
// itself, and without one the home folder, with the reason in a Russian sentence. Never the
// program's own folder: a build folder is wiped by a clean build, an installed one by an update.
FirstFolder firstFolder(const QString& documentsDir);
FirstFolder firstFolder(const Platform& platform);

// The folder a file dialog opens in: the remembered one while it is still there, else the
// first folder (made when needed).
QString dialogStartFolder(const QString& rememberedFolder, const QString& documentsDir);
