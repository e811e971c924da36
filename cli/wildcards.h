#pragma once

#include <QStringList>

// Expands "*" and "?" in the last part of a file argument into the matching files, sorted by
// name, as a Unix shell does before the program starts. Windows shells pass "C:\Оценки\*.tlv"
// on unchanged, so the program does it there itself. Options (arguments that start with "-")
// and patterns that match no file stay as they are, so that the file is reported as missing.
QStringList expandFileWildcards(const QStringList& arguments);
