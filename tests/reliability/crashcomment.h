#pragma once

#include <QString>

// The comment the crash driver writes with a given serial: several lines, quotes and a
// semicolon, long enough to span more than one page of the file now and then.
inline QString crashComment(quint32 serial)
{
    return QStringLiteral("Комментарий №%1; \"в кавычках\"\r\n").arg(serial) +
           QStringLiteral("строка ").repeated(int(serial % 7) * 150 + 1);
}
