#pragma once

#include <QFile>
#include <QIODevice>
#include <QStringList>

// Where the command line writes, as devices so that tests can read what was written.
struct ConsoleStreams
{
    QIODevice* out = nullptr;   // standard output: results, exports
    QIODevice* err = nullptr;   // standard error: failures, usage, progress
    bool errIsTerminal = false; // progress is shown only on a terminal
};

// The process's own standard output and error, unbuffered and binary (no CR added to a CSV
// row on Windows), with UTF-8 on a Windows console.
class StandardConsole
{
public:
    StandardConsole();
    StandardConsole(const StandardConsole&) = delete;
    StandardConsole& operator=(const StandardConsole&) = delete;

    ConsoleStreams streams();

private:
    QFile m_out;
    QFile m_err;
};

// Whether standard error is a terminal (not a file or a pipe).
bool standardErrorIsTerminal();

// The arguments after the program name, decoded as the system passed them: from the wide
// command line on Windows, where argv loses every letter outside the ANSI code page, with file
// wildcards expanded as a Unix shell would; from the locale's encoding elsewhere. Usable before
// any application object exists.
QStringList commandLineArguments(int argc, char* argv[]);
