#pragma once

#include <QString>

// The main window's title: the open file's name and the program's caption, so that two windows
// can be told apart and the taskbar names the child.
namespace WindowTitle {

// "Talvenor v3.1.0a": the program and its version, the title while no file is open.
QString caption();

// "Иванов Петя.tlv — Talvenor v3.1.0a" for the file at filePath (its name only, not its
// folder); "Иванов Петя.tlv (только чтение) — Talvenor v3.1.0a" for a file open read-only;
// caption() alone when filePath is empty. Control characters in the name (a file name may hold
// a line break) show as U+FFFD, so the title stays on one line.
QString of(const QString& filePath, bool readOnly = false);

} // namespace WindowTitle
