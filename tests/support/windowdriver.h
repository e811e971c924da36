#pragma once

#include "fieldholder.h"

#include <QAction>
#include <QMenu>
#include <QString>
#include <QVector>
#include <QWidget>

#include <stdexcept>

class AssessmentController;
class CommentAutosave;
class DateEditor;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;

// Drives the main window as the assessor does: widgets are found by their object names (the
// control names of the design), buttons are clicked with the mouse, text is typed key by key,
// ratings are picked from the selector's list. What the program wrote is read back from disk
// with a connection of the test's own (TestDb).
class WindowDriver
{
public:
    static constexpr int LongestTyped = 2000;

    explicit WindowDriver(QWidget* window) : m_window(window) {}

    QWidget* window() const { return m_window; }

    // A caption as shown, without the marks of its mnemonic: "&Да" reads "Да", "a && b" "a & b".
    static QString shownText(const QString& caption);
    // The letter Alt takes the control by, lower case; a null character when there is none.
    static QChar mnemonicOf(const QString& caption);

    // The widget or action of that name anywhere in the window; a missing one fails the test.
    template <typename T = QWidget> T* find(const QString& name) const
    {
        T* found = m_window->findChild<T*>(name);
        if (!found)
            throw std::runtime_error(("no widget named " + name).toStdString());
        return found;
    }
    // Whether a widget of that name exists (a rating view's panel, say).
    bool has(const QString& name) const { return m_window->findChild<QObject*>(name) != nullptr; }

    QPushButton* button(const QString& name) const;
    QLabel* label(const QString& name) const;
    QLineEdit* lineEdit(const QString& name) const;
    DateEditor* dateEdit(const QString& name) const;
    QPlainTextEdit* plainText(const QString& name) const;
    QScrollArea* scrollArea(const QString& name) const;
    QWidget* widget(const QString& name) const { return find<QWidget>(name); }
    QAction* action(const QString& name) const { return find<QAction>(name); }
    QMenu* menu(const QString& name) const { return find<QMenu>(name); }
    CommentAutosave* autosave() const;

    // A left click in the middle of the button, as the assessor gives it: a disabled or hidden
    // button takes none.
    void click(const QString& buttonName) const;
    // The menu item of that name chosen.
    void choose(const QString& actionName) const { action(actionName)->trigger(); }
    // Replaces the text of a line editor or comment box by typing: everything selected and
    // deleted, then the text typed key by key (a line break as Return); a text longer than
    // LongestTyped is pasted from the clipboard.
    void type(QWidget* editor, const QString& text) const;
    void type(const QString& editorName, const QString& text) const { type(widget(editorName), text); }

    // The rating view on screen, read from its widgets: one record per field panel, top to
    // bottom, with its category blocks, skills, selectors and comment box.
    QVector<TFieldHolder> FieldHolders() const;
    QVector<QComboBox*> selectors() const;
    // The selector of a skill, by its key; nullptr when none shows it.
    QComboBox* selectorOf(int rowId) const;
    // Field panels in the scroll box, whether or not a record refers to them.
    int panelsInScrollBox() const;
    // Opens the selector's list with a click and clicks the item with that index.
    void pickRating(QComboBox* selector, int index) const;
    void pickRating(int rowId, int index) const;

    // «Вид» → «Компактный список» as asked, through the menu item.
    void useCompactView(bool compact) const;
    // The rating control of a skill in the view on screen: the design's selector or the compact
    // list's row; nullptr when none shows it.
    QWidget* ratingControlOf(int rowId) const;
    // The controls that rate a skill in the view on screen, top to bottom.
    QVector<QWidget*> ratingControls() const;
    // What a skill's control shows: 0..2, -1 for no rating; -2 when no control shows the skill.
    int shownRating(int rowId) const;
    // A rating picked with the mouse in the view on screen: from the selector's list, or by a
    // click on the row's segment.
    void rate(int rowId, int index) const;

    // The recently used files of the «Файл» menu, first to last, shown or not.
    QVector<QAction*> recentFileItems() const;

    // The assessment behind the window, found by its object name: which file is open and how.
    AssessmentController* controller() const;
    // The assessment file open now; empty without one.
    QString openFile() const;

private:
    QWidget* m_window;
};
