#pragma once

#include <QtGlobal>

namespace Files {

// Whether a process with this id runs on this machine now (one of another user counts).
bool processIsAlive(qint64 pid);

} // namespace Files
