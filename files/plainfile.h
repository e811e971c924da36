#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace Files {

// The first maxBytes bytes (at most) of the regular file at path, read without following a
// link and without blocking (a named pipe would wait for a writer that never comes); nullopt
// when path is missing, is no regular file or a link, or cannot be read.
std::optional<QByteArray> readRegular(const QString& path, qint64 maxBytes);

} // namespace Files
