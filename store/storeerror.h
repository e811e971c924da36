#pragma once

#include <QString>
#include <stdexcept>

// The one error the stores raise: it carries the database's own message (or ours,
// in Russian) and is shown to the user by the window that ran the action.
class StoreError : public std::runtime_error
{
public:
    explicit StoreError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
