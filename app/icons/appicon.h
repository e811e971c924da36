#pragma once

#include <QIcon>

// The program's icon in every size it is drawn at, embedded in the executable: the window
// icon, and what the taskbar shows where no desktop entry supplies one.
QIcon applicationIcon();
