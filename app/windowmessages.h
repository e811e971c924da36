#pragma once

#include "errormessage.h"
#include "platform.h"

#include <QString>

// What the screens ask of the window they stand in: a message box or a question owned by it,
// and one guard around an action. Only the main window says anything to the assessor.
class WindowMessages
{
public:
    virtual ~WindowMessages() = default;

    // Shows a message box owned by the main window.
    virtual void ShowMessage(const QString& text, const QString& caption, Platform::Icon icon) = 0;
    // Asks a question in a box owned by the main window with acceptText and «Отмена»; true when
    // the user accepted.
    virtual bool AskToProceed(const QString& text, const QString& caption, const QString& acceptText) = 0;

    void ShowError(const QString& text)
    {
        ShowMessage(text, QStringLiteral("Ошибка"), Platform::Icon::Error);
    }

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
    WindowMessages(const WindowMessages&) = default;
    WindowMessages& operator=(const WindowMessages&) = default;
};
