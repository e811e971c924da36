// The window at the keyboard alone: the commands' keys, Tab through the comment boxes, the
// underlined letters of the menus and buttons, Enter on the file choice and profile screens,
// where the focus starts, and a whole assessment made without the mouse.
#include "appfixture.h"
#include "commentautosave.h"
#include "compactview.h"
#include "ratingguidancedialog.h"
#include "windowtestcase.h"
#include "workflowfixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStatusBar>
#include <QtTest>

#include <algorithm>

namespace {

const QString Q1 = QStringLiteral("1");

QWidget* focused()
{
    return QApplication::focusWidget();
}

// Whether a control lies whole in its view's sight, below the caption that covers the top of
// the compact list.
bool shownWhole(const QWidget* control)
{
    for (const QWidget* up = control->parentWidget(); up; up = up->parentWidget()) {
        if (auto* view = qobject_cast<const QScrollArea*>(up)) {
            const int covered =
                view->objectName() == QLatin1String("scrCompact") ? CompactGeometry::CaptionHeight : 0;
            const QRect shown(control->mapTo(view->viewport(), QPoint(0, 0)), control->size());
            return view->viewport()->rect().adjusted(0, covered, 0, 0).contains(shown);
        }
    }
    return false;
}

QString nameOf(const QWidget* widget)
{
    return widget ? widget->objectName() : QStringLiteral("(nothing)");
}

// A key as the keyboard gives it: to the control that has the focus, or the window when none.
void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = focused() ? focused() : window;
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

void pressSequence(QWidget* window, const QKeySequence& keys)
{
    const QKeyCombination combination = keys[0];
    press(window, combination.key(), combination.keyboardModifiers());
}

bool anyButtonDown(const QWidget* window)
{
    const QList<QAbstractButton*> buttons = window->findChildren<QAbstractButton*>();
    return std::any_of(buttons.cbegin(), buttons.cend(),
                       [](const QAbstractButton* b) { return b->isDown(); });
}

// Alt with an underlined letter. A button taken by its letter is shown pressed for a moment
// and clicks when it comes up again: that is waited for.
void pressAlt(QWidget* window, QChar letter)
{
    QWidget* target = focused() ? focused() : window;
    // Beyond Latin-1 a key needs its text given.
    const auto key = Qt::Key(letter.toUpper().unicode());
    QTest::sendKeyEvent(QTest::Press, target, key, QString(letter), Qt::AltModifier);
    QTest::sendKeyEvent(QTest::Release, focused() ? focused() : window, key, QString(letter),
                        Qt::AltModifier);
    QTRY_VERIFY(!anyButtonDown(window));
}

// Types into the control that has the focus.
void typeHere(const QString& text)
{
    QVERIFY(focused());
    typeText(focused(), text);
}

// Types a date as it is shown ("05.03.2018") into the date editor that has the focus, over
// what it holds: everything selected, then the text.
void typeDate(const QString& shown)
{
    QWidget* editor = focused();
    QVERIFY(editor);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, shown);
}

void activate(TfrmMain& form)
{
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
}

QString storedComment(const QString& file, int field)
{
    return TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString();
}

QPlainTextEdit* commentBox(const AppFixture& app, int field)
{
    return app.ui().plainText(QStringLiteral("memComment%1").arg(field));
}

// The visible controls and menu titles Alt reaches on the screen, with their captions.
QList<QPair<QString, QString>> captionsOnScreen(TfrmMain& form)
{
    QList<QPair<QString, QString>> captions;
    for (QAction* title : form.menuBar()->actions()) {
        if (title->isVisible())
            captions.append(
                {title->objectName().isEmpty() ? title->menu()->objectName() : title->objectName(),
                 title->text()});
    }
    for (QAbstractButton* button : form.findChildren<QAbstractButton*>()) {
        if (button->isVisible())
            captions.append({button->objectName(), button->text()});
    }
    return captions;
}

} // namespace

class TestKeyboard : public WindowTestCase
{
    Q_OBJECT

private slots:
    void commandKeys_data();
    void commandKeys();
    void saveFailureIsShown();
    void tabLeavesCommentBoxes_data();
    void tabLeavesCommentBoxes();
    void mnemonicsUniquePerScreen_data();
    void mnemonicsUniquePerScreen();
    void menusOpenByTheirLetters_data();
    void menusOpenByTheirLetters();
    void enterPressesTheMainButton_data();
    void enterPressesTheMainButton();
    void focusStartsWhereTypingIsDue_data();
    void focusStartsWhereTypingIsDue();
    void assessmentWithoutMouse();
    void ratingKeys_data();
    void ratingKeys();
    void everySkillOfLevelsOneToFiveByOneKey_data();
    void everySkillOfLevelsOneToFiveByOneKey();
};

void TestKeyboard::commandKeys_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("fromCommentBox");
    QTest::newRow("Ctrl+N at start") << QKeySequence(Qt::CTRL | Qt::Key_N) << "create" << false;
    QTest::newRow("Ctrl+O at start") << QKeySequence(Qt::CTRL | Qt::Key_O) << "open" << false;
    QTest::newRow("Ctrl+N while typing") << QKeySequence(Qt::CTRL | Qt::Key_N) << "create" << true;
    QTest::newRow("Ctrl+O while typing") << QKeySequence(Qt::CTRL | Qt::Key_O) << "open" << true;
    QTest::newRow("Ctrl+S") << QKeySequence(Qt::CTRL | Qt::Key_S) << "save" << true;
    QTest::newRow("Ctrl+P") << QKeySequence(Qt::CTRL | Qt::Key_P) << "print" << true;
    QTest::newRow("Ctrl+E") << QKeySequence(Qt::CTRL | Qt::Key_E) << "export" << true;
    QTest::newRow("Ctrl+Q") << QKeySequence(Qt::CTRL | Qt::Key_Q) << "quit" << true;
    QTest::newRow("F1") << QKeySequence(Qt::Key_F1) << "guidance" << true;
    QTest::newRow("Ctrl+L") << QKeySequence(Qt::CTRL | Qt::Key_L) << "compact" << true;
}

// Each key reaches its command, also from a comment box being typed in; a command that works
// on the file stores the typed comment first.
void TestKeyboard::commandKeys()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, command);
    QFETCH(bool, fromCommentBox);
    // The pauses are longer than the test: only the command stores what is typed.
    app->ui().autosave()->setDelays(600000, 600000);
    if (fromCommentBox) {
        start(chainFixture());
        activate(*app->form);
        pressAlt(app->form.get(), QChar(u'Д'));
        commentBox(*app, 12)->setFocus();
        QTRY_COMPARE(focused(), commentBox(*app, 12));
        typeHere(QStringLiteral("машет рукой"));
    } else {
        chainFixture().writeInto(app->dir());
        app->show();
        activate(*app->form);
    }
    if (command == QLatin1String("create") || command == QLatin1String("open") ||
        command == QLatin1String("export"))
        app->platform.answerNextFileDialog(std::nullopt);
    if (command == QLatin1String("print"))
        app->platform.answerNextPrintDialog(std::nullopt);

    pressSequence(app->form.get(), keys);

    const QString stored = fromCommentBox ? storedComment(file, 12) : QString();
    if (command == QLatin1String("create")) {
        QCOMPARE(app->platform.dialogs.size(), fromCommentBox ? 2 : 1);
        QVERIFY(app->platform.dialogs.last().save);
        QCOMPARE(app->platform.dialogs.last().settings.title, QStringLiteral("Талвенор: Создать новую"));
    } else if (command == QLatin1String("open")) {
        QCOMPARE(app->platform.dialogs.size(), fromCommentBox ? 2 : 1);
        QVERIFY(!app->platform.dialogs.last().save);
        QCOMPARE(app->platform.dialogs.last().settings.title,
                 QStringLiteral("Талвенор: Открыть существующую"));
        // Cancelled, the open command says that nothing opened.
        QCOMPARE(app->platform.messages.size(), 1);
        app->platform.clearMessages();
    } else if (command == QLatin1String("save")) {
        QCOMPARE(stored, QStringLiteral("машет рукой"));
        const QString status = app->ui().label(QStringLiteral("lblStored"))->text();
        QVERIFY2(status.startsWith(QStringLiteral("Оценки и комментарии сохранены в ")), qPrintable(status));
        QVERIFY(app->form->statusBar()->currentMessage().isEmpty());
        // Typing goes on where it was.
        QCOMPARE(focused(), commentBox(*app, 12));
    } else if (command == QLatin1String("print")) {
        QCOMPARE(app->platform.printDialogs, 1);
        QCOMPARE(stored, QStringLiteral("машет рукой"));
    } else if (command == QLatin1String("export")) {
        QCOMPARE(app->platform.dialogs.size(), 2);
        QCOMPARE(app->platform.dialogs.last().settings.title, QStringLiteral("Талвенор: Экспорт"));
        QCOMPARE(stored, QStringLiteral("машет рукой"));
    } else if (command == QLatin1String("quit")) {
        QVERIFY(!app->form->isVisible());
        QCOMPARE(stored, QStringLiteral("машет рукой"));
    } else if (command == QLatin1String("compact")) {
        // The other view, with the typed text in the same field's box, still typed into.
        QVERIFY(app->ui().action(QStringLiteral("mnuViewCompact"))->isChecked());
        QVERIFY(app->ui().widget(QStringLiteral("scrCompact"))->isVisible());
        QVERIFY(app->ui().ratingControlOf(1)->inherits("CompactSkillRow"));
        QCOMPARE(focused(), commentBox(*app, 12));
        QCOMPARE(commentBox(*app, 12)->toPlainText(), QStringLiteral("машет рукой"));
        typeHere(QStringLiteral(" и кивает"));
        pressSequence(app->form.get(), keys);
        QVERIFY(app->ui().widget(QStringLiteral("scrBox"))->isVisible());
        QCOMPARE(focused(), commentBox(*app, 12));
        QCOMPARE(commentBox(*app, 12)->toPlainText(), QStringLiteral("машет рукой и кивает"));
        // A draft until a command stores it.
        QCOMPARE(storedComment(file, 12), QString());
    } else if (command == QLatin1String("guidance")) {
        auto* guidance = app->form->findChild<RatingGuidanceDialog*>();
        QVERIFY(guidance);
        QVERIFY(guidance->isVisible());
        guidance->close();
    }
    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
}

// A comment that cannot be stored is said in the usual error box, and the status line claims
// nothing.
void TestKeyboard::saveFailureIsShown()
{
    start(chainFixture());
    app->ui().autosave()->setDelays(600000, 600000);
    activate(*app->form);
    pressAlt(app->form.get(), QChar(u'Д'));
    commentBox(*app, 12)->setFocus();
    QTRY_COMPARE(focused(), commentBox(*app, 12));
    typeHere(QStringLiteral("кивает"));
    // The table of comments taken away behind the program's back.
    TestDb::exec(file, QStringLiteral("DROP TABLE Fields"));

    pressSequence(app->form.get(), QKeySequence(Qt::CTRL | Qt::Key_S));

    QCOMPARE(app->platform.messages.size(), 1);
    QCOMPARE(app->platform.messages.first().icon, Platform::Icon::Error);
    QVERIFY2(app->platform.messages.first().text.contains(QStringLiteral("не сохранен")),
             qPrintable(app->platform.messages.first().text));
    QVERIFY(app->form->statusBar()->currentMessage().isEmpty());
    QVERIFY(!app->ui().label(QStringLiteral("lblStored"))->text().contains(QStringLiteral("сохранены")));
    QCOMPARE(commentBox(*app, 12)->toPlainText(), QStringLiteral("кивает"));
}

void TestKeyboard::tabLeavesCommentBoxes_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("focusOn");
    // Shift+Tab comes as Backtab from the window system.
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << "ab"
                         << "";
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << "ab"
                               << "cbxSkill2";
    QTest::newRow("Shift with Tab") << int(Qt::Key_Tab) << int(Qt::ShiftModifier) << "ab"
                                    << "cbxSkill2";
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << int(Qt::ControlModifier) << "ab\t"
                              << "memComment12";
}

// Tab and Shift+Tab leave a comment box, typing no tab; Ctrl+Tab types one and stays.
void TestKeyboard::tabLeavesCommentBoxes()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, text);
    QFETCH(QString, focusOn);
    start(chainFixture());
    activate(*app->form);
    pressAlt(app->form.get(), QChar(u'Д'));
    QPlainTextEdit* box = commentBox(*app, 12);
    box->setFocus();
    QTRY_COMPARE(focused(), box);
    typeHere(QStringLiteral("ab"));

    press(app->form.get(), key, Qt::KeyboardModifiers(modifiers));

    QCOMPARE(box->toPlainText(), text);
    if (focusOn.isEmpty())
        QVERIFY2(focused() && focused() != box, qPrintable(nameOf(focused())));
    else
        QCOMPARE(nameOf(focused()), focusOn);
    // What the box holds is what is stored.
    app->ui().choose(QStringLiteral("mnuFileSave"));
    QCOMPARE(storedComment(file, 12), text);
}

void TestKeyboard::mnemonicsUniquePerScreen_data()
{
    QTest::addColumn<int>("screen");
    QTest::newRow("file choice") << 0;
    QTest::newRow("profile") << 1;
    QTest::newRow("question") << 2;
    QTest::newRow("question answered yes") << 3;
}

// Every visible button and menu title has a letter of its own on its screen, and each menu's
// items too; screen readers read the captions without the marks.
void TestKeyboard::mnemonicsUniquePerScreen()
{
    QFETCH(int, screen);
    chainFixture().writeInto(app->dir());
    app->show();
    if (screen >= 1)
        app->create(QStringLiteral("child.tlv"));
    if (screen >= 2) {
        app->fillProfile();
        app->ui().click(QStringLiteral("btnNextToMain"));
    }
    if (screen == 3)
        app->ui().click(QStringLiteral("btnYes"));

    const QList<QPair<QString, QString>> captions = captionsOnScreen(*app->form);
    QVERIFY(captions.size() >= 4);
    // A command shown twice on a screen (the menu bar's «Отчет» and the button) is one command
    // with one letter; no other command takes that letter.
    QMap<QChar, QString> taken;
    QMap<QString, QChar> letterOf;
    for (const auto& [name, caption] : captions) {
        const QChar letter = WindowDriver::mnemonicOf(caption);
        const QString command = WindowDriver::shownText(caption);
        QVERIFY2(!letter.isNull(), qPrintable(name + QStringLiteral(": no letter in ") + caption));
        if (letterOf.contains(command)) {
            QVERIFY2(
                letterOf.value(command) == letter,
                qPrintable(
                    QStringLiteral("«%1» takes %2 and %3").arg(command, letterOf.value(command), letter)));
            continue;
        }
        QVERIFY2(!taken.contains(letter),
                 qPrintable(QStringLiteral("%1 and %2 both take %3").arg(taken.value(letter), name, letter)));
        taken.insert(letter, command);
        letterOf.insert(command, letter);
    }
    // The letter of a command shown twice is held once: the button leaves it to the menu bar.
    for (QPushButton* button : app->form->findChildren<QPushButton*>()) {
        if (button->isVisible() && letterOf.contains(WindowDriver::shownText(button->text())) &&
            std::count_if(captions.cbegin(), captions.cend(), [&](const auto& entry) {
                return WindowDriver::shownText(entry.second) == WindowDriver::shownText(button->text());
            }) > 1)
            QVERIFY2(button->shortcut().isEmpty(), qPrintable(button->objectName()));
    }
    for (QAbstractButton* button : app->form->findChildren<QAbstractButton*>()) {
        if (!button->isVisible())
            continue;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), WindowDriver::shownText(button->text()));
    }
    for (const char* menuName : {"mnuFile", "mnuView", "mnuHelp"}) {
        QMap<QChar, QString> inMenu;
        for (QAction* item : app->ui().menu(QLatin1String(menuName))->actions()) {
            if (!item->isVisible() || item->isSeparator())
                continue;
            const QChar letter = WindowDriver::mnemonicOf(item->text());
            QVERIFY2(!letter.isNull(), qPrintable(item->objectName() + QStringLiteral(": no letter")));
            QVERIFY2(!inMenu.contains(letter),
                     qPrintable(QStringLiteral("%1 and %2 both take %3")
                                    .arg(inMenu.value(letter), item->objectName(), letter)));
            inMenu.insert(letter, item->objectName());
        }
    }
}

void TestKeyboard::menusOpenByTheirLetters_data()
{
    QTest::addColumn<QChar>("letter");
    QTest::addColumn<QString>("menu");
    QTest::newRow("Файл") << QChar(u'ф') << "mnuFile";
    QTest::newRow("Помощь") << QChar(u'м') << "mnuHelp";
}

void TestKeyboard::menusOpenByTheirLetters()
{
    QFETCH(QChar, letter);
    QFETCH(QString, menu);
    app->show();
    activate(*app->form);

    pressAlt(app->form.get(), letter);

    QMenu* opened = app->ui().menu(menu);
    QTRY_VERIFY(opened->isVisible());
    QTest::keyClick(opened, Qt::Key_Escape);
    QTRY_VERIFY(!opened->isVisible());
}

void TestKeyboard::enterPressesTheMainButton_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("focusOn");
    QTest::addColumn<QString>("expected");
    QTest::newRow("file choice") << "file choice"
                                 << ""
                                 << "create";
    QTest::newRow("file choice, open focused") << "file choice"
                                               << "btnOpenMatrix"
                                               << "open";
    QTest::newRow("profile, in a name") << "profile"
                                        << "edAsName"
                                        << "questions";
    QTest::newRow("profile, in a date") << "profile"
                                        << "dtAsBirthday"
                                        << "questions";
    QTest::newRow("profile, on Далее") << "profile"
                                       << "btnNextToMain"
                                       << "questions";
    QTest::newRow("profile incomplete") << "profile incomplete"
                                        << "edResName"
                                        << "refused";
}

// Enter presses the screen's main button, or the button that has the focus.
void TestKeyboard::enterPressesTheMainButton()
{
    QFETCH(QString, screen);
    QFETCH(QString, focusOn);
    QFETCH(QString, expected);
    chainFixture().writeInto(app->dir());
    app->show();
    activate(*app->form);
    if (screen.startsWith(QLatin1String("profile"))) {
        app->create(QStringLiteral("child.tlv"));
        app->fillProfile();
        if (screen == QLatin1String("profile incomplete"))
            app->ui().lineEdit(QStringLiteral("edAsSurname"))->clear();
    }
    if (!focusOn.isEmpty())
        app->ui().widget(focusOn)->setFocus();
    if (expected == QLatin1String("create") || expected == QLatin1String("open"))
        app->platform.answerNextFileDialog(std::nullopt);
    const qsizetype dialogsBefore = app->platform.dialogs.size();

    press(app->form.get(), Qt::Key_Return);

    if (expected == QLatin1String("create") || expected == QLatin1String("open")) {
        QCOMPARE(app->platform.dialogs.size(), dialogsBefore + 1);
        QCOMPARE(app->platform.dialogs.last().save, expected == QLatin1String("create"));
        app->platform.clearMessages(); // a cancelled open says so
    } else if (expected == QLatin1String("questions")) {
        QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
        QVERIFY(!app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
        QCOMPARE(TestDb::value(app->path(QStringLiteral("child.tlv")),
                               QStringLiteral("SELECT AsName FROM Profile"))
                     .toString(),
                 QStringLiteral("Иванова"));
    } else {
        QCOMPARE(app->platform.messageTexts(),
                 QStringList{QStringLiteral("Все поля обязательны для заполнения!")});
        app->platform.clearMessages();
        QVERIFY(app->ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    }
    QVERIFY(app->platform.messages.isEmpty());
}

void TestKeyboard::focusStartsWhereTypingIsDue_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("focusOn");
    QTest::newRow("file choice") << "file choice"
                                 << "btnCreateMatrix";
    QTest::newRow("new profile") << "new profile"
                                 << "edResSurname";
    QTest::newRow("opened profile") << "opened profile"
                                    << "btnNextToMain";
    QTest::newRow("opened profile without a name") << "opened profile without a name"
                                                   << "edAsName";
    QTest::newRow("first question") << "first question"
                                    << "btnYes";
    QTest::newRow("next question") << "next question"
                                   << "btnYes";
}

void TestKeyboard::focusStartsWhereTypingIsDue()
{
    QFETCH(QString, screen);
    QFETCH(QString, focusOn);
    chainFixture().writeInto(app->dir());
    if (screen == QLatin1String("file choice")) {
        app->show();
    } else if (screen == QLatin1String("new profile")) {
        app->show();
        app->create(QStringLiteral("child.tlv"));
    } else if (screen.startsWith(QLatin1String("opened profile"))) {
        file = app->startNewAssessment();
        if (screen.endsWith(QLatin1String("without a name")))
            TestDb::exec(file, QStringLiteral("UPDATE Profile SET AsName = ''"));
        app->open(file);
    } else {
        app->startNewAssessment();
        if (screen == QLatin1String("next question"))
            app->ui().click(QStringLiteral("btnNext"));
    }
    activate(*app->form);
    QTRY_COMPARE(nameOf(focused()), focusOn);
    QVERIFY(app->platform.messages.isEmpty());
}

// A whole assessment at the keyboard: nothing but keys from the start to the report, and every
// value typed or chosen is in the file, with no tab in any comment.
void TestKeyboard::assessmentWithoutMouse()
{
    chainFixture().writeInto(app->dir());
    app->show();
    QWidget* window = app->form.get();
    activate(*app->form);
    const QString path = app->path(QStringLiteral("walk.tlv"));

    app->platform.answerNextFileDialog(path);
    press(window, Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(nameOf(focused()), QStringLiteral("edResSurname"));
    for (const QString& text :
         {QStringLiteral("Петрова"), QStringLiteral("Анна"), QStringLiteral("Сергеевна")}) {
        typeHere(text);
        press(window, Qt::Key_Tab);
    }
    typeDate(QStringLiteral("12.11.2024"));
    press(window, Qt::Key_Tab);
    for (const QString& text : {QStringLiteral("Смирнов"), QStringLiteral("Миша")}) {
        typeHere(text);
        press(window, Qt::Key_Tab);
    }
    typeDate(QStringLiteral("05.03.2018"));
    press(window, Qt::Key_Return);
    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    QVERIFY(app->ui().widget(QStringLiteral("pnlMain"))->isVisible());
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);

    // Yes puts the focus on the first selector; Tab goes through the selectors to the comment
    // box and out of it; a selector takes its rating from the arrow keys.
    auto rate = [window](const QString& selector, int key, int downs = 0) {
        QCOMPARE(nameOf(focused()), selector);
        press(window, key);
        for (int i = 0; i < downs; ++i)
            press(window, Qt::Key_Down);
    };
    auto comment = [window](int field, const QString& text) {
        press(window, Qt::Key_Tab);
        QCOMPARE(nameOf(focused()), QStringLiteral("memComment%1").arg(field));
        QTest::keyClick(focused(), Qt::Key_End, Qt::ControlModifier);
        typeHere(text);
        press(window, Qt::Key_Tab);
        QVERIFY(nameOf(focused()) != QStringLiteral("memComment%1").arg(field));
    };

    // Question 1: yes by its letter, both skills rated, a comment of two lines.
    pressAlt(window, QChar(u'Д'));
    rate(QStringLiteral("cbxSkill1"), Qt::Key_End);
    press(window, Qt::Key_Tab);
    rate(QStringLiteral("cbxSkill2"), Qt::Key_Home, 1);
    comment(12, QStringLiteral("тянется к чашке\nи смотрит"));
    // Question 2: yes by Space on the button that has the focus.
    pressAlt(window, QChar(u'С'));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("2"));
    QCOMPARE(nameOf(focused()), QStringLiteral("btnYes"));
    press(window, Qt::Key_Space);
    rate(QStringLiteral("cbxSkill3"), Qt::Key_End);
    comment(20, QStringLiteral("зовёт маму"));
    // Back to question 1: its view again, with what was chosen; one rating changed, the
    // comment added to.
    pressAlt(window, QChar(u'П'));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), Q1);
    QCOMPARE(app->ui().selectorOf(1)->currentIndex(), 2);
    QCOMPARE(app->ui().selectorOf(2)->currentIndex(), 1);
    press(window, Qt::Key_Tab);
    rate(QStringLiteral("cbxSkill2"), Qt::Key_Home);
    comment(12, QStringLiteral(" и кивает"));
    // On to question 3 and its one skill.
    pressAlt(window, QChar(u'С'));
    pressAlt(window, QChar(u'С'));
    QCOMPARE(app->ui().label(QStringLiteral("lblQUID"))->text(), QStringLiteral("3"));
    pressAlt(window, QChar(u'Д'));
    rate(QStringLiteral("cbxSkill4"), Qt::Key_Home, 1);
    comment(30, QStringLiteral("говорит «дай»"));
    QCOMPARE(app->ui().label(QStringLiteral("lblPlace"))->text(), QStringLiteral("Вопрос 3 из 3"));
    QVERIFY(!app->ui().label(QStringLiteral("lblEnd"))->isVisible());

    // Next from the last question meets the end: the window says so and what comes next.
    pressAlt(window, QChar(u'С'));
    QVERIFY(app->ui().label(QStringLiteral("lblEnd"))->isVisible());
    QVERIFY(
        app->ui().label(QStringLiteral("lblEnd"))->text().startsWith(QStringLiteral("Вопросник пройден.")));
    QCOMPARE(app->ui().label(QStringLiteral("lblRated"))->text(), QStringLiteral("Оценено навыков: 4 из 4"));

    // The report by its letter, the same as the menu bar's.
    pressAlt(window, QChar(u'Т'));
    QVERIFY(QFile::exists(app->path(QStringLiteral("Report.png"))));
    QVERIFY(app->platform.messageTexts().last().startsWith(QStringLiteral("Подсчитано баллов: ")));

    QCOMPARE(TestDb::rows(path, QStringLiteral("SELECT rowid, * FROM Profile")),
             QStringList{QStringLiteral("1|Петрова|Анна|Сергеевна|12.11.2024|Смирнов|Миша|05.03.2018")});
    QCOMPARE(TestDb::rows(path, QStringLiteral("SELECT rowid, Value FROM User ORDER BY rowid")),
             (QStringList{QStringLiteral("1|2"), QStringLiteral("2|0"), QStringLiteral("3|2"),
                          QStringLiteral("4|1")}));
    QCOMPARE(TestDb::rows(path, QStringLiteral("SELECT QUID, State FROM Yes ORDER BY QUID")),
             (QStringList{QStringLiteral("1|1"), QStringLiteral("2|1"), QStringLiteral("3|1")}));
    QCOMPARE(TestDb::rows(path,
                          QStringLiteral("SELECT FieldNum, FieldComment FROM Fields WHERE FieldComment <> '' "
                                         "ORDER BY FieldNum")),
             (QStringList{QStringLiteral("12|тянется к чашке\r\nи смотрит и кивает"),
                          QStringLiteral("20|зовёт маму"), QStringLiteral("30|говорит «дай»")}));
    QCOMPARE(TestDb::value(
                 path, QStringLiteral("SELECT COUNT(*) FROM Fields WHERE instr(FieldComment, char(9)) > 0"))
                 .toInt(),
             0);
}

void TestKeyboard::ratingKeys_data()
{
    QTest::addColumn<bool>("compact");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("rated");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("focusOn");
    const int none = int(Qt::NoModifier);
    const int keypad = int(Qt::KeypadModifier);
    // The same keys in the design's view and in the compact list.
    for (const bool compact : {false, true}) {
        const auto row = [compact](const char* name) -> QTestData& {
            return QTest::newRow(
                       qPrintable((compact ? QStringLiteral("compact, ") : QStringLiteral("design, ")) +
                                  QLatin1String(name)))
                   << compact;
        };
        row("1") << int(Qt::Key_1) << none << false << 0 << 2;
        row("2") << int(Qt::Key_2) << none << false << 1 << 2;
        row("3") << int(Qt::Key_3) << none << false << 2 << 2;
        row("keypad 1") << int(Qt::Key_1) << keypad << true << 0 << 2;
        row("keypad 3") << int(Qt::Key_3) << keypad << false << 2 << 2;
        row("3 over a rating") << int(Qt::Key_3) << none << true << 2 << 2;
        row("Space, never rated") << int(Qt::Key_Space) << none << false << 0 << 2;
        row("Enter, never rated") << int(Qt::Key_Return) << none << false << 0 << 2;
        row("keypad Enter, never rated") << int(Qt::Key_Enter) << keypad << false << 0 << 2;
        // Keys that are no rating leave the skill and the focus where they are.
        row("4") << int(Qt::Key_4) << none << false << -1 << 1;
        row("0") << int(Qt::Key_0) << none << true << 1 << 1;
        row("Ctrl+2") << int(Qt::Key_2) << int(Qt::ControlModifier) << false << -1 << 1;
        row("arrow down") << int(Qt::Key_Down) << none << true << 2 << 1;
    }
}

// On a focused rating control 1, 2 and 3 store their rating at once and go on to the next
// skill, as Space and Enter do on a skill never rated; the arrows keep their meaning.
void TestKeyboard::ratingKeys()
{
    QFETCH(bool, compact);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, rated);
    QFETCH(int, stored);
    QFETCH(int, focusOn);
    // Both skills of question 1 never rated.
    FixtureQuestionnaire q = chainFixture();
    q.storedValues.insert(1, QVariant());
    q.storedValues.insert(2, QVariant());
    start(q);
    app->ui().useCompactView(compact);
    activate(*app->form);
    pressAlt(app->form.get(), QChar(u'Д'));
    QCOMPARE(focused(), app->ui().ratingControlOf(1));
    QCOMPARE(app->ui().shownRating(1), -1);
    if (rated) {
        app->ui().rate(1, 1);
        app->ui().ratingControlOf(1)->setFocus();
        QTRY_COMPARE(focused(), app->ui().ratingControlOf(1));
    }

    press(app->form.get(), key, Qt::KeyboardModifiers(modifiers));

    QVERIFY(app->ui().ratingControlOf(focusOn));
    QCOMPARE(nameOf(focused()), nameOf(app->ui().ratingControlOf(focusOn)));
    QCOMPARE(app->ui().shownRating(1), stored);
    const QVariant value = TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = 1"));
    if (stored < 0)
        QVERIFY2(value.isNull(), qPrintable(value.toString()));
    else
        QCOMPARE(value.toInt(), stored);
    // The next skill is untouched.
    QVERIFY(TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = 2")).isNull());
    QVERIFY(app->platform.messages.isEmpty());
}

// Every skill of levels 1 to 5 of the shipped questionnaire rated by one key each: yes to
// every question of those levels, no to the questions that open levels 6 and 7. The keys
// sent are counted (a key with its modifier, pressed and released, is one).
void TestKeyboard::everySkillOfLevelsOneToFiveByOneKey_data()
{
    QTest::addColumn<bool>("compact");
    QTest::newRow("design's view") << false;
    QTest::newRow("compact list") << true;
}

void TestKeyboard::everySkillOfLevelsOneToFiveByOneKey()
{
    QFETCH(bool, compact);
    copyShippedDataFiles(app->dir());
    file = app->startNewAssessment();
    app->ui().useCompactView(compact);
    QWidget* window = app->form.get();
    activate(*app->form);
    const QStringList levelsOneToFive = TestDb::rows(
        app->path(QStringLiteral("Talvenor.db")),
        QStringLiteral(
            "SELECT QUID FROM Questions WHERE substr(QUID, 1, 1) BETWEEN '1' AND '5' ORDER BY rowid"));
    QVERIFY(!levelsOneToFive.isEmpty());

    int keys = 0;
    int questions = 0;
    QMap<int, int> expected;
    QStringList answeredYes;
    const auto quid = [this] { return app->ui().label(QStringLiteral("lblQUID"))->text(); };
    for (int guard = 0; !app->ui().label(QStringLiteral("lblEnd"))->isVisible(); ++guard) {
        QVERIFY2(guard < 100, qPrintable(quid()));
        ++questions;
        if (!levelsOneToFive.contains(quid())) {
            QVERIFY2(quid() == QStringLiteral("6а") || quid() == QStringLiteral("7а"), qPrintable(quid()));
            pressAlt(window, QChar(u'Н'));
            ++keys;
            continue;
        }
        answeredYes.append(quid());
        pressAlt(window, QChar(u'Д'));
        ++keys;
        const QVector<QWidget*> controls = app->ui().ratingControls();
        QVERIFY(!controls.isEmpty());
        for (QWidget* control : controls) {
            QCOMPARE(nameOf(focused()), control->objectName());
            QVERIFY2(shownWhole(control), qPrintable(control->objectName()));
            const int rowId = control->property("Tag").toInt();
            const int n = int(expected.size());
            // All three digits, from the main row and the keypad, and now and then Space or
            // Enter on the skill never rated.
            int rating = rowId % 3;
            if (n % 10 == 4) {
                press(window, Qt::Key_Space);
                rating = 0;
            } else if (n % 10 == 9) {
                press(window, Qt::Key_Return);
                rating = 0;
            } else {
                press(window, Qt::Key_1 + rating, n % 2 ? Qt::KeypadModifier : Qt::NoModifier);
            }
            ++keys;
            expected.insert(rowId, rating);
        }
        pressAlt(window, QChar(u'С'));
        ++keys;
    }
    QVERIFY2(app->platform.messages.isEmpty(),
             qPrintable(app->platform.messageTexts().join(QLatin1Char('\n'))));
    QCOMPARE(answeredYes, levelsOneToFive);

    // Every rating is in the file as its key chose it, and nothing else is rated.
    QStringList stored = TestDb::rows(file, QStringLiteral("SELECT rowid, Value FROM User "
                                                           "WHERE Value IS NOT NULL ORDER BY rowid"));
    QStringList wanted;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        wanted.append(QStringLiteral("%1|%2").arg(it.key()).arg(it.value()));
    QCOMPARE(stored, wanted);

    const int skills = int(expected.size());
    qInfo("%d skills in %d questions rated with %d keys (%.2f per skill)", skills, questions, keys,
          double(keys) / skills);
    QVERIFY2(10 * keys <= 11 * skills + 20 * questions, qPrintable(QString::number(keys)));
}

QTEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
