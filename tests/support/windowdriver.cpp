/*
 * Operates the program's window as an assessor would, with mouse clicks, key presses and menu
 * actions on widgets found by object name, and reads back what they show. Ratings work in both
 * views: ratingControlOf finds the combo box or the compact row for a skill, and rate and
 * shownRating then act on whichever it is. FieldHolders rebuilds the panel structure from the live
 * widgets on each call, and selectors and ratingControls build on it. Picking a rating or
 * switching the view is checked afterwards, and a result that did not take throws
 * std::runtime_error.
 */
#include "windowdriver.h"

#include "assessmentcontroller.h"
#include "commentautosave.h"
#include "compactview.h"
#include "dateeditor.h"
#include "workflowfixture.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>

#include <algorithm>

namespace {

// The number after a name's prefix: 17 of "cbxSkill17".
int numberAfter(const QString& name, const QString& prefix)
{
    // Gives 0 when the rest of the name is not a number.
    return name.mid(prefix.size()).toInt();
}

} // namespace

// "&Save" becomes "Save" and "A && B" becomes "A & B"; a lone "&" at the end is dropped.
QString WindowDriver::shownText(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            if (i + 1 >= caption.size())
                break;
            ++i; // the marked character, or the second of "&&"
        }
        shown.append(caption.at(i));
    }
    return shown;
}

// "A && &Quit" gives 'q': the doubled "&&" is stepped over as a pair, so its second half is not
// taken for a marker. Without a marker the result is a null QChar.
QChar WindowDriver::mnemonicOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toLower();
        ++i;
    }
    return {};
}

QPushButton* WindowDriver::button(const QString& name) const
{
    return find<QPushButton>(name);
}

QLabel* WindowDriver::label(const QString& name) const
{
    return find<QLabel>(name);
}

QLineEdit* WindowDriver::lineEdit(const QString& name) const
{
    return find<QLineEdit>(name);
}

DateEditor* WindowDriver::dateEdit(const QString& name) const
{
    return find<DateEditor>(name);
}

QPlainTextEdit* WindowDriver::plainText(const QString& name) const
{
    return find<QPlainTextEdit>(name);
}

QScrollArea* WindowDriver::scrollArea(const QString& name) const
{
    return find<QScrollArea>(name);
}

CommentAutosave* WindowDriver::autosave() const
{
    return find<CommentAutosave>(QStringLiteral("commentAutosave"));
}

void WindowDriver::click(const QString& buttonName) const
{
    QPushButton* target = button(buttonName);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->rect().center());
}

void WindowDriver::type(QWidget* editor, const QString& text) const
{
    // Key events go to the editor with its old text selected and deleted, so the new text replaces
    // it instead of joining it.
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Delete);
    // A text longer than anyone types is pasted, as the assessor would bring it in: typed key
    // by key, each key would lay the whole text out again.
    if (text.size() > LongestTyped) {
        // This overwrites the clipboard's previous content.
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(editor, Qt::Key_V, Qt::ControlModifier);
        return;
    }
    typeText(editor, text);
}

QVector<TFieldHolder> WindowDriver::FieldHolders() const
{
    // Direct children only: a QFrame nested in a panel, which includes its labels, must not be
    // taken for a panel.
    QVector<QFrame*> panels = find<QWidget>(QStringLiteral("scrContent"))
                                  ->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly);
    // Child order is the order of creation, so the panels are sorted by position to come out from
    // top to bottom.
    std::stable_sort(panels.begin(), panels.end(),
                     [](const QFrame* a, const QFrame* b) { return a->y() < b->y(); });
    QVector<TFieldHolder> holders;
    for (QFrame* panel : panels) {
        TFieldHolder holder;
        holder.Num = numberAfter(panel->objectName(), QStringLiteral("pnlField"));
        holder.Panel = panel;
        // Relies on the children's order: an imgCat label opens a block, and the names after it go
        // to the latest block. So imgCat3, lblCat3, lblSkill17, cbxSkill17 give one block with
        // intCat 3 and RowIDs {17}. Skill widgets ahead of the first imgCat are ignored.
        for (QObject* child : panel->children()) {
            const QString name = child->objectName();
            if (name.startsWith(QLatin1String("imgCat"))) {
                TSkill block;
                block.intCat = numberAfter(name, QStringLiteral("imgCat"));
                block.imgCat = qobject_cast<QLabel*>(child);
                holder.Skills.append(block);
            } else if (name.startsWith(QLatin1String("lblCat")) && !holder.Skills.isEmpty()) {
                holder.Skills.last().lblCat = qobject_cast<QLabel*>(child);
            } else if (name.startsWith(QLatin1String("lblSkill")) && !holder.Skills.isEmpty()) {
                auto* label = qobject_cast<QLabel*>(child);
                // RowIDs, txtSkills and lblSkills grow together, so one index means the same skill
                // in all three.
                holder.Skills.last().RowIDs.append(numberAfter(name, QStringLiteral("lblSkill")));
                holder.Skills.last().txtSkills.append(label->text());
                holder.Skills.last().lblSkills.append(label);
            } else if (name.startsWith(QLatin1String("cbxSkill")) && !holder.Skills.isEmpty()) {
                holder.Skills.last().cbxSkills.append(qobject_cast<QComboBox*>(child));
            } else if (name.startsWith(QLatin1String("memComment"))) {
                holder.memComment = qobject_cast<QPlainTextEdit*>(child);
            }
        }
        holders.append(holder);
    }
    return holders;
}

QVector<QComboBox*> WindowDriver::selectors() const
{
    QVector<QComboBox*> result;
    for (const TFieldHolder& holder : FieldHolders()) {
        for (const TSkill& block : holder.Skills)
            result += block.cbxSkills;
    }
    return result;
}

QComboBox* WindowDriver::selectorOf(int rowId) const
{
    return m_window->findChild<QComboBox*>(QStringLiteral("cbxSkill%1").arg(rowId));
}

// Uses the same filter as FieldHolders, so both agree on the number of panels.
int WindowDriver::panelsInScrollBox() const
{
    return find<QWidget>(QStringLiteral("scrContent"))
        ->findChildren<QFrame*>(QString(), Qt::FindDirectChildrenOnly)
        .size();
}

void WindowDriver::pickRating(QComboBox* selector, int index) const
{
    // selectorOf gives null for a row without a combo box, and the overload taking a row passes
    // that on.
    if (!selector)
        throw std::runtime_error("no rating selector to pick from");
    // Scrolled into sight first, as the assessor scrolls to a skill before choosing.
    for (QWidget* up = selector->parentWidget(); up; up = up->parentWidget()) {
        if (auto* box = qobject_cast<QScrollArea*>(up)) {
            box->ensureWidgetVisible(selector);
            break;
        }
    }
    QTest::mouseClick(selector, Qt::LeftButton, Qt::NoModifier, selector->rect().center());
    QAbstractItemView* list = selector->view();
    if (!list->isVisible()) {
        qWarning("the rating selector %s: its list did not open", qPrintable(selector->objectName()));
        throw std::runtime_error("the rating selector's list did not open");
    }
    // In the open list the item is reached with the arrow keys and taken with Return, as
    // from the keyboard: a click that follows the opening click too closely is taken as part
    // of it by the list.
    QTest::keyClick(list, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    if (list->isVisible())
        selector->hidePopup();
    // Confirms that the keys took effect, so a test does not go on with a rating that was never
    // set.
    if (selector->currentIndex() != index)
        throw std::runtime_error(
            QStringLiteral("the rating selector %1 shows item %2 after item %3 was picked")
                .arg(selector->objectName())
                .arg(selector->currentIndex())
                .arg(index)
                .toStdString());
}

void WindowDriver::pickRating(int rowId, int index) const
{
    pickRating(selectorOf(rowId), index);
}

void WindowDriver::useCompactView(bool compact) const
{
    QAction* item = action(QStringLiteral("mnuViewCompact"));
    // Triggering flips the item, so it is left alone when the view is already the wanted one.
    if (item->isChecked() != compact)
        item->trigger();
    if (item->isChecked() != compact)
        throw std::runtime_error("«Компактный список» did not change");
}

// The combo box is looked for first, then the compact row; null when neither shows the skill.
QWidget* WindowDriver::ratingControlOf(int rowId) const
{
    if (QComboBox* selector = selectorOf(rowId))
        return selector;
    return m_window->findChild<CompactSkillRow*>(QStringLiteral("rowSkill%1").arg(rowId));
}

QVector<QWidget*> WindowDriver::ratingControls() const
{
    QVector<QWidget*> controls;
    // Just the combo boxes with a Tag property count as rating controls.
    for (QComboBox* selector : selectors())
        if (selector->property("Tag").isValid())
            controls.append(selector);
    // The compact list is read only when the panels gave no controls and that list exists.
    if (!controls.isEmpty() || !has(QStringLiteral("scrCompact")))
        return controls;
    QList<CompactSkillRow*> rows =
        find<QWidget>(QStringLiteral("cmpContent"))->findChildren<CompactSkillRow*>();
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CompactSkillRow* a, const CompactSkillRow* b) { return a->y() < b->y(); });
    for (CompactSkillRow* row : rows)
        if (row->canRate())
            controls.append(row);
    return controls;
}

int WindowDriver::shownRating(int rowId) const
{
    QWidget* control = ratingControlOf(rowId);
    if (auto* selector = qobject_cast<QComboBox*>(control))
        return selector->currentIndex();
    if (auto* row = qobject_cast<CompactSkillRow*>(control))
        return row->rating();
    // Differs from the -1 a combo box reports when it has no current item.
    return -2;
}

void WindowDriver::rate(int rowId, int index) const
{
    QWidget* control = ratingControlOf(rowId);
    if (auto* selector = qobject_cast<QComboBox*>(control)) {
        pickRating(selector, index);
        return;
    }
    auto* row = qobject_cast<CompactSkillRow*>(control);
    if (!row)
        throw std::runtime_error("no rating control shows the skill");
    for (QWidget* up = row->parentWidget(); up; up = up->parentWidget()) {
        if (auto* box = qobject_cast<QScrollArea*>(up)) {
            // The extra vertical margin asks for room around the row, so that it does not end up
            // right at the edge of the view.
            box->ensureWidgetVisible(row, 0, CompactGeometry::CaptionHeight + CompactGeometry::RowPadding);
            break;
        }
    }
    // The click lands in the middle of the segment for this index, and the row must then report
    // the same rating.
    QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->segmentRect(index).center());
    if (row->rating() != index)
        throw std::runtime_error(QStringLiteral("the row %1 shows rating %2 after a click on segment %3")
                                     .arg(row->objectName())
                                     .arg(row->rating())
                                     .arg(index)
                                     .toStdString());
}

AssessmentController* WindowDriver::controller() const
{
    return find<AssessmentController>(QStringLiteral("controller"));
}

QString WindowDriver::openFile() const
{
    return controller()->filePath();
}

QVector<QAction*> WindowDriver::recentFileItems() const
{
    QVector<QAction*> items;
    // Numbering starts at 1 and stops at the first gap: with items 1, 2 and 4 present, two are
    // returned.
    for (int i = 1; has(QStringLiteral("mnuFileRecent%1").arg(i)); ++i)
        items.append(action(QStringLiteral("mnuFileRecent%1").arg(i)));
    return items;
}
