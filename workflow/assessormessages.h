#pragma once

#include "platform.h"

#include <QString>

// What the assessment controller asks or tells the assessor while it decides: whether to open a
// file another window holds, whether to bring an older file up to date, why a file is refused.
// The window answers with modal boxes; tests answer without a person.
class AssessorMessages
{
public:
    virtual ~AssessorMessages() = default;

    // A box with one button.
    virtual void ShowMessage(const QString& text, const QString& caption, Platform::Icon icon) = 0;
    // A question with acceptText and «Отмена»; true when the assessor accepted.
    virtual bool AskToProceed(const QString& text, const QString& caption, const QString& acceptText) = 0;
    // Whether a box waits for the assessor right now: nothing is stored behind it.
    virtual bool IsWaitingForAnswer() const { return false; }

    void ShowError(const QString& text)
    {
        ShowMessage(text, QStringLiteral("Ошибка"), Platform::Icon::Error);
    }

protected:
    AssessorMessages() = default;
    AssessorMessages(const AssessorMessages&) = default;
    AssessorMessages& operator=(const AssessorMessages&) = default;
};
