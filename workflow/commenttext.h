#pragma once

#include <QString>

// A field comment as the assessment file keeps it (lines separated by CR LF) and as it is
// shown and passed around (lines separated by "\n").
QString CommentForStore(const QString& boxText);
QString CommentForBox(const QString& stored);
