/*
 * Carries the message as UTF-8 and converts it back on reading.
 */
#include "documenterror.h"

DocumentError::DocumentError(const QString& message) : std::runtime_error(message.toUtf8().toStdString())
{
}

QString DocumentError::message() const
{
    return QString::fromUtf8(what());
}
