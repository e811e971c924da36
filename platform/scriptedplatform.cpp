#include "scriptedplatform.h"

#include <QDir>
#include <QFileInfo>
#include <stdexcept>

ScriptedPlatform::ScriptedPlatform(const QString& executableDir)
    : m_executableDir(QDir::toNativeSeparators(QDir(executableDir).absolutePath() + QLatin1Char('/')))
{
}

QStringList ScriptedPlatform::messageTexts() const
{
    QStringList texts;
    for (const Message& m : messages)
        texts.append(m.text);
    return texts;
}

void ScriptedPlatform::showMessage(QWidget*, const QString& text, const QString& caption, Icon icon)
{
    messages.append({text, caption, icon});
    if (onMessage)
        onMessage(messages.constLast());
}

ScriptedPlatform::Answer ScriptedPlatform::nextAnswer(const DialogCall& call)
{
    dialogs.append(call);
    if (m_answers.isEmpty())
        throw std::logic_error("a file dialog was shown but the test queued no answer");
    Answer answer = m_answers.dequeue();
    // Like the real dialog, a name typed without extension gets the default one, or the
    // chosen type's where the dialog offers several.
    const QString extension = call.offersTypes
                                  ? extensionOfType(call.settings.filter, answer.typeIndex)
                                  : call.settings.defaultExtension;
    if (answer.path && QFileInfo(*answer.path).suffix().isEmpty() && !extension.isEmpty())
        *answer.path += QLatin1Char('.') + extension;
    return answer;
}

std::optional<QString> ScriptedPlatform::askSaveFileName(QWidget*, const FileDialogSettings& settings)
{
    return nextAnswer({true, settings}).path;
}

std::optional<QString> ScriptedPlatform::askOpenFileName(QWidget*, const FileDialogSettings& settings)
{
    return nextAnswer({false, settings}).path;
}

std::optional<Platform::SaveChoice> ScriptedPlatform::askSaveFileAndType(QWidget*,
                                                                         const FileDialogSettings& settings)
{
    const Answer answer = nextAnswer({true, settings, true});
    if (!answer.path)
        return std::nullopt;
    return SaveChoice{*answer.path, answer.typeIndex};
}
