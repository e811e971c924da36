#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The small files that lie beside a database: SQLite's journal and the lock that marks an
// assessment file as in use. Anyone may have put something else under their names (a named
// pipe, a device, a link); they are read without following a link, without blocking and only
// as far as such a file can reach.
namespace SideFiles {

enum class Kind { Missing, Regular, Other };

// What lies at path itself (a link is Other, whatever it points to).
Kind kindOf(const QString& path);

// Why the journal beside the database at path would hang SQLite or mix another file into it:
// it is a named pipe, a device, a folder or a link. A sentence naming both; empty when there is
// no journal or it is a plain file.
QString journalProblem(const QString& databasePath);

} // namespace SideFiles
