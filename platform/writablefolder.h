#pragma once

#include <QString>

// Whether a file can be made in folder, found out by making one: permission bits, access
// lists and read-only mounts all answer the same way, also for root, who can write into
// folders whose bits say otherwise, and on Windows, where the bits say little.
bool isWritableFolder(const QString& folder);
