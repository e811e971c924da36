#pragma once

#include "platform.h"

class QtPlatform : public Platform
{
public:
    QtPlatform();

    void showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon) override;
    std::optional<QString> askSaveFileName(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<QString> askOpenFileName(QWidget* owner, const FileDialogSettings& settings) override;
    std::optional<SaveChoice> askSaveFileAndType(QWidget* owner, const FileDialogSettings& settings) override;
    void printerSetup(QWidget* owner) override;

    int pixelsPerInch() const override;
    int wheelScrollLines() const override;
    QString executableDir() const override;
    QString shortDateFormat() const override { return m_shortDateFormat; }

    // "Files (*.tlv)|*.tlv" in the desktop's notation becomes "Files (*.tlv)".
    static QString qtFilter(const QString& filter);

private:
    QString m_shortDateFormat;
};
