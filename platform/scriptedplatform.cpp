#include "scriptedplatform.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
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

void ScriptedPlatform::record(const Message& message)
{
    messages.append(message);
    if (onMessage)
        onMessage(messages.constLast());
}

void ScriptedPlatform::showMessage(QWidget*, const QString& text, const QString& caption, Icon icon)
{
    record({text, caption, icon});
}

bool ScriptedPlatform::showMessageWithAction(QWidget*, const QString& text, const QString& caption,
                                             Icon icon, const QString& actionText)
{
    record({text, caption, icon, actionText});
    return !m_actionAnswers.isEmpty() && m_actionAnswers.dequeue();
}

bool ScriptedPlatform::askToProceed(QWidget*, const QString& text, const QString& caption,
                                    const QString& acceptText)
{
    record({text, caption, Icon::Warning, acceptText, true});
    if (m_questionAnswers.isEmpty())
        throw std::logic_error("a question was asked but the test queued no answer");
    return m_questionAnswers.dequeue();
}

bool ScriptedPlatform::askPrint(QWidget*, QPrinter& printer)
{
    ++printDialogs;
    if (m_printAnswers.isEmpty())
        throw std::logic_error("a print dialog was shown but the test queued no answer");
    const std::optional<QString> pdfPath = m_printAnswers.dequeue();
    if (!pdfPath)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*pdfPath);
    return true;
}

bool ScriptedPlatform::openFile(const QString& path)
{
    openedFiles.append(path);
    return openFileWorks;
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
