/*
 * Drives the whole program for tests: it makes a window over a scripted platform in temporary
 * folders, then works it through its widgets by name. Settings and documents are redirected before
 * the window is made, because the window may read them from then on. File commands first hand the
 * platform the answer for the next file dialog and then press the button or menu item that opens
 * it. startNewAssessment() chains showing, creating and filling the profile, while a restart
 * replaces the window and keeps both folders.
 */
#include "appfixture.h"

#include "questionnairefixture.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSettings>
#include <stdexcept>

AppFixture::AppFixture(bool copyContent) : platform(m_dir.path())
{
    if (!m_dir.isValid() || !m_settingsDir.isValid())
        throw std::runtime_error("no temporary folder");
    // Never the settings of the user who runs the tests.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    // setPath() affects only QSettings objects made later, so both formats are redirected before
    // the window exists.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
    if (copyContent)
        copyShippedDataFiles(m_dir.path());
    // Nor the documents folder of that user: the file dialogs make Talvenor/ in it.
    platform.documentsFolder = QDir::toNativeSeparators(m_settingsDir.filePath(QStringLiteral("Documents")));
    if (!QDir().mkpath(m_settingsDir.filePath(QStringLiteral("Documents"))))
        throw std::runtime_error("no documents folder");
    form = std::make_unique<TfrmMain>(platform);
}

AppFixture::~AppFixture()
{
    form.reset();
}

void AppFixture::show()
{
    form->show();
}

void AppFixture::restartWithDateFormat(const QString& format)
{
    // The old window goes first: assigning the new one directly would build it while the old one
    // still stood on the same platform.
    form.reset();
    platform.dateFormat = format;
    form = std::make_unique<TfrmMain>(platform);
    show();
}

void AppFixture::restart()
{
    restartWithDateFormat(platform.dateFormat);
}

void AppFixture::create(const QString& fileName)
{
    // A bare name such as child.tlv becomes a path in the fixture's folder; an absolute one is
    // kept.
    platform.answerNextFileDialog(QFileInfo(fileName).isAbsolute() ? fileName : path(fileName));
    if (ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible())
        ui().click(QStringLiteral("btnCreateMatrix"));
    else
        ui().choose(QStringLiteral("mnuFileCreate"));
}

void AppFixture::open(const QString& filePath)
{
    platform.answerNextFileDialog(filePath);
    if (ui().widget(QStringLiteral("pnlMatrixChoice"))->isVisible())
        ui().click(QStringLiteral("btnOpenMatrix"));
    else
        ui().choose(QStringLiteral("mnuFileOpen"));
}

bool AppFixture::step(const QString& action, const QString& filePath)
{
    static const QHash<QString, QString> buttons{{QStringLiteral("next"), QStringLiteral("btnNext")},
                                                 {QStringLiteral("no"), QStringLiteral("btnNo")},
                                                 {QStringLiteral("previous"), QStringLiteral("btnPrevious")},
                                                 {QStringLiteral("yes"), QStringLiteral("btnYes")}};
    if (buttons.contains(action)) {
        ui().click(buttons.value(action));
        return true;
    }
    // filePath matters to this action alone; the four buttons ignore it.
    if (action != QLatin1String("reopen"))
        return false;
    open(filePath);
    ui().click(QStringLiteral("btnNextToMain"));
    return true;
}

void AppFixture::fillProfile(const QString& text)
{
    for (const char* name : {"edResSurname", "edResName", "edResPatronymic", "edAsSurname", "edAsName"})
        ui().type(QLatin1String(name), text);
    // A birth date other than today's, which a new profile starts with: that one is asked about.
    ui().type(QStringLiteral("dtAsBirthday"), QString::fromLatin1(BirthDate));
}

QString AppFixture::startNewAssessment(const QString& fileName)
{
    // create() asks whether a panel is visible, so the window must be shown before.
    show();
    create(fileName);
    fillProfile();
    ui().click(QStringLiteral("btnNextToMain"));
    return path(fileName);
}
