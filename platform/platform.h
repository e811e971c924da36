#pragma once

#include <QString>
#include <optional>

class QWidget;

// The few things the program takes from the desktop, behind one interface so that
// tests can answer every dialog without a person.
class Platform
{
public:
    enum class Icon { Error, Warning, Information };

    struct FileDialogSettings
    {
        QString filter;            // "Description (*.ext)|*.ext"
        QString title;
        QString initialDir;
        QString defaultExtension;  // without the dot
    };

    virtual ~Platform() = default;

    // A modal message box owned by owner, with one OK button.
    virtual void showMessage(QWidget* owner, const QString& text, const QString& caption,
                             Icon icon) = 0;
    // A modal question owned by owner with the buttons "Да" and "Нет"; true for "Да". "Нет" is
    // the default button and what closing the box answers.
    virtual bool askYesNo(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<QString> askSaveFileName(QWidget* owner, const FileDialogSettings& settings) = 0;
    virtual std::optional<QString> askOpenFileName(QWidget* owner, const FileDialogSettings& settings) = 0;
    virtual void printerSetup(QWidget* owner) = 0;

    virtual int pixelsPerInch() const = 0;
    // Lines to scroll per wheel notch; -1 when the system scrolls a page per notch.
    virtual int wheelScrollLines() const = 0;
    // The folder of the running executable, ending in a path separator.
    virtual QString executableDir() const = 0;
    // The locale's short date format, as loaded at start.
    virtual QString shortDateFormat() const = 0;
};
