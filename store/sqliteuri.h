#pragma once

#include <QString>

// SQLite opens files by URI so that it can be told never to create one. The URI carries no
// authority: SQLite refuses any host name ("invalid uri authority"), so a Windows network
// path \\server\share\child.tlv becomes file:////server/share/child.tlv.
namespace SqliteUri {

// absolutePath uses '/' separators, as QFileInfo gives it: "/home/a/child.tlv",
// "C:/Users/a/child.tlv" or "//server/share/child.tlv". Every character but letters, digits,
// "-._~", '/' and a drive letter's ':' is percent-encoded as UTF-8, so '?', '#', '%' and
// Cyrillic names reach SQLite as the path they are.
QString fromAbsolutePath(const QString& absolutePath);

} // namespace SqliteUri
