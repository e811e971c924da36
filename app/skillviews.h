#pragma once

#include <QString>

#include <optional>

class QKeyEvent;
class QPoint;
class QScrollArea;
class QWidget;

// What the two rating views of the question screen share: the names they show, the keys that
// rate at once, and the place the assessor is at, which a switch from one view to the other
// keeps. Both views mark each rating control with the "Tag" property (the skill's rating row)
// and name each comment box "memComment<field>".
namespace SkillViews {

// A field as the report prints it: "A1 Выражение дискомфорта".
QString fieldName(int fieldNum);
// The grey text of an empty comment box: «Комментарий к полю A1».
QString commentPlaceholder(int fieldNum);
// A wheel turn at screenPos: when over the view's viewport, scrolls it by the system's lines
// (systemLines; a page when negative, nothing when 0), never less than minimumStep, and returns
// true. False when the turn was elsewhere.
bool scrollByWheel(QScrollArea& view, int systemLines, int wheelDelta, const QPoint& screenPos,
                   int minimumStep);
// The name of a skill category 1 to 9; a category of a foreign questionnaire by its number.
QString categoryName(int category);

// The rating a key picks on a focused rating control: 1, 2 and 3 (main row or keypad) their
// ratings, Space and Enter the first when the skill was never rated. Nothing for any other key
// (a digit with Ctrl, Alt or Shift is another command).
std::optional<int> ratingForKey(const QKeyEvent& key, bool unrated);

// Where the assessor is in a view: the skill or comment box with the focus, or else the skill at
// the top of what the view shows.
struct Place
{
    int skill = 0;  // a rating row; 0: none
    int field = 0;  // a comment box's field when it has the focus; 0: none
    int cursor = 0; // where the text cursor of that box stood
    bool focused = false;
};

// covered: how far from the top the view's own headings cover its rows.
Place placeIn(const QScrollArea& view, int covered);
// The same skill or comment box in another view: focused when it was, otherwise scrolled to the
// top. Returns whether the view shows it.
bool showPlace(QScrollArea& view, const Place& place, int covered);
// A control of the view scrolled into sight below the covered top (as much of it as the view
// can show, from its top), and focused.
void scrollIntoSight(QScrollArea& view, const QWidget* control, int covered);
void focusInView(QScrollArea& view, QWidget* control, int covered);

} // namespace SkillViews
