#include "sqliteuri.h"

namespace SqliteUri {

namespace {

bool keptAsIs(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~' || c == '/';
}

bool startsWithDriveLetter(const QString& path)
{
    return path.size() >= 3 && path.at(0).isLetter() && path.at(0).unicode() < 128 &&
           path.at(1) == QLatin1Char(':') && path.at(2) == QLatin1Char('/');
}

} // namespace

QString fromAbsolutePath(const QString& absolutePath)
{
    // "file:" then an empty authority ("//"); the path follows. A drive path gets a leading
    // '/', which SQLite drops again on Windows; a UNC path keeps its two slashes.
    const bool drive = startsWithDriveLetter(absolutePath);
    QString uri = QStringLiteral("file://");
    if (drive)
        uri += QLatin1Char('/') + absolutePath.left(2);
    else if (!absolutePath.startsWith(QLatin1Char('/')))
        uri += QLatin1Char('/');
    static const char hex[] = "0123456789ABCDEF";
    const QByteArray bytes = (drive ? absolutePath.mid(2) : absolutePath).toUtf8();
    for (const char c : bytes) {
        if (keptAsIs(c)) {
            uri += QLatin1Char(c);
        } else {
            const auto byte = static_cast<unsigned char>(c);
            uri += QLatin1Char('%');
            uri += QLatin1Char(hex[byte >> 4]);
            uri += QLatin1Char(hex[byte & 0xF]);
        }
    }
    return uri;
}

} // namespace SqliteUri
