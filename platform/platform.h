#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

// The few things the program takes from the desktop, behind one interface so that
// tests can answer every dialog without a person.
class Platform
{
public:
    enum class Icon { Error, Warning, Information };

    struct FileDialogSettings
    {
        QString filter; // "Description (*.ext)|*.ext"
        QString title;
        QString initialDir;
        QString defaultExtension; // without the dot
        QString fileName;         // the name proposed in initialDir; empty: none
    };

    // What a save dialog offering several file types returned.
    struct SaveChoice
    {
        QString path;
        int typeIndex = 0; // which type of the filter was chosen, from 0
    };

    virtual ~Platform() = default;

    // A modal message box owned by owner, with one OK button.
    virtual void showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) = 0;
    // The buttons of a message box with an action.
    enum class MessageButton { Ok, Action };
    // A modal message box with OK and a second button labelled actionText; true when the user
    // chose that button. Enter presses defaultButton; Escape and closing the box answer OK,
    // never the action.
    virtual bool showMessageWithAction(QWidget* owner, const QString& text, const QString& caption, Icon icon,
                                       const QString& actionText, MessageButton defaultButton) = 0;
    // A modal question with a button labelled acceptText and «Отмена»; true when the user
    // accepted.
    virtual bool askToProceed(QWidget* owner, const QString& text, const QString& caption,
                              const QString& acceptText) = 0;
    // What the user answered to keeping changes not stored yet.
    enum class KeepAnswer { Store, Discard, Cancel };
    // A modal question whether to store what was changed, with «Сохранить» (the default, so a
    // hasty Enter loses nothing), «Не сохранять» and «Отмена» (Escape and closing the box).
    virtual KeepAnswer askStoreOrDiscard(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<QString> askSaveFileName(QWidget* owner, const FileDialogSettings& settings) = 0;
    virtual std::optional<QString> askOpenFileName(QWidget* owner, const FileDialogSettings& settings) = 0;
    // A folder chosen in a dialog titled settings.title that opens at settings.initialDir (the
    // filter and the names are not used); nothing when the user cancelled.
    virtual std::optional<QString> askFolder(QWidget* owner, const FileDialogSettings& settings) = 0;
    // A save dialog offering the types of settings.filter with settings.fileName proposed; it
    // asks before an existing file is replaced, and a name typed without extension gets the
    // chosen type's. Nothing when the user cancelled.
    virtual std::optional<SaveChoice> askSaveFileAndType(QWidget* owner,
                                                         const FileDialogSettings& settings) = 0;
    virtual void printerSetup(QWidget* owner) = 0;
    // The system's print dialog for printer; true when the user chose to print, with printer
    // set up as chosen.
    virtual bool askPrint(QWidget* owner, QPrinter& printer) = 0;
    // Opens a file in the program the system uses for its type; false when none could be
    // started.
    virtual bool openFile(const QString& path) = 0;

    // Small values the program remembers between runs (the last folder chosen, say); empty
    // when nothing is remembered under key.
    virtual QString setting(const QString& key) const = 0;
    virtual void setSetting(const QString& key, const QString& value) = 0;

    virtual int pixelsPerInch() const = 0;
    // Lines to scroll per wheel notch; -1 when the system scrolls a page per notch.
    virtual int wheelScrollLines() const = 0;
    // The folder of the running executable, ending in a path separator.
    virtual QString executableDir() const = 0;
    // The user's documents folder (empty when the system names none), where the program
    // keeps what it cannot write beside an installed executable.
    virtual QString documentsDir() const = 0;
    // The locale's short date format, as loaded at start.
    virtual QString shortDateFormat() const = 0;

    // The extension (without the dot) of type typeIndex of a filter "Description (*.ext)|*.ext|...";
    // empty when there is no such type.
    static QString extensionOfType(const QString& filter, int typeIndex)
    {
        const QStringList parts = filter.split(QLatin1Char('|'));
        const int patternAt = 2 * typeIndex + 1;
        if (typeIndex < 0 || patternAt >= parts.size())
            return {};
        return parts.at(patternAt).section(QLatin1Char('.'), -1).trimmed();
    }
};
