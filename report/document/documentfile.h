#pragma once

#include <QByteArray>
#include <QString>

// Writes a finished document to path. The bytes go to a temporary file in the same folder that
// replaces path only when it is complete, so a failed save leaves no partial document and
// keeps the previous one. Throws DocumentError naming the file.
void writeDocumentFile(const QByteArray& bytes, const QString& path);
