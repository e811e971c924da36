#pragma once

#include <QString>
#include <stdexcept>

// The one error the stores raise: it carries the database's own message (or ours,
// in Russian) and is shown to the user by the window that ran the action.
class StoreError : public std::runtime_error
{
public:
    // Busy: another program held the file past the wait; the file itself may be sound.
    enum class Kind { Failure, Busy };

    explicit StoreError(const QString& message, Kind kind = Kind::Failure)
        : std::runtime_error(message.toStdString()), m_message(message), m_kind(kind)
    {
    }
    QString message() const { return m_message; }
    Kind kind() const { return m_kind; }

private:
    QString m_message;
    Kind m_kind;
};
