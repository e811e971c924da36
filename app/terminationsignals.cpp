/*
 * Carries signals from the handler to the event loop: onSignal() puts one byte into a socket pair,
 * the notifier wakes the loop, and readSignal() emits received() for each byte. The sockets and
 * previous handlers are file-level because a signal handler gets no object pointer. Outside Unix
 * the members do nothing and isWatching() stays false.
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#ifdef Q_OS_UNIX

namespace {

// [0] is written by the handler, [1] read by the event loop.
int signalSockets[2] = {-1, -1};
struct sigaction previousTerm;
struct sigaction previousHup;

void onSignal(int signalNumber)
{
    // Only what is safe inside a signal handler: one write, errno kept.
    const int savedErrno = errno;
    // One byte carries the number: SIGTERM, 15, arrives as received(15).
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
    // Open sockets mean another instance is watching. Here, as when socketpair() fails, m_notifier
    // stays null and the destructor undoes nothing.
    if (signalSockets[0] >= 0 || ::socketpair(AF_UNIX, SOCK_STREAM, 0, signalSockets) != 0)
        return;
    for (int fd : signalSockets) {
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
        // A burst of signals must never block the handler.
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);

    // The handlers go in last, once the sockets they write to are ready.
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &previousTerm);
    ::sigaction(SIGHUP, &action, &previousHup);
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGHUP, &previousHup, nullptr);
    // The notifier goes before its descriptor is closed.
    delete m_notifier;
    m_notifier = nullptr;
    for (int& fd : signalSockets) {
        ::close(fd);
        // Lets a later instance open a new pair.
        fd = -1;
    }
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    // Drains all waiting bytes; the socket does not block, so read() fails once it is empty and
    // ends the loop.
    while (::read(signalSockets[1], &number, 1) == 1)
        emit received(number);
}

#else

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent)
{
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::readSignal()
{
}

#endif
