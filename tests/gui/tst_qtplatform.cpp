// The Qt platform's own settings where they decide what the user meets: how the file dialogs
// of the two file commands are set up (filter, title, folder, default extension, no overwrite
// question) and which icon each kind of message box shows.
#include "qtplatform.h"

#include <QAbstractButton>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

namespace {

const QString MatrixFilter = QStringLiteral("Файлы Талвенор (*.tlv)|*.tlv");

} // namespace

class TestQtPlatform : public QObject
{
    Q_OBJECT

private slots:
    void fileFilterInQtNotation_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("one pair") << "Файлы Талвенор (*.tlv)|*.tlv"
                                  << "Файлы Талвенор (*.tlv)";
        QTest::newRow("two pairs") << "Файлы Талвенор (*.tlv)|*.tlv|Все файлы (*.*)|*.*"
                                   << "Файлы Талвенор (*.tlv);;Все файлы (*.*)";
        QTest::newRow("already in Qt notation") << "Файлы (*.tlv)"
                                                << "Файлы (*.tlv)";
    }

    void fileFilterInQtNotation()
    {
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(QtPlatform::qtFilter(filter), expected);
    }

    void fileDialogSetUp_data()
    {
        QTest::addColumn<bool>("save");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("acceptMode");
        QTest::addColumn<int>("fileMode");
        QTest::newRow("create") << true << QStringLiteral("Талвенор: Создать новую") << QStringLiteral("tlv")
                                << int(QFileDialog::AcceptSave) << int(QFileDialog::AnyFile);
        QTest::newRow("open") << false << QStringLiteral("Талвенор: Открыть существующую")
                              << QStringLiteral("usr") << int(QFileDialog::AcceptOpen)
                              << int(QFileDialog::ExistingFile);
    }

    void fileDialogSetUp()
    {
        QFETCH(bool, save);
        QFETCH(QString, title);
        QFETCH(QString, extension);
        QFETCH(int, acceptMode);
        QFETCH(int, fileMode);
        QTemporaryDir folder;
        QFileDialog dialog;
        QtPlatform::setUpFileDialog(dialog, {MatrixFilter, title, folder.path(), extension, QString()}, save);

        QCOMPARE(dialog.windowTitle(), title);
        QCOMPARE(QDir(dialog.directory()).canonicalPath(), QDir(folder.path()).canonicalPath());
        QCOMPARE(dialog.nameFilters(), QStringList{QStringLiteral("Файлы Талвенор (*.tlv)")});
        QCOMPARE(dialog.defaultSuffix(), extension);
        QCOMPARE(int(dialog.acceptMode()), acceptMode);
        QCOMPARE(int(dialog.fileMode()), fileMode);
        // The create command refuses an existing file itself: the dialog must not ask first.
        QVERIFY(dialog.testOption(QFileDialog::DontConfirmOverwrite));
        // The size, type and date columns fit their (Russian) texts; the name takes the rest.
        auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(details);
        QHeaderView* header = details->header();
        QCOMPARE(header->count(), 4);
        QCOMPARE(header->sectionResizeMode(0), QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            QCOMPARE(header->sectionResizeMode(column), QHeaderView::ResizeToContents);
    }

    // A name typed without extension in the real create dialog comes back with ".tlv".
    void createDialogAddsTheExtension()
    {
        QTemporaryDir folder;
        QFileDialog dialog;
        QtPlatform::setUpFileDialog(dialog,
                                    {MatrixFilter, QStringLiteral("Талвенор: Создать новую"), folder.path(),
                                     QStringLiteral("tlv"), QString()},
                                    true);
        dialog.show();
        dialog.selectFile(QStringLiteral("child"));
        QMetaObject::invokeMethod(&dialog, "accept");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.selectedFiles(),
                 QStringList{QDir(folder.path()).filePath(QStringLiteral("child.tlv"))});
    }

    // The question before opening a file another window has open: the accept button and
    // «Отмена» for a hasty Enter, Escape or a closed box.
    void proceedBoxSetUp()
    {
        QMessageBox box;
        QPushButton* accept =
            QtPlatform::setUpProceedBox(box, QStringLiteral("Открыть файл всё равно?"),
                                        QStringLiteral("Внимание"), QStringLiteral("Открыть"));
        QCOMPARE(box.windowTitle(), QStringLiteral("Внимание"));
        QCOMPARE(box.text(), QStringLiteral("Открыть файл всё равно?"));
        QCOMPARE(box.buttons().size(), 2);
        QCOMPARE(accept->text(), QStringLiteral("Открыть"));
        QVERIFY(box.defaultButton() != accept);
        QCOMPARE(box.defaultButton()->text(), QStringLiteral("Отмена"));
        QCOMPARE(box.escapeButton(), box.defaultButton());
    }

    // The box after a document is saved: «OK» is the default, so a hasty Enter starts no viewer,
    // and Escape closes the box as «OK»; the keys pressed on the real box.
    void actionBoxKeys_data()
    {
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("action");
        const int ok = int(Platform::MessageButton::Ok);
        const int action = int(Platform::MessageButton::Action);
        QTest::newRow("Enter, OK the default") << ok << int(Qt::Key_Return) << false;
        QTest::newRow("Escape, OK the default") << ok << int(Qt::Key_Escape) << false;
        QTest::newRow("Enter, the action the default") << action << int(Qt::Key_Return) << true;
        QTest::newRow("Escape, the action the default") << action << int(Qt::Key_Escape) << false;
    }

    void actionBoxKeys()
    {
        QFETCH(int, defaultButton);
        QFETCH(int, key);
        QFETCH(bool, action);
        QMessageBox box;
        QPushButton* open = QtPlatform::setUpActionBox(
            box, QStringLiteral("Отчет сохранен в файл «отчет.pdf»."), QStringLiteral("Уведомление"),
            Platform::Icon::Information, QStringLiteral("Открыть"), Platform::MessageButton(defaultButton));
        QCOMPARE(box.buttons().size(), 2);
        QCOMPARE(open->text(), QStringLiteral("Открыть"));
        QCOMPARE(box.icon(), QMessageBox::Information);
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key(key));
        QVERIFY(box.clickedButton() != nullptr);
        QCOMPARE(box.clickedButton() == open, action);
        QVERIFY(!box.isVisible());
    }

    // The question before closing over a profile not stored: a hasty Enter stores it, Escape
    // keeps the window open; only «Не сохранять» drops it.
    void storeOrDiscardBoxKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("clicked"); // the button's place: store, discard, cancel
        QTest::newRow("Enter stores") << int(Qt::Key_Return) << 0;
        QTest::newRow("Escape cancels") << int(Qt::Key_Escape) << 2;
    }

    void storeOrDiscardBoxKeys()
    {
        QFETCH(int, key);
        QFETCH(int, clicked);
        QMessageBox box;
        const QList<QPushButton*> buttons =
            QtPlatform::setUpStoreOrDiscardBox(box, QStringLiteral("Сохранить?"), QStringLiteral("Внимание"));
        QCOMPARE(buttons.size(), 3);
        QCOMPARE(buttons[0]->text(), QStringLiteral("Сохранить"));
        QCOMPARE(buttons[1]->text(), QStringLiteral("Не сохранять"));
        QCOMPARE(buttons[2]->text(), QStringLiteral("Отмена"));
        box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&box));
        QTest::keyClick(&box, Qt::Key(key));
        QCOMPARE(box.clickedButton(), buttons[clicked]);
    }

    void messageBoxIcons_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<int>("expected");
        QTest::newRow("error") << int(Platform::Icon::Error) << int(QMessageBox::Critical);
        QTest::newRow("warning") << int(Platform::Icon::Warning) << int(QMessageBox::Warning);
        QTest::newRow("information") << int(Platform::Icon::Information) << int(QMessageBox::Information);
    }

    void messageBoxIcons()
    {
        QFETCH(int, icon);
        QFETCH(int, expected);
        QCOMPARE(int(QtPlatform::messageBoxIcon(Platform::Icon(icon))), expected);
    }
};

QTEST_MAIN(TestQtPlatform)
#include "tst_qtplatform.moc"
