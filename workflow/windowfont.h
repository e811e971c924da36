#pragma once

#include <QFont>

// The one font of the main window and every control on it: Tahoma at 11 pixels
// (8 points at 96 dpi). Where Tahoma is missing, DejaVu Sans Condensed, of about its width.
QFont windowFont();
QFont windowBoldFont();
