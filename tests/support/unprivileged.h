#pragma once

// Permission bits stop nothing for root, and CI runs the suite as root. A test of what a
// refused permission does starts with RUN_AS_UNPRIVILEGED_USER(): run as root, the macro runs
// this very test case again in a child process as the user nobody (dropped with setpriv), in
// a folder that user owns, checks that the case passed there and returns; in the child, or in
// a run by an ordinary user, the test goes on by itself.
namespace Unprivileged {

// True when the case has run in a child as nobody and its result is recorded; the caller
// then returns. False when the caller runs unprivileged already and should go on.
bool ranInChild();

} // namespace Unprivileged

#define RUN_AS_UNPRIVILEGED_USER()                                                                           \
    do {                                                                                                     \
        if (Unprivileged::ranInChild())                                                                      \
            return;                                                                                          \
    } while (false)
