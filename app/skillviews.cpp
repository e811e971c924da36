#include "skillviews.h"

#include "reportfields.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStringList>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <limits>

namespace {

const QStringList CategoryNames = {QStringLiteral("Телодвижения"),
                                   QStringLiteral("Ранние звуки"),
                                   QStringLiteral("Выражения лица"),
                                   QStringLiteral("Визуальные"),
                                   QStringLiteral("Простые жесты"),
                                   QStringLiteral("Стандартные жесты и голосовые звуки"),
                                   QStringLiteral("Конкретные символы"),
                                   QStringLiteral("Абстрактные символы"),
                                   QStringLiteral("Язык")};

const QString CommentBoxPrefix = QStringLiteral("memComment");

int topIn(const QScrollArea& view, const QWidget* control)
{
    return control->mapTo(view.viewport(), QPoint(0, 0)).y();
}

// The rating controls that rate a skill, in no particular order.
QList<QWidget*> ratingControls(const QScrollArea& view)
{
    QList<QWidget*> controls;
    if (!view.widget())
        return controls;
    for (QWidget* child : view.widget()->findChildren<QWidget*>())
        if (child->property("Tag").isValid() && child->isEnabled())
            controls.append(child);
    return controls;
}

} // namespace

namespace SkillViews {

QString fieldName(int fieldNum)
{
    const ReportCellText text = cellText(fieldNum);
    if (text.code.isEmpty())
        return QStringLiteral("Поле %1").arg(fieldNum);
    return text.code + QLatin1Char(' ') + text.caption;
}

QString commentPlaceholder(int fieldNum)
{
    const ReportCellText text = cellText(fieldNum);
    return QStringLiteral("Комментарий к полю %1")
        .arg(text.code.isEmpty() ? QString::number(fieldNum) : text.code);
}

QString categoryName(int category)
{
    if (category >= 1 && category <= CategoryNames.size())
        return CategoryNames.at(category - 1);
    // Rows from a foreign questionnaire still show and can be rated.
    return QStringLiteral("Категория %1").arg(category);
}

std::optional<int> ratingForKey(const QKeyEvent& key, bool unrated)
{
    // The keypad's digits come with their own modifier.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return std::nullopt;
    if (key.key() >= Qt::Key_1 && key.key() <= Qt::Key_3)
        return key.key() - Qt::Key_1;
    // A skill never rated shows no rating: confirming it rates it as the first.
    if ((key.key() == Qt::Key_Space || key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && unrated)
        return 0;
    return std::nullopt;
}

Place placeIn(const QScrollArea& view, int covered)
{
    Place place;
    // The window's focus: a menu open over it (the view's command chosen there) keeps its place.
    const QWidget* focus = view.window()->focusWidget();
    if (focus && view.isAncestorOf(focus)) {
        if (focus->property("Tag").isValid()) {
            place.skill = focus->property("Tag").toInt();
            place.focused = true;
            return place;
        }
        // The focus may sit on the box's viewport.
        for (const QWidget* up = focus; up && up != &view; up = up->parentWidget()) {
            auto* box = qobject_cast<const QPlainTextEdit*>(up);
            if (box && box->objectName().startsWith(CommentBoxPrefix)) {
                place.field = box->objectName().mid(CommentBoxPrefix.size()).toInt();
                place.cursor = box->textCursor().position();
                place.focused = true;
                break;
            }
        }
    }
    // The first skill shown below what covers the top; a focused comment box's place too, should
    // the other view lack the box.
    int best = std::numeric_limits<int>::max();
    for (const QWidget* control : ratingControls(view)) {
        const int top = topIn(view, control);
        if (top + control->height() > covered && top < best) {
            best = top;
            place.skill = control->property("Tag").toInt();
        }
    }
    return place;
}

void scrollIntoSight(QScrollArea& view, const QWidget* control, int covered)
{
    if (!view.widget() || !view.widget()->isAncestorOf(control))
        return;
    // The whole control, not only a text box's cursor as QScrollArea::ensureWidgetVisible does.
    const QRect area(control->mapTo(view.widget(), QPoint(0, 0)), control->size());
    view.ensureVisible(area.center().x(), area.center().y(), 0, area.height() / 2 + covered);
}

void focusInView(QScrollArea& view, QWidget* control, int covered)
{
    scrollIntoSight(view, control, covered);
    control->setFocus(Qt::OtherFocusReason);
}

bool showPlace(QScrollArea& view, const Place& place, int covered)
{
    QWidget* target = nullptr;
    if (place.field > 0 && view.widget()) {
        const QString name = CommentBoxPrefix + QString::number(place.field);
        for (QWidget* box : view.widget()->findChildren<QPlainTextEdit*>(name))
            if (!target || topIn(view, box) < topIn(view, target))
                target = box;
    }
    if (!target && place.skill > 0) {
        for (QWidget* control : ratingControls(view))
            if (control->property("Tag").toInt() == place.skill)
                target = control;
    }
    if (!target)
        return false;
    QScrollBar* bar = view.verticalScrollBar();
    auto* box = qobject_cast<QPlainTextEdit*>(target);
    if (box) {
        // Typing goes on where it was.
        QTextCursor cursor = box->textCursor();
        cursor.setPosition(std::clamp(place.cursor, 0, int(box->document()->characterCount()) - 1));
        box->setTextCursor(cursor);
    }
    if (place.focused && (place.field > 0) == (box != nullptr))
        focusInView(view, target, covered);
    else
        bar->setValue(bar->value() + topIn(view, target) - covered);
    return true;
}

bool scrollByWheel(QScrollArea& view, int systemLines, int wheelDelta, const QPoint& screenPos,
                   int minimumStep)
{
    QWidget* area = view.viewport();
    if (!area->rect().contains(area->mapFromGlobal(screenPos)))
        return false;
    // 0 is the system's way of saying that the wheel scrolls nothing.
    if (systemLines == 0)
        return true;
    QScrollBar* bar = view.verticalScrollBar();
    const int distance =
        std::max(systemLines < 0 ? bar->pageStep() : systemLines * bar->singleStep(), minimumStep);
    bar->setValue(bar->value() + (wheelDelta > 0 ? -distance : distance));
    return true;
}

} // namespace SkillViews
