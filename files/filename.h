#pragma once

#include <QString>

// File names proposed from what a person typed (a child's name, dates): one routine for every
// name the program proposes, so that each is a name every common file system takes.
namespace Files {

// text cleaned for a file name, of any length: the characters \ / : * ? " < > | and control
// characters become "_", invisible and direction-control characters go (a name must read as it
// is), spaces are simplified, and leading dots and spaces go (no hidden file, no "..").
QString cleanedName(const QString& text);

// stem cleaned as above and shortened, a whole character at a time (an emoji or a letter with
// its accents is never cut in half), so that it fits 250 bytes in UTF-8 together with ending
// (the dates and ".pdf", kept whole); fallback stands in for a stem that cleans to nothing. A
// name Windows reserves for a device (CON, NUL, COM1...) gets "_" in front.
QString proposedName(const QString& stem, const QString& ending, const QString& fallback);

} // namespace Files
