#pragma once

#include <QString>

// What the assessor is told when another program holds the assessment file and a save must
// wait for it: who holds it, where that can be told (a window of this program and whose it is,
// or another program by its name and process number), and what to do.
namespace HeldFile {

// "программа «sqlite3» (процесс 1234)", "окно программы Талвенор, в котором файл открыл
// пользователь ivanova на компьютере PC-12"…; a general phrase when no one can be named.
QString whoHolds(const QString& path);
// The whole sentence: the file, who holds it and what to do.
QString busySentence(const QString& path);

} // namespace HeldFile
