#pragma once

// The window's side of the workflow tests: typing into it.

#include <QString>

class QWidget;

// Types text key by key into a widget, as a person would (a line break as Return); also
// letters beyond Latin-1, which QTest::keyClicks cannot send.
void typeText(QWidget* widget, const QString& text);
