/*
 * Stands in for the desktop in tests: requests are recorded, then answered from queues the test
 * filled beforehand, without showing a window. Answers are used up one per call, in the order
 * queued. Questions, file dialogs and print dialogs throw std::logic_error when their queue is
 * empty, so an unexpected one fails instead of waiting for a person. Recording comes before
 * answering, so a call that throws has still left its trace.
 */
#include "scriptedplatform.h"

#include <QDir>
#include <QFileInfo>
#include <QPrinter>
#include <QStandardPaths>
#include <stdexcept>

// absolutePath() drops a trailing separator before one is added, so "build" and "build/" give the
// same folder.
ScriptedPlatform::ScriptedPlatform(const QString& executableDir)
    : documentsFolder(
          QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))),
      m_executableDir(QDir::toNativeSeparators(QDir(executableDir).absolutePath() + QLatin1Char('/')))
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
    // The message is stored first, so a callback that looks into the list already finds it there.
    if (onMessage)
        onMessage(messages.constLast());
}

void ScriptedPlatform::showMessage(QWidget*, const QString& text, const QString& caption, Icon icon)
{
    record({text, caption, icon});
}

bool ScriptedPlatform::showMessageWithAction(QWidget*, const QString& text, const QString& caption, Icon icon,
                                             const QString& actionText, MessageButton defaultButton)
{
    record({text, caption, icon, actionText, false, defaultButton});
    // Unlike the questions, an empty queue here means OK. Enter presses the default button, so it
    // gives true only when defaultButton is Action; Escape counts as OK.
    switch (m_actionAnswers.isEmpty() ? ActionAnswer::Ok : m_actionAnswers.dequeue()) {
    case ActionAnswer::Action:
        return true;
    case ActionAnswer::Enter:
        return defaultButton == MessageButton::Action;
    case ActionAnswer::Ok:
    case ActionAnswer::Escape:
        break;
    }
    return false;
}

Platform::KeepAnswer ScriptedPlatform::askStoreOrDiscard(QWidget*, const QString& text,
                                                         const QString& caption)
{
    record({text, caption, Icon::Warning, QStringLiteral("Сохранить"), true});
    if (m_keepAnswers.isEmpty())
        throw std::logic_error("a question whether to store was asked but the test queued no answer");
    return m_keepAnswers.dequeue();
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
    printDocumentName = printer.docName();
    if (m_printAnswers.isEmpty())
        throw std::logic_error("a print dialog was shown but the test queued no answer");
    // An answer without a path plays a cancelled dialog and leaves the printer untouched. A path
    // sends the output to a PDF file there, so the test needs no real printer.
    const std::optional<QString> pdfPath = m_printAnswers.dequeue();
    if (!pdfPath)
        return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*pdfPath);
    return true;
}

bool ScriptedPlatform::openFile(const QString& path)
{
    // The path is recorded even when openFileWorks makes the call report failure.
    openedFiles.append(path);
    return openFileWorks;
}

ScriptedPlatform::Answer ScriptedPlatform::nextAnswer(const DialogCall& call)
{
    dialogs.append(call);
    if (m_answers.isEmpty())
        throw std::logic_error("a file dialog was shown but the test queued no answer");
    Answer answer = m_answers.dequeue();
    // Like the real dialog, a name typed without extension gets the default one, or the
    // chosen type's where the dialog offers several.
    const QString extension = call.offersTypes ? extensionOfType(call.settings.filter, answer.typeIndex)
                                               : call.settings.defaultExtension;
    // With the extension "png", "out/report" becomes "out/report.png", while "out/report.v2"
    // already has the suffix "v2" and stays. A cancelled answer has no path to extend.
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

std::optional<QString> ScriptedPlatform::askFolder(QWidget*, const FileDialogSettings& settings)
{
    FileDialogSettings folderSettings = settings;
    folderSettings.defaultExtension.clear(); // a folder gets no extension
    // The changed copy is also what gets recorded, so the dialogs list shows a folder request with
    // an empty default extension.
    return nextAnswer({false, folderSettings, false, true}).path;
}

std::optional<Platform::SaveChoice> ScriptedPlatform::askSaveFileAndType(QWidget*,
                                                                         const FileDialogSettings& settings)
{
    const Answer answer = nextAnswer({true, settings, true});
    if (!answer.path)
        return std::nullopt;
    return SaveChoice{*answer.path, answer.typeIndex};
}
