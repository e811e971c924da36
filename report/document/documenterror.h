#pragma once

#include <QString>

#include <stdexcept>

// A document could not be made, printed or saved. The message is a Russian sentence for the
// user that says what went wrong and what to do; what() holds it in UTF-8.
class DocumentError : public std::runtime_error
{
public:
    explicit DocumentError(const QString& message);
    QString message() const;
};
