#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP (the system shutting down, a closed terminal, kill) reach the program as
// a Qt signal on the GUI thread, so that it can store what is on screen and end normally. The
// handler only writes the signal number into a socket pair; the event loop reads it. On
// systems without these signals nothing is watched (on Windows the end of the desktop session
// arrives as QGuiApplication::commitDataRequest).
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    // Installs the handlers; one instance at a time. The previous handlers come back when it goes.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    bool isWatching() const { return m_notifier != nullptr; }

signals:
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier* m_notifier = nullptr;
};
