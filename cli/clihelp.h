#pragma once

#include "clioptions.h"

#include <QString>

// What the program says about its command line: --help, each verb's --help, the manual page
// and the lines that point a user to them. One table of verbs, options and examples feeds all
// of them, so that the manual page never says other than --help.

// The usage of the whole program for Help (and Window); of one verb for a verb
// ("talvenor report --help").
QString usageText(CliVerb topic = CliVerb::Help);

// The manual page talvenor(1), in Russian, as roff source for man.
QString manualPageText();

// "check, report, export, compare"
QString verbNames();

// "Подробнее: talvenor --help", the line after every usage error.
QString moreHelpLine();

// What `talvenor` says when the window cannot be shown: that it needs a graphical session, why
// it has none (reason, one sentence), and the verbs that work without one. Lines end in "\n".
QString windowNeedsDisplayText(const QString& reason);
