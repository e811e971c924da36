#pragma once

#include <QByteArray>
#include <QString>

// Writes data to path under a temporary name and renames it into place, so that a reader
// never sees half a file and a failure leaves an earlier file as it was. Returns an empty
// string on success, otherwise a Russian sentence naming the file, with the system's words in
// brackets.
QString writeFileAtomically(const QString& path, const QByteArray& data);
