#pragma once

#include <QString>

// Text bound for a terminal, made harmless: a control character in a file name or in a value
// read from a file could start a new line that looks like the program's own, or an escape
// sequence that rewrites what the terminal shows. Every such character is shown as an escape
// instead: "\n", "\r", "\t", "\x1b", "\u202e" (the characters that turn the direction of text
// count too). Everything else is left as it is.
QString terminalText(const QString& text);
