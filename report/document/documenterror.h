#pragma once

#include "usererror.h"

// A document could not be made, printed or saved: the sentence says what went wrong and what to
// do.
class DocumentError : public UserError
{
public:
    using UserError::UserError;
};
