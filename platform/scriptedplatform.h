#pragma once

#include "platform.h"

#include <QList>
#include <QMap>
#include <QQueue>
#include <QStringList>

#include <functional>

// A platform for tests: records every message box and answers file dialogs, questions and
// print dialogs from queues. A test checks at its end that every queued answer was used.
class ScriptedPlatform : public Platform
{
public:
    struct Message
    {
        QString text;
        QString caption;
        Icon icon;
        // The second button of a message with an action, or the accept button of a question;
        // empty for a plain message box.
        QString actionText = {};
        bool question = false;
        // The button Enter presses in a message with an action.
        MessageButton defaultButton = MessageButton::Ok;
    };
    // How the user closes the next message with an action: with one of its buttons, with
    // Enter (its default button) or with Escape (OK, as the interface says).
    enum class ActionAnswer { Ok, Action, Enter, Escape };
    struct DialogCall
    {
        bool save;
        FileDialogSettings settings;
        bool offersTypes = false;
        bool folder = false; // a folder dialog
    };

    explicit ScriptedPlatform(const QString& executableDir);

    // Queue the answer of the next file dialog; nullopt means the user cancels. typeIndex: the
    // file type chosen in a dialog that offers several.
    void answerNextFileDialog(const std::optional<QString>& path, int typeIndex = 0)
    {
        m_answers.enqueue({path, typeIndex});
    }
    // Queue the answer of the next question (askToProceed): true accepts, false cancels.
    void answerNextQuestion(bool accept) { m_questionAnswers.enqueue(accept); }
    // Queue the choice in the next message with an action: true presses the action button.
    // Without a queued choice such a message is closed with OK.
    void answerNextAction(bool chooseAction)
    {
        m_actionAnswers.enqueue(chooseAction ? ActionAnswer::Action : ActionAnswer::Ok);
    }
    void answerNextAction(ActionAnswer answer) { m_actionAnswers.enqueue(answer); }
    // Queue the answer of the next question whether to store or discard (askStoreOrDiscard).
    void answerNextStoreOrDiscard(KeepAnswer answer) { m_keepAnswers.enqueue(answer); }
    // Queue the answer of the next print dialog: the printer prints into a PDF file at path;
    // nullopt means the user cancels.
    void answerNextPrintDialog(const std::optional<QString>& pdfPath) { m_printAnswers.enqueue(pdfPath); }
    bool allAnswersUsed() const
    {
        return m_answers.isEmpty() && m_questionAnswers.isEmpty() && m_actionAnswers.isEmpty() &&
               m_keepAnswers.isEmpty() && m_printAnswers.isEmpty();
    }

    QList<Message> messages;
    QList<DialogCall> dialogs;
    int printerSetups = 0;
    int printDialogs = 0;
    QString printDocumentName; // the printer's document name when the last print dialog opened
    // Files the program asked the system to open, and whether that works.
    QStringList openedFiles;
    bool openFileWorks = true;
    // What setting() reads and setSetting() writes.
    QMap<QString, QString> settings;
    int ppi = 96;
    int wheelLines = 3;
    QString dateFormat = QStringLiteral("dd.MM.yyyy");
    // The user's documents folder, as the desktop names it unless a test sets another.
    QString documentsFolder;
    // Called after a message box is recorded, while it would be on screen.
    std::function<void(const Message&)> onMessage;

    QStringList messageTexts() const;
    void clearMessages() { messages.clear(); }

    void showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
    bool showMessageWithAction(QWidget* owner, const QString& text, const QString& caption, Icon icon,
                               const QString& actionText, MessageButton defaultButton) override;
    bool askToProceed(QWidget* owner, const QString& text, const QString& caption,
                      const QString& acceptText) override;
    KeepAnswer askStoreOrDiscard(QWidget* owner, const QString& text, const QString& caption) override;
    std::optional<QString> askSaveFileName(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> askOpenFileName(QWidget* owner, const FileDialogSettings& settings) override;
    // Answered from the queue of file dialogs.
    std::optional<QString> askFolder(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<SaveChoice> askSaveFileAndType(QWidget* owner, const FileDialogSettings& settings) override;
    void printerSetup(QWidget*) override { ++printerSetups; }
    bool askPrint(QWidget* owner, QPrinter& printer) override;
    bool openFile(const QString& path) override;
    QString setting(const QString& key) const override { return settings.value(key); }
    void setSetting(const QString& key, const QString& value) override { settings.insert(key, value); }
    int pixelsPerInch() const override { return ppi; }
    int wheelScrollLines() const override { return wheelLines; }
    QString executableDir() const override { return m_executableDir; }
    QString documentsDir() const override { return documentsFolder; }
    QString shortDateFormat() const override { return dateFormat; }

private:
    struct Answer
    {
        std::optional<QString> path;
        int typeIndex = 0;
    };
    Answer nextAnswer(const DialogCall& call);

    QString m_executableDir;
    QQueue<Answer> m_answers;
    QQueue<bool> m_questionAnswers;
    QQueue<ActionAnswer> m_actionAnswers;
    QQueue<KeepAnswer> m_keepAnswers;
    QQueue<std::optional<QString>> m_printAnswers;
    void record(const Message& message);
};
