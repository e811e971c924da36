#pragma once

#include "platform.h"

#include <QMessageBox>

class QFileDialog;

class QtPlatform : public Platform
{
public:
    QtPlatform();

    void showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
    bool askYesNo(QWidget* owner, const QString& text, const QString& caption) override;
    std::optional<QString> askSaveFileName(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> askOpenFileName(QWidget* owner, const FileDialogSettings& settings) override;
    void printerSetup(QWidget* owner) override;

    int pixelsPerInch() const override;
    int wheelScrollLines() const override;
    QString executableDir() const override;
    QString shortDateFormat() const override { return m_shortDateFormat; }

    // "Files (*.tlv)|*.tlv" in the desktop's notation becomes "Files (*.tlv)".
    static QString qtFilter(const QString& filter);
    // Sets a file dialog up as the file commands show it: title, folder, filter, default
    // extension, and our own rule about existing files (the create command never overwrites,
    // so the dialog asks nothing about them).
    static void setUpFileDialog(QFileDialog& dialog, const FileDialogSettings& settings, bool save);
    static QMessageBox::Icon messageBoxIcon(Icon icon);
    // Sets a question box up as askYesNo shows it: Russian buttons, "Нет" as the default and
    // as the answer of Escape or closing the box.
    static void setUpQuestionBox(QMessageBox& box, const QString& text, const QString& caption);

private:
    QString m_shortDateFormat;
};
