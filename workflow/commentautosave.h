#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

// Tells when the comment drafts should be stored: shortly after typing pauses, at the latest a
// little later while typing goes on, and as soon as a comment box is left. It stores nothing
// itself; whoever listens to due() does, and writes only what changed.
class CommentAutosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPauseMs = 1000;
    static constexpr int DefaultLatestMs = 1200;

    explicit CommentAutosave(QObject* parent = nullptr);

    // pauseMs: how long typing rests before the drafts are due; latestMs: how long typed text
    // waits at most while typing goes on without a pause.
    void setDelays(int pauseMs, int latestMs);
    // A key was typed into a comment.
    void typed();
    // A comment box was left: due soon, once the event that left it is over (a box also loses
    // focus while its view is being freed).
    void boxLeft();
    // Whatever was pending is settled.
    void cancel();
    // The listener could not store now (a message box is open): due() comes again after a pause.
    void retryLater();
    bool isPending() const { return m_timer.isActive(); }

signals:
    void due();

private:
    void fire();

    QTimer m_timer;
    // Runs from the first change not yet due.
    QElapsedTimer m_firstChange;
    int m_pauseMs = DefaultPauseMs;
    int m_latestMs = DefaultLatestMs;
};
