#pragma once

#include <QString>

class QSqlError;

// The sentences the user reads when SQLite refuses a file: one for each reason the program
// can meet (not a database, busy, read-only, disk full, damaged, no access...), in Russian,
// naming the file and what to do, with the engine's own English words once, in brackets, at
// the end for whoever looks into the file. Written once here, so that an open, a read and a
// write that fail for the same reason say the same thing.
namespace SqliteReasons {

// The engine's words as they close a sentence: " (words)", once, without a stop of their own
// (so that the sentence ends "(words)." and never "(words.)."), their own brackets made square;
// empty when there are none.
QString bracketed(const QString& engineWords);
// SQLite's primary result code of error (its extended code less the detail), or 0.
int primaryCode(const QSqlError& error);
// SQLITE_BUSY and SQLITE_LOCKED: another program held the file past the wait.
bool isBusy(const QSqlError& error);
// The sentence for the file at path.
QString of(const QSqlError& error, const QString& path);
// The same from the result code (extended or primary) and the engine's words.
QString of(int code, const QString& engineWords, const QString& path);

} // namespace SqliteReasons
