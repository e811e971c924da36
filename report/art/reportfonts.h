#pragma once

#include <QFont>
#include <QStringList>

// The type of the report sheet: DejaVu Sans, loaded from its own files so that the artwork
// does not depend on which fonts the build machine's font configuration prefers.
// Sizes are in pixels at 600 dpi (one point is 600 / 72 pixels).
struct ReportFonts
{
    QFont cellCode;
    QFont cellCaption;
    QFont levelWord;
    QFont levelNumber;
    QFont levelLabel;
    QFont groupName;
    QFont legendLabel;

    // Loads the font files; returns false with a message in error when one is missing.
    static bool load(ReportFonts& fonts, QString& error);

    // Makes the font files known to Qt's font database, once per process; false with a message
    // in error when one is missing. load() does it first; a Windows build, which carries the
    // files inside the program, does it at start, so that the window's fallback face is there.
    static bool registerFiles(QString& error);

    // What registerFiles() says when these files are missing, naming the Debian packages that
    // hold them: DejaVu Sans in fonts-dejavu-core, DejaVu Sans Condensed in fonts-dejavu-extra.
    static QString missingFilesMessage(const QStringList& missing);
};
