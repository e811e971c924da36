#pragma once

#include "nativefile.h"

#include <QString>

// The sentences the user reads when a file cannot be written or read, each naming the file or
// folder and what to do, with the system's own words in brackets where they help. Written once
// here, so that the window and the command line say the same thing.
namespace FileReasons {

QString noName();
// Why path could not be created or replaced, from what the system said.
QString ofFault(const QString& path, const NativeFile::Result& result);
// What went wrong alone, without advice ("нет права на запись в папку «…» (Permission denied)"),
// for a sentence of the caller's own where the user chose no name and no folder.
QString causeOf(const QString& path, const NativeFile::Result& result);
QString isFolder(const QString& path);
QString readOnly(const QString& path);
QString notAFile(const QString& path);
// path is an assessment file, an input of the action or a data file of the program: an output
// there would destroy it.
QString wouldReplaceRecord(const QString& path);
QString cannotRead(const QString& path, const QString& words);

} // namespace FileReasons
