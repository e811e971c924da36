#pragma once

#include "platform.h"

#include <QList>
#include <QMessageBox>

class QDialog;
class QFileDialog;

class QtPlatform : public Platform
{
public:
    QtPlatform();

    void showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
    bool showMessageWithAction(QWidget* owner, const QString& text, const QString& caption, Icon icon,
                               const QString& actionText, MessageButton defaultButton) override;
    bool askToProceed(QWidget* owner, const QString& text, const QString& caption,
                      const QString& acceptText) override;
    KeepAnswer askStoreOrDiscard(QWidget* owner, const QString& text, const QString& caption) override;
    std::optional<QString> askSaveFileName(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> askOpenFileName(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> askFolder(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<SaveChoice> askSaveFileAndType(QWidget* owner, const FileDialogSettings& settings) override;
    void printerSetup(QWidget* owner) override;
    bool askPrint(QWidget* owner, QPrinter& printer) override;
    bool openFile(const QString& path) override;
    QString setting(const QString& key) const override;
    void setSetting(const QString& key, const QString& value) override;

    int pixelsPerInch() const override;
    int wheelScrollLines() const override;
    QString executableDir() const override;
    QString documentsDir() const override;
    QString shortDateFormat() const override { return m_shortDateFormat; }

    // "Files (*.tlv)|*.tlv" in the desktop's notation becomes "Files (*.tlv)".
    static QString qtFilter(const QString& filter);
    // Sets a file dialog up as the file commands show it: title, folder, filter, default
    // extension, and our own rule about existing files (the create command never overwrites,
    // so the dialog asks nothing about them).
    static void setUpFileDialog(QFileDialog& dialog, const FileDialogSettings& settings, bool save);
    static QMessageBox::Icon messageBoxIcon(Icon icon);
    // Sizes and places a dialog about to be shown so that it lies wholly on the available area
    // of its owner's screen (a file dialog at 200 % is taller than a laptop's screen): no larger
    // than the area, centred over the owner where there is room. The dialog keeps the place it
    // is given.
    static void fitOnScreen(QDialog& dialog, QWidget* owner);
    // Sets a question box up as askToProceed shows it: the accept button and «Отмена», which is
    // the default and the answer of Escape or closing the box. Returns the accept button.
    static QPushButton* setUpProceedBox(QMessageBox& box, const QString& text, const QString& caption,
                                        const QString& acceptText);
    // Sets a message box with an action up as showMessageWithAction shows it: OK and the action
    // button, defaultButton for Enter, OK for Escape and closing the box. Returns the action
    // button.
    // Sets the box of askStoreOrDiscard up: «Сохранить» (the default), «Не сохранять» and
    // «Отмена» (Escape). Gives the buttons in that order.
    static QList<QPushButton*> setUpStoreOrDiscardBox(QMessageBox& box, const QString& text,
                                                      const QString& caption);
    static QPushButton* setUpActionBox(QMessageBox& box, const QString& text, const QString& caption,
                                       Icon icon, const QString& actionText, MessageButton defaultButton);

private:
    QString m_shortDateFormat;
};
