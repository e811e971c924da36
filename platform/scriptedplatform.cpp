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

bool ScriptedPlatform::askYesNo(QWidget*, const QString& text, const QString& caption)
{
    questions.append({text, caption});
    if (m_questionAnswers.isEmpty())
        throw std::logic_error("a question was asked but the test queued no answer");
    return m_questionAnswers.dequeue();
}

std::optional<QString> ScriptedPlatform::nextAnswer(bool save, const FileDialogSettings& settings)
{
    dialogs.append({save, settings});
    if (m_answers.isEmpty())
        throw std::logic_error("a file dialog was shown but the test queued no answer");
    std::optional<QString> answer = m_answers.dequeue();
    // Like the real dialog, a name typed without extension gets the default one.
    if (answer && QFileInfo(*answer).suffix().isEmpty() && !settings.defaultExtension.isEmpty())
        *answer += QLatin1Char('.') + settings.defaultExtension;
    return answer;
}

std::optional<QString> ScriptedPlatform::askSaveFileName(QWidget*, const FileDialogSettings& settings)
{
    return nextAnswer(true, settings);
}

std::optional<QString> ScriptedPlatform::askOpenFileName(QWidget*, const FileDialogSettings& settings)
{
    return nextAnswer(false, settings);
}
