#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for. The window verb (no arguments, or one assessment file)
// is decided here too, before any application object exists, so that the verbs never need
// a display.
enum class CliVerb {
    Window,  // no arguments, or `talvenor FILE.tlv`
    Help,    // --help, -h
    Version, // --version, -v
    Check,
    Report,
    Export,
    Compare,
    List,    // one line per assessment file of folders and files
    History, // the history document of one child's assessments
};

// Exit statuses of the command line, the same for every verb.
enum CliExitCode {
    ExitSuccess = 0,    // every file succeeded
    ExitFileFailed = 1, // at least one file failed; the others were still done
    ExitUsageError = 2, // the command line itself is wrong; nothing was done
};

struct CliOptions
{
    CliVerb verb = CliVerb::Window;
    QStringList files;  // as given; for the window at most one
    QString output;     // --output: a folder for report, a file for export and compare
    QString format;     // "png" or "pdf" for report, "json" or "csv" for export and list (list: empty
                        // for its own lines); empty otherwise
    int jobs = 0;       // --jobs; 0: one worker per core
    bool force = false; // --force (compare, history)
    CliVerb helpTopic = CliVerb::Help; // with --help: the verb whose usage is asked for, or Help
    // --organization and --position: the assessor's post printed on the documents.
    QString organisation;
    QString position;
    QString usageError; // a Russian sentence when the line cannot be run; then exit 2

    bool isUsageError() const { return !usageError.isEmpty(); }
    bool opensWindow() const { return !isUsageError() && verb == CliVerb::Window; }
    // The report and comparison documents lay out their text with Qt's font database, which
    // only a GUI application has (on the offscreen platform: still no display needed).
    bool drawsDocuments() const
    {
        return !isUsageError() && (verb == CliVerb::Compare || verb == CliVerb::History ||
                                   (verb == CliVerb::Report && format == QLatin1String("pdf")));
    }
};

// Reads the arguments after the program name. Never touches the files, except that a lone
// argument that is not a verb is taken for a file to open when it exists or ends in .tlv.
CliOptions parseCommandLine(const QStringList& arguments);

// "Talvenor 3.1.0a"
QString versionText();
