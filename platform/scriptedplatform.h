#pragma once

#include "platform.h"

#include <QList>
#include <QQueue>
#include <QStringList>

#include <functional>

// A platform for tests: records every message box and answers file dialogs from a
// queue. A test checks at its end that every queued answer was used.
class ScriptedPlatform : public Platform
{
public:
    struct Message
    {
        QString text;
        QString caption;
        Icon icon;
    };
    struct DialogCall
    {
        bool save;
        FileDialogSettings settings;
    };

    explicit ScriptedPlatform(const QString& executableDir);

    // Queue the answer of the next file dialog; nullopt means the user cancels.
    void answerNextFileDialog(const std::optional<QString>& path) { m_answers.enqueue(path); }
    // Queue the answer of the next yes/no question.
    void answerNextQuestion(bool yes) { m_questionAnswers.enqueue(yes); }
    bool allAnswersUsed() const { return m_answers.isEmpty() && m_questionAnswers.isEmpty(); }

    QList<Message> messages;
    QList<DialogCall> dialogs;
    struct Question
    {
        QString text;
        QString caption;
    };
    // Every yes/no question asked.
    QList<Question> questions;
    int printerSetups = 0;
    int ppi = 96;
    int wheelLines = 3;
    QString dateFormat = QStringLiteral("dd.MM.yyyy");
    // Called after a message box is recorded, while it would be on screen.
    std::function<void(const Message&)> onMessage;

    QStringList messageTexts() const;
    void clearMessages() { messages.clear(); }

    void showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(QWidget* owner, const QString& text, const QString& caption) override;
    std::optional<QString> askSaveFileName(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> askOpenFileName(QWidget* owner, const FileDialogSettings& settings) override;
    void printerSetup(QWidget*) override { ++printerSetups; }
    int pixelsPerInch() const override { return ppi; }
    int wheelScrollLines() const override { return wheelLines; }
    QString executableDir() const override { return m_executableDir; }
    QString shortDateFormat() const override { return dateFormat; }

private:
    std::optional<QString> nextAnswer(bool save, const FileDialogSettings& settings);

    QString m_executableDir;
    QQueue<std::optional<QString>> m_answers;
    QQueue<bool> m_questionAnswers;
};
