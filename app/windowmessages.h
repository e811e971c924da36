#pragma once

#include "assessormessages.h"
#include "errormessage.h"
#include "platform.h"

#include <QString>

// What the screens ask of the window they stand in: a message box or a question owned by it,
// and one guard around an action. Only the main window says anything to the assessor.
class WindowMessages : public AssessorMessages
{
public:
    // Runs one user or program action; any failure is shown in an error box and the steps done
    // before it stay done. Returns false when the action failed.
    template <typename Action> bool Guarded(Action&& action)
    {
        try {
            action();
            return true;
        } catch (const std::exception& error) {
            ShowError(ErrorMessage::of(error));
        } catch (...) {
            ShowError(ErrorMessage::unknown());
        }
        return false;
    }

protected:
    WindowMessages() = default;
};
