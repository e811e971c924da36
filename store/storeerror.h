#pragma once

#include "usererror.h"

// The one error the stores raise: our sentence with the database's own words in brackets, shown
// to the user by the window that ran the action.
class StoreError : public UserError
{
public:
    // Busy: another program held the file past the wait; the file itself may be sound.
    enum class Kind { Failure, Busy };

    explicit StoreError(const QString& message, Kind kind = Kind::Failure) : UserError(message), m_kind(kind)
    {
    }
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};
