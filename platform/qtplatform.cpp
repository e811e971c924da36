/*
 * Answers the program's desktop requests with real Qt dialogs, settings and screen queries.
 * Dialogs live on the stack and run modally through exec(), so a request returns only after the
 * user has answered. Boxes that offer a choice are prepared by static set-up functions, which hand
 * back the buttons to compare with the clicked one; file and print dialogs pass through
 * fitOnScreen just before exec(). Remembered values go through a QSettings object opened anew for
 * each call, so the only state kept is the date format.
 */
#include "qtplatform.h"

#include "dialogfit.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTreeView>
#include <QUrl>
#include <QWindow>

namespace {

// One file for the few remembered values (Talvenor/Talvenor.ini in the user's settings folder),
// named after the program, not after whatever organisation the application object names.
const QString SettingsName = QStringLiteral("Talvenor");

} // namespace

#include <algorithm>

// The format is read once, so a change of the system's locale during the run does not alter what
// shortDateFormat() returns.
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
    // Information leaves the switch to arrive here, which also gives a value outside the
    // enumeration a defined icon.
    return QMessageBox::Information;
}

void QtPlatform::showMessage(QWidget* owner, const QString& text, const QString& caption, Icon icon)
{
    QMessageBox box(messageBoxIcon(icon), caption, text, QMessageBox::Ok, owner);
    box.exec();
}

bool QtPlatform::showMessageWithAction(QWidget* owner, const QString& text, const QString& caption, Icon icon,
                                       const QString& actionText, MessageButton defaultButton)
{
    QMessageBox box(owner);
    QPushButton* action = setUpActionBox(box, text, caption, icon, actionText, defaultButton);
    box.exec();
    // Escape and closing the box report the escape button, here OK, and so come back as false. The
    // box owns the button, so the pointers can be compared only while the box lives.
    return box.clickedButton() == action;
}

QPushButton* QtPlatform::setUpActionBox(QMessageBox& box, const QString& text, const QString& caption,
                                        Icon icon, const QString& actionText, MessageButton defaultButton)
{
    box.setIcon(messageBoxIcon(icon));
    box.setWindowTitle(caption);
    box.setText(text);
    QPushButton* ok = box.addButton(QMessageBox::Ok);
    QPushButton* action = box.addButton(actionText, QMessageBox::ActionRole);
    box.setDefaultButton(defaultButton == MessageButton::Action ? action : ok);
    box.setEscapeButton(ok);
    return action;
}

bool QtPlatform::askToProceed(QWidget* owner, const QString& text, const QString& caption,
                              const QString& acceptText)
{
    QMessageBox box(owner);
    QPushButton* accept = setUpProceedBox(box, text, caption, acceptText);
    box.exec();
    return box.clickedButton() == accept;
}

QPushButton* QtPlatform::setUpProceedBox(QMessageBox& box, const QString& text, const QString& caption,
                                         const QString& acceptText)
{
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(caption);
    box.setText(text);
    QPushButton* accept = box.addButton(acceptText, QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter must not do what cannot be undone without a look.
    box.setDefaultButton(cancel);
    // Without this, closing the box would leave Qt to work out the escape button from the roles;
    // naming it ties Escape to refusal.
    box.setEscapeButton(cancel);
    return accept;
}

Platform::KeepAnswer QtPlatform::askStoreOrDiscard(QWidget* owner, const QString& text,
                                                   const QString& caption)
{
    QMessageBox box(owner);
    const QList<QPushButton*> buttons = setUpStoreOrDiscardBox(box, text, caption);
    box.exec();
    // The indexes follow the order in which setUpStoreOrDiscardBox returns the buttons: 0 stores,
    // 1 discards. Whatever else ended the box falls through to Cancel, so an unexpected result
    // neither stores nor throws away changes.
    if (box.clickedButton() == buttons.at(0))
        return KeepAnswer::Store;
    if (box.clickedButton() == buttons.at(1))
        return KeepAnswer::Discard;
    return KeepAnswer::Cancel;
}

QList<QPushButton*> QtPlatform::setUpStoreOrDiscardBox(QMessageBox& box, const QString& text,
                                                       const QString& caption)
{
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(caption);
    box.setText(text);
    QPushButton* store = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(store);
    box.setEscapeButton(cancel);
    return {store, discard, cancel};
}

QString QtPlatform::qtFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Descriptions and patterns alternate, so the even parts are taken: "A (*.a)|*.a|B (*.b)|*.b"
    // becomes "A (*.a);;B (*.b)". Qt reads the patterns from the parentheses. A last description
    // without a pattern is dropped, and a text without any '|' forms no pair and is returned
    // unchanged.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters.append(parts.at(i));
    return filters.isEmpty() ? filter : filters.join(QStringLiteral(";;"));
}

void QtPlatform::setUpFileDialog(QFileDialog& dialog, const FileDialogSettings& settings, bool save)
{
    dialog.setWindowTitle(settings.title);
    dialog.setDirectory(settings.initialDir);
    dialog.setNameFilter(qtFilter(settings.filter));
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets a save dialog return a name that does not exist yet; ExistingFile limits
    // opening to files that are there.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(settings.defaultExtension);
    // Our own commands decide about existing files: the create command never overwrites.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    // Qt's own dialog sizes its detail columns for English texts, and the Russian ones
    // ("База данных SQLite3", "20,0 КиБ") came out cut: they take the width they need, the
    // name what is left.
    if (auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = details->header();
        // While the last section stretches, that setting overrides its resize mode, so it has to
        // be off for the last column to follow its contents.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
}

namespace {

// A widget has no QWindow until its native window is created. The null margins returned then are
// what fitOnScreen takes as a frame not yet known.
QMargins frameMarginsOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// Some window managers put the frame round a window only once it is shown: the dialog is then
// fitted again with the frame it got.
class RefitWhenShown : public QObject
{
public:
    static constexpr const char* kName = "refitWhenShown";

    // The dialog becomes the parent and deletes this object with itself, so nobody else has to own
    // it. The object name is what fitOnScreen searches for, which keeps a dialog fitted twice from
    // getting two filters.
    explicit RefitWhenShown(QDialog& dialog) : QObject(&dialog), m_dialog(dialog)
    {
        setObjectName(QLatin1String(kName));
        dialog.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sees Show before the dialog has handled it, so the work is queued until the
        // event loop runs again. A queued call is dropped if this object is deleted first.
        if (watched == &m_dialog && event->type() == QEvent::Show)
            QMetaObject::invokeMethod(this, &RefitWhenShown::refit, Qt::QueuedConnection);
        return false;
    }

private:
    void refit()
    {
        const QScreen* screen = m_dialog.screen();
        // The dialog may have been closed between the Show event and this queued call.
        if (!screen || !m_dialog.isVisible())
            return;
        const QRect available = screen->availableGeometry();
        const QRect outer = m_dialog.frameGeometry();
        if (available.contains(outer))
            return;
        const QMargins frame = frameMarginsOf(m_dialog);
        const QRect placed = DialogFit::within(outer, available);
        // The placed rectangle includes the frame but resize() takes a size without it. With a
        // frame of 30 above and 8 on the other sides, 1000 x 700 outside leaves 984 x 662 inside.
        // boundedTo keeps the refit from enlarging the dialog.
        m_dialog.resize(placed.marginsRemoved(frame).size().boundedTo(m_dialog.size()));
        m_dialog.move(placed.topLeft());
    }

    QDialog& m_dialog;
};

} // namespace

void QtPlatform::fitOnScreen(QDialog& dialog, QWidget* owner)
{
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    const bool ownerShown = ownerWindow && ownerWindow->isVisible();
    // A hidden or absent owner does not decide the screen; the dialog's own is used then, and the
    // primary one after that. With no screen at all the dialog is left as it is.
    QScreen* screen = ownerShown ? ownerWindow->screen() : dialog.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame the platform gives the dialog's window; where it is known only once the window
    // is shown, the frame of its owner, which it will match; before either is shown, none.
    dialog.winId();
    // winId() has just forced the native window into being; without it there would be no window
    // handle to ask for margins.
    QMargins frame = frameMarginsOf(dialog);
    if (frame.isNull() && ownerShown)
        frame = frameMarginsOf(*ownerWindow);
    // Polishing applies the style and font, which can change the size hint read next.
    dialog.ensurePolished();
    // WA_Resized marks a size set explicitly, which is respected; otherwise the size hint decides.
    const QSize wanted = dialog.testAttribute(Qt::WA_Resized) ? dialog.size() : dialog.sizeHint();
    // Placing works on the outer size: 800 x 600 with a frame of 31 above and 8 on the other sides
    // counts as 816 x 639. The empty rectangle stands for an owner that is not shown.
    const QRect outer =
        DialogFit::centredWithin(wanted.grownBy(frame), ownerShown ? ownerWindow->frameGeometry() : QRect(),
                                 screen->availableGeometry());
    const QSize inside = outer.marginsRemoved(frame).size();
    // A minimum larger than the area would keep the dialog over the edge.
    if (dialog.minimumWidth() > inside.width() || dialog.minimumHeight() > inside.height())
        dialog.setMinimumSize(dialog.minimumSize().boundedTo(inside));
    // This has to follow the lowering of the minimum, because resize() does not go below it.
    dialog.resize(inside);
    // A moved dialog keeps its place: QDialog centres only one that was never moved.
    dialog.move(outer.topLeft());
    // Looked up by name: without its own meta-object, a typed lookup would match any child,
    // such as a file dialog's model, and the refit would never be installed.
    if (!dialog.findChild<QObject*>(QLatin1String(RefitWhenShown::kName), Qt::FindDirectChildrenOnly))
        new RefitWhenShown(dialog);
}

namespace {

std::optional<QString> runFileDialog(QWidget* owner, const Platform::FileDialogSettings& settings, bool save)
{
    QFileDialog dialog(owner);
    QtPlatform::setUpFileDialog(dialog, settings, save);
    QtPlatform::fitOnScreen(dialog, owner);
    // Acceptance with an empty selection counts as a cancel, so constFirst() is not reached on an
    // empty list.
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

std::optional<QString> QtPlatform::askFolder(QWidget* owner, const FileDialogSettings& settings)
{
    // Built without setUpFileDialog, since a folder choice takes no filter, suffix or proposed
    // name from the settings.
    QFileDialog dialog(owner, settings.title, settings.initialDir);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    fitOnScreen(dialog, owner);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<Platform::SaveChoice> QtPlatform::askSaveFileAndType(QWidget* owner,
                                                                   const FileDialogSettings& settings)
{
    const QString qtFilters = qtFilter(settings.filter);
    // Splitting the joined text restores the entries in the order of the filter's pairs, so a
    // position in types is also the typeIndex that extensionOfType expects.
    const QStringList types = qtFilters.split(QStringLiteral(";;"));
    QFileDialog dialog(owner, settings.title, settings.initialDir, qtFilters);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // DontConfirmOverwrite stays unset here, unlike in setUpFileDialog, so the dialog itself asks
    // before a file is replaced.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(extensionOfType(settings.filter, 0));
    // The extension added to a bare name follows the type shown.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&](const QString& type) {
        // For "Text (*.txt)|*.txt|Page (*.html)|*.html", choosing the second type gives index 1,
        // hence part 3 and "html". An unknown text gives -1 and an empty suffix. The captured
        // locals outlive the connection's use, as exec() returns before they go.
        dialog.setDefaultSuffix(extensionOfType(settings.filter, int(types.indexOf(type))));
    });
    if (!settings.fileName.isEmpty())
        dialog.selectFile(settings.fileName);
    fitOnScreen(dialog, owner);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    // A selected filter that matches no entry gives -1, which is raised to 0, the first type.
    return SaveChoice{dialog.selectedFiles().constFirst(),
                      std::max(0, int(types.indexOf(dialog.selectedNameFilter())))};
}

void QtPlatform::printerSetup(QWidget* owner)
{
    QPrinter printer;
    QPrintDialog dialog(&printer, owner);
    fitOnScreen(dialog, owner);
    dialog.exec();
}

bool QtPlatform::askPrint(QWidget* owner, QPrinter& printer)
{
    // The dialog works on the caller's own printer, so nothing has to be copied back after
    // acceptance.
    QPrintDialog dialog(&printer, owner);
    fitOnScreen(dialog, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool QtPlatform::openFile(const QString& path)
{
    // fromLocalFile keeps characters such as '#' in a file name as part of the path, where parsing
    // the text as a URL would not.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QString QtPlatform::setting(const QString& key) const
{
    // Format, scope and names must match those in setSetting, or stored values would not be found.
    // A missing key gives an invalid QVariant, whose text is empty.
    const QSettings settings(QSettings::IniFormat, QSettings::UserScope, SettingsName, SettingsName);
    return settings.value(key).toString();
}

void QtPlatform::setSetting(const QString& key, const QString& value)
{
    QSettings settings(QSettings::IniFormat, QSettings::UserScope, SettingsName, SettingsName);
    // The change is written out at the latest when the local object is destroyed at the end of
    // this function.
    settings.setValue(key, value);
}

int QtPlatform::pixelsPerInch() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // The logical resolution may be fractional, hence the rounding; 96 serves when there is no
    // screen.
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

int QtPlatform::wheelScrollLines() const
{
    return QApplication::wheelScrollLines();
}

QString QtPlatform::executableDir() const
{
    // applicationDirPath() ends without a separator, so one is added before the conversion: on
    // Windows "C:/App" ends up with a trailing backslash.
    return QDir::toNativeSeparators(QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

QString QtPlatform::documentsDir() const
{
    // An empty location stays empty through the conversion, so callers can still tell that the
    // system names no folder.
    return QDir::toNativeSeparators(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}
