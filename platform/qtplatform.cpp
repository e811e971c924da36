#include "qtplatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QPushButton>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QStyleHints>
#include <QUrl>

namespace {

QMessageBox::Icon boxIcon(Platform::Icon icon)
{
    if (icon == Platform::Icon::Error)
        return QMessageBox::Critical;
    if (icon == Platform::Icon::Warning)
        return QMessageBox::Warning;
    return QMessageBox::Information;
}

// One file for the few remembered values (Talvenor/Talvenor.ini in the user's settings folder),
// named after the program, not after whatever organisation the application object names.
const QString SettingsName = QStringLiteral("Talvenor");

} // namespace

QtPlatform::QtPlatform() : m_shortDateFormat(QLocale::system().dateFormat(QLocale::ShortFormat))
{
}

void QtPlatform::showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool QtPlatform::showMessageWithAction(QWidget* owner, const QString& text, const QString& caption,
                                       Icon icon, const QString& actionText)
{
    QMessageBox box(boxIcon(icon), caption, text, QMessageBox::Ok, owner);
    QPushButton* action = box.addButton(actionText, QMessageBox::ActionRole);
    box.setDefaultButton(action);
    box.exec();
    return box.clickedButton() == action;
}

bool QtPlatform::askToProceed(QWidget* owner, const QString& text, const QString& caption,
                              const QString& acceptText)
{
    QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::NoButton, owner);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter must not do what cannot be undone without a look.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == accept;
}

QString QtPlatform::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts.at(i));
    return filters.isEmpty() ? filter : filters.join(QStringLiteral(";;"));
}

namespace {

std::optional<QString> runFileDialog(QWidget* owner, const Platform::FileDialogSettings& settings,
                                     QFileDialog::AcceptMode mode)
{
    QFileDialog dialog(owner, settings.title, settings.initialDir, QtPlatform::qtFilter(settings.filter));
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(settings.defaultExtension);
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    // Our own commands decide about existing files: the create command never overwrites.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtPlatform::askSaveFileName(QWidget* owner, const FileDialogSettings& settings)
{
    return runFileDialog(owner, settings, QFileDialog::AcceptSave);
}

std::optional<QString> QtPlatform::askOpenFileName(QWidget* owner, const FileDialogSettings& settings)
{
    return runFileDialog(owner, settings, QFileDialog::AcceptOpen);
}

void QtPlatform::printerSetup(QWidget* owner)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    dialog.exec();
}

bool QtPlatform::askPrint(QWidget* owner, QPrinter& printer)
{
    QPrintDialog dialog(&printer, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPlatform::openFile(const QString& path)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString QtPlatform::setting(const QString& key) const
{
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, SettingsName, SettingsName);
    return settings.value(key).toString();
}

void QtPlatform::setSetting(const QString& key, const QString& value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, SettingsName, SettingsName);
    settings.setValue(key, value);
}

int QtPlatform::pixelsPerInch() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

int QtPlatform::wheelScrollLines() const
{
    return QApplication::wheelScrollLines();
}

QString QtPlatform::executableDir() const
{
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}
