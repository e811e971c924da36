#pragma once

class QFile;

// Writes the file's buffered data and asks the system to put it on the disk before returning
// (fsync on POSIX systems, FlushFileBuffers on Windows), so that a file reported as written
// survives a power cut. False when either step fails.
bool flushToDisk(QFile& file);
