// File and print dialogs open wholly on the screen's available area: the rectangles they are
// given, and a real file dialog, set up as the file commands show it, on a 1280 x 800 screen at
// 100 and 200 % (a scale factor is fixed when the application starts, so each runs in a child
// process of its own).
#include "childtestrun.h"
#include "dialogfit.h"
#include "qtplatform.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString ScaleVariable = QStringLiteral("TALVENOR_TEST_SCALE");
const QString FolderVariable = QStringLiteral("TALVENOR_TEST_FOLDER");

} // namespace

class TestDialogFit : public QObject
{
    Q_OBJECT

private slots:
    void placesARectangleWithinTheArea_data();
    void placesARectangleWithinTheArea();
    void centresOverTheOwnerWhereThereIsRoom();
    void fileDialogFitsTheScreen_data();
    void fileDialogFitsTheScreen();
};

void TestDialogFit::placesARectangleWithinTheArea_data()
{
    QTest::addColumn<QRect>("wanted");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("placed");

    const QRect laptop200(0, 0, 640, 400);
    // The file dialog at 200 % on a 1280 x 800 screen: 636 x 412, taller than the area.
    QTest::newRow("taller than the area") << QRect(2, -6, 636, 412) << laptop200 << QRect(2, 0, 636, 400);
    QTest::newRow("wider and taller") << QRect(-50, -50, 900, 700) << laptop200 << laptop200;
    QTest::newRow("fits where it is") << QRect(100, 50, 300, 200) << laptop200 << QRect(100, 50, 300, 200);
    QTest::newRow("over the right edge") << QRect(500, 50, 300, 200) << laptop200 << QRect(340, 50, 300, 200);
    QTest::newRow("over the bottom edge")
        << QRect(10, 300, 300, 200) << laptop200 << QRect(10, 200, 300, 200);
    QTest::newRow("exactly the area") << laptop200 << laptop200 << laptop200;
    // A panel at the top and a second screen to the left: the area does not start at 0, 0.
    const QRect belowPanel(-1280, 32, 1280, 768);
    QTest::newRow("area away from the origin")
        << QRect(-1300, 0, 800, 800) << belowPanel << QRect(-1280, 32, 800, 768);
    QTest::newRow("no area known") << QRect(5, 5, 900, 900) << QRect() << QRect(5, 5, 900, 900);
}

void TestDialogFit::placesARectangleWithinTheArea()
{
    QFETCH(QRect, wanted);
    QFETCH(QRect, available);
    QFETCH(QRect, placed);
    const QRect result = DialogFit::within(wanted, available);
    QCOMPARE(result, placed);
    if (available.isValid())
        QVERIFY(available.contains(result));
}

void TestDialogFit::centresOverTheOwnerWhereThereIsRoom()
{
    const QRect area(0, 0, 1280, 800);
    QCOMPARE(DialogFit::centredWithin(QSize(400, 300), QRect(100, 100, 600, 500), area),
             QRect(200, 200, 400, 300));
    // An owner at the edge: the dialog goes as near its centre as the area allows.
    QCOMPARE(DialogFit::centredWithin(QSize(400, 300), QRect(1000, 600, 280, 200), area),
             QRect(880, 500, 400, 300));
    // No owner shown: the middle of the area.
    QCOMPARE(DialogFit::centredWithin(QSize(400, 300), QRect(), area), QRect(440, 250, 400, 300));
    QCOMPARE(DialogFit::centredWithin(QSize(2000, 300), QRect(), area), QRect(0, 250, 1280, 300));
}

void TestDialogFit::fileDialogFitsTheScreen_data()
{
    QTest::addColumn<QString>("factor");
    QTest::newRow("100 %") << QStringLiteral("1");
    QTest::newRow("200 %") << QStringLiteral("2");
}

void TestDialogFit::fileDialogFitsTheScreen()
{
    QFETCH(QString, factor);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // The offscreen platform takes its screens from a file.
    const QString config = folder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"screens": [{"name": "laptop", "x": 0, "y": 0, "width": 1280, "height": 800,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();

    ChildTestRun child(QStringLiteral("fit"));
    child.setEnv(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config)
        .setEnv(QStringLiteral("QT_SCALE_FACTOR"), factor)
        .setEnv(ScaleVariable, factor)
        .setEnv(FolderVariable, folder.path());
    QVERIFY2(child.run(), qPrintable(child.report()));
}

// ---- the child: one scale factor ------------------------------------------------------------

class FileDialogOnScreen : public QObject
{
    Q_OBJECT

private slots:
    void screenIsTheOneAskedFor();
    void fileDialogLiesWhollyOnTheArea_data();
    void fileDialogLiesWhollyOnTheArea();

private:
    double factor() const { return qEnvironmentVariable("TALVENOR_TEST_SCALE").toDouble(); }
};

void FileDialogOnScreen::screenIsTheOneAskedFor()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    QVERIFY(screen);
    QCOMPARE(screen->devicePixelRatio(), factor());
    QCOMPARE(screen->availableGeometry().size(), QSize(qFloor(1280 / factor()), qFloor(800 / factor())));
}

void FileDialogOnScreen::fileDialogLiesWhollyOnTheArea_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("withOwner");
    QTest::newRow("open, over the window") << false << true;
    QTest::newRow("save, over the window") << true << true;
    QTest::newRow("open, no window") << false << false;
}

void FileDialogOnScreen::fileDialogLiesWhollyOnTheArea()
{
    QFETCH(bool, save);
    QFETCH(bool, withOwner);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QWidget window;
    if (withOwner) {
        window.resize(area.size() * 3 / 4);
        window.move(area.topLeft() + QPoint(area.width() / 8, area.height() / 8));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    QFileDialog dialog(withOwner ? &window : nullptr);
    // A native dialog would not be a widget to measure.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    const Platform::FileDialogSettings settings{QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv"),
                                                QStringLiteral("Сохранить как"),
                                                qEnvironmentVariable("TALVENOR_TEST_FOLDER"),
                                                QStringLiteral("tlv"), QStringLiteral("Иванов Петя.tlv")};
    QtPlatform::setUpFileDialog(dialog, settings, save);
    const QSize asItWouldOpen = dialog.sizeHint();
    if (factor() == 2)
        QVERIFY2(asItWouldOpen.height() > area.height() || asItWouldOpen.width() > area.width(),
                 "at 200 % a file dialog left as it is does not fit a 1280 x 800 screen");
    QtPlatform::fitOnScreen(dialog, withOwner ? &window : nullptr);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // The offscreen platform reports geometry changes through the event queue.
    QTest::qWait(50);

    const QString where = QStringLiteral("dialog %1,%2 %3x%4 (it asked for %5x%6) on %7x%8")
                              .arg(dialog.frameGeometry().x())
                              .arg(dialog.frameGeometry().y())
                              .arg(dialog.frameGeometry().width())
                              .arg(dialog.frameGeometry().height())
                              .arg(asItWouldOpen.width())
                              .arg(asItWouldOpen.height())
                              .arg(area.width())
                              .arg(area.height());
    QVERIFY2(area.contains(dialog.frameGeometry()), qPrintable(where));
    // What was cut off: the type selector and the buttons lie inside the dialog, on the screen.
    auto* types = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    QVERIFY(types && buttons);
    QVERIFY(types->isVisible() && buttons->isVisible());
    for (const QWidget* control :
         {static_cast<const QWidget*>(types), static_cast<const QWidget*>(buttons)}) {
        const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
        QVERIFY2(area.contains(onScreen), qPrintable(control->objectName() + QLatin1Char(' ') + where));
        QVERIFY2(dialog.rect().contains(QRect(control->mapTo(&dialog, QPoint(0, 0)), control->size())),
                 qPrintable(control->objectName() + QLatin1Char(' ') + where));
    }
    const QPushButton* cancel = buttons->button(QDialogButtonBox::Cancel);
    QVERIFY(cancel && cancel->isVisible());
    QVERIFY(area.contains(QRect(cancel->mapToGlobal(QPoint(0, 0)), cancel->size())));
    // Where it fits, it is the size it asked for.
    if (asItWouldOpen.width() <= area.width() && asItWouldOpen.height() <= area.height())
        QCOMPARE(dialog.size(), asItWouldOpen);
    // Over its window where there is room.
    if (withOwner)
        QVERIFY(dialog.frameGeometry().intersects(window.frameGeometry()));
    dialog.close();
}

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    if (ChildTestRun::childCase() == QLatin1String("fit")) {
        FileDialogOnScreen child;
        return QTest::qExec(&child, argc, argv);
    }
    TestDialogFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dialogfit.moc"
