#pragma once

// The window's side of the workflow tests: the rating view on screen and typing into it.

#include "questionnairefixture.h"

#include <QString>
#include <QVector>

class QComboBox;
class QWidget;
class TfrmMain;

// Types text key by key into a widget, as a person would; also letters beyond Latin-1,
// which QTest::keyClicks cannot send.
void typeText(QWidget* widget, const QString& text);

// The rating view on screen, read through the records that describe it.
namespace ViewOnScreen {

QVector<QComboBox*> selectors(const TfrmMain& form);
// The selector of a skill, by the key it carries; nullptr when none shows it.
QComboBox* selectorOf(const TfrmMain& form, int rowId);
// Field panels that are children of the scroll box, whether or not a record refers to them.
int panelsInScrollBox(const TfrmMain& form);

} // namespace ViewOnScreen
