#pragma once

// A whole working session driven through the window: profile, yes answer, a rating, a
// comment, moves, the report and closing. Every step either works or ends in an error box
// that a Russian-speaking assessor can read; the session records which.

#include "appfixture.h"

#include <QStringList>

class QComboBox;

// True when an error box text is a Russian sentence: what it quotes (file names in «»,
// the engine's own words in brackets) aside, its words are Cyrillic.
bool isClearRussian(const QString& text);

class Session
{
public:
    explicit Session(AppFixture& app) : m_app(app) {}

    // Runs one step; the boxes it shows are checked and kept.
    template <typename Step> void step(const QString& name, Step&& action)
    {
        const int before = m_app.platform.messages.size();
        action();
        collect(name, before);
    }

    // From the profile screen (or wherever the open command left the window): the profile,
    // a yes answer, a rating and a comment for field 1, moves every way and back.
    void runFromProfile();
    // The report, then closing the window.
    void finish();

    void fillEmptyProfile();
    // The first rating selector that stores its rating; nullptr when none does.
    QComboBox* firstStoringSelector() const;

    // Boxes that are no error: the two messages of the report.
    QStringList reportMessages;
    // The program's own box for a question without skills, kept in its fixed wording.
    QStringList notices;
    // Error boxes, each as "step: text".
    QStringList errors;
    // Warnings, such as the close step's when the comments on screen could not be stored.
    QStringList warnings;
    // Boxes that break the rules: an error in English, a wrong caption or icon.
    QStringList unclear;

    int ratedRowId = 0;
    bool commentTyped = false;
    bool closed = false;

    static const QString Comment;       // as typed in the box
    static const QString StoredComment; // as the file must hold it

private:
    void collect(const QString& step, int from);

    AppFixture& m_app;
};
