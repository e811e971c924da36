#include "qtplatform.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStyleHints>

QtPlatform::QtPlatform() : m_shortDateFormat(QLocale::system().dateFormat(QLocale::ShortFormat))
{
}

QMessageBox::Icon QtPlatform::messageBoxIcon(Icon icon)
{
    switch (icon) {
    case Icon::Error:
        return QMessageBox::Critical;
    case Icon::Warning:
        return QMessageBox::Warning;
    case Icon::Information:
        break;
    }
    return QMessageBox::Information;
}

void QtPlatform::showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon)
{
    QMessageBox box(messageBoxIcon(icon), caption, text, QMessageBox::Ok, owner);
    box.exec();
}

void QtPlatform::setUpQuestionBox(QMessageBox& box, const QString& text, const QString& caption)
{
    box.setIcon(QMessageBox::Question);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    // A hasty Enter or a closed box must not choose the step the question warns about.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
}

bool QtPlatform::askYesNo(QWidget* owner, const QString& text, const QString& caption)
{
    QMessageBox box(owner);
    setUpQuestionBox(box, text, caption);
    box.exec();
    return box.clickedButton() == box.button(QMessageBox::Yes);
}

QString QtPlatform::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts.at(i));
    return filters.isEmpty() ? filter : filters.join(QStringLiteral(";;"));
}

void QtPlatform::setUpFileDialog(QFileDialog& dialog, const FileDialogSettings& settings, bool save)
{
    dialog.setWindowTitle(settings.title);
    dialog.setDirectory(settings.initialDir);
    dialog.setNameFilter(qtFilter(settings.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(settings.defaultExtension);
    // Our own commands decide about existing files: the create command never overwrites.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
}

namespace {

std::optional<QString> runFileDialog(QWidget* owner, const Platform::FileDialogSettings& settings, bool save)
{
    QFileDialog dialog(owner);
    QtPlatform::setUpFileDialog(dialog, settings, save);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

} // namespace

std::optional<QString> QtPlatform::askSaveFileName(QWidget* owner, const FileDialogSettings& settings)
{
    return runFileDialog(owner, settings, true);
}

std::optional<QString> QtPlatform::askOpenFileName(QWidget* owner, const FileDialogSettings& settings)
{
    return runFileDialog(owner, settings, false);
}

void QtPlatform::printerSetup(QWidget* owner)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    dialog.exec();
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
