// The program as a desktop sees it: started from an installed layout (bin/ and share/talvenor/)
// it finds its data, Qt's own dialogs speak Russian, and its windows carry the program's icon.
#include "appsetup.h"
#include "scriptedplatform.h"
#include "unMain.h"
#include "windowdriver.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

class TestDesktopIntegration : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installedLayoutServesTheWindow();
    void portableCopyComesFirst();
    void qtDialogsSpeakRussian();
    void windowsCarryTheProgramIcon();

private:
    QString dataFolder() const { return QStringLiteral(TALVENOR_BIN_DIR); }
    // The files these windows open are remembered here, not in the settings of the user who
    // runs the tests.
    QTemporaryDir m_settings;
};

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void copyInto(const QString& source, const QString& folder)
{
    QVERIFY(QDir().mkpath(folder));
    const QString target = QDir(folder).filePath(QFileInfo(source).fileName());
    QVERIFY2(QFile::copy(source, target), qPrintable(target));
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString nativeFolder(const QString& path)
{
    return QDir::toNativeSeparators(path) + QDir::separator();
}

} // namespace

void TestDesktopIntegration::initTestCase()
{
    QVERIFY(m_settings.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
}

// The layout the package installs: nothing beside the executable, the data two folders over.
void TestDesktopIntegration::installedLayoutServesTheWindow()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkdir(QStringLiteral("bin")));
    const QString share = root.filePath(QStringLiteral("share/talvenor"));
    copyInto(dataFolder() + QStringLiteral("/Talvenor.db"), share);
    copyInto(dataFolder() + QStringLiteral("/Template.dat"), share);

    ScriptedPlatform platform(nativeFolder(root.filePath(QStringLiteral("bin"))));
    TfrmMain form(platform);
    const WindowDriver ui(&form);
    form.show();
    QVERIFY2(platform.messages.isEmpty(), qPrintable(platform.messageTexts().join(QLatin1Char('\n'))));
    QVERIFY(!ui.label(QStringLiteral("lblQUID"))->text().isEmpty());

    const QString created = root.filePath(QStringLiteral("child.tlv"));
    platform.answerNextFileDialog(created);
    ui.click(QStringLiteral("btnCreateMatrix"));
    QVERIFY2(platform.messages.isEmpty(), qPrintable(platform.messageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(bytesOf(created), bytesOf(QDir(share).filePath(QStringLiteral("Template.dat"))));
    QVERIFY(ui.widget(QStringLiteral("pnlProfile"))->isVisible());
}

// A portable copy beside the executable is used even where an installed copy also exists:
// here the installed files are broken, so any use of them would show.
void TestDesktopIntegration::portableCopyComesFirst()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString bin = root.filePath(QStringLiteral("bin"));
    copyInto(dataFolder() + QStringLiteral("/Talvenor.db"), bin);
    copyInto(dataFolder() + QStringLiteral("/Template.dat"), bin);
    const QString share = root.filePath(QStringLiteral("share/talvenor"));
    QVERIFY(QDir().mkpath(share));
    writeFile(QDir(share).filePath(QStringLiteral("Talvenor.db")), "not a database");
    writeFile(QDir(share).filePath(QStringLiteral("Template.dat")), "not a template");

    ScriptedPlatform platform(nativeFolder(bin));
    TfrmMain form(platform);
    const WindowDriver ui(&form);
    form.show();
    QVERIFY2(platform.messages.isEmpty(), qPrintable(platform.messageTexts().join(QLatin1Char('\n'))));

    const QString created = root.filePath(QStringLiteral("child.tlv"));
    platform.answerNextFileDialog(created);
    ui.click(QStringLiteral("btnCreateMatrix"));
    QVERIFY2(platform.messages.isEmpty(), qPrintable(platform.messageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(bytesOf(created), bytesOf(QDir(bin).filePath(QStringLiteral("Template.dat"))));
}

// Qt's standard buttons and its own file dialog, the parts of the program our code does not
// write, after the translations are loaded as at start.
void TestDesktopIntegration::qtDialogsSpeakRussian()
{
    QTemporaryDir exeDir;
    QVERIFY(exeDir.isValid());
    QVERIFY2(loadQtTranslations(*QCoreApplication::instance(), nativeFolder(exeDir.path())),
             "Qt's Russian translations are installed (qt6-translations-l10n)");

    QMessageBox box;
    box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    QLabel* lookIn = dialog.findChild<QLabel*>(QStringLiteral("lookInLabel"));
    QVERIFY(lookIn);
    QCOMPARE(lookIn->text(), QStringLiteral("Перейти к:"));
    QLabel* fileName = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    QVERIFY(fileName);
    QCOMPARE(fileName->text(), QStringLiteral("&Имя файла:"));
}

void TestDesktopIntegration::windowsCarryTheProgramIcon()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    prepareApplication(*qobject_cast<QGuiApplication*>(QCoreApplication::instance()),
                       nativeFolder(root.path()));
    const QIcon icon = QGuiApplication::windowIcon();
    for (int size : {16, 32, 48, 256}) {
        QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
        // The bubble's blue at the centre of its top edge, drawn at every size.
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        QCOMPARE(image.size(), QSize(size, size));
        QCOMPARE(image.pixelColor(size / 2, size * 3 / 32).name(), QStringLiteral("#2e5f8f"));
    }
    QCOMPARE(QGuiApplication::desktopFileName(), QStringLiteral("org.talvenor.Talvenor"));

    ScriptedPlatform platform(nativeFolder(root.path()));
    TfrmMain form(platform);
    const WindowDriver ui(&form);
    QVERIFY(!form.windowIcon().isNull());
    QCOMPARE(form.windowIcon().availableSizes(), icon.availableSizes());
}

QTEST_MAIN(TestDesktopIntegration)
#include "tst_desktopintegration.moc"
