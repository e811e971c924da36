#pragma once

#include <QString>

#include <stdexcept>

// What stopped an action, in a Russian sentence for the user that names the file and says what
// to do, with the engine's own words in brackets. The store's, the report image's and the
// document's errors derive from it, so whoever shows an error finds the sentence in one place;
// what() holds it in UTF-8.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {
    }
    QString message() const { return m_message; }

private:
    QString m_message;
};
