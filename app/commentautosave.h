#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class QPlainTextEdit;

// Tells when the comments typed on screen should be stored: shortly after typing pauses, at
// the latest a little later while typing goes on, and as soon as a comment box loses focus.
// It stores nothing itself; whoever listens to due() does, and writes only what changed.
class CommentAutosave : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultPauseMs = 1000;
    static constexpr int DefaultLatestMs = 1200;

    explicit CommentAutosave(QObject* parent = nullptr);

    // pauseMs: how long typing rests before the comments are due; latestMs: how long typed text
    // waits at most while typing goes on without a pause.
    void setDelays(int pauseMs, int latestMs);
    // Watches a comment box for typing and for the loss of focus.
    void watch(QPlainTextEdit* box);
    // Whatever was pending is settled or gone with the view.
    void cancel();
    // The listener could not store now (a message box is open): due() comes again after a pause.
    void retryLater();
    bool isPending() const { return m_timer.isActive(); }

signals:
    void due();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void textChanged();
    void fire();

    QTimer m_timer;
    // Runs from the first change not yet due.
    QElapsedTimer m_firstChange;
    int m_pauseMs = DefaultPauseMs;
    int m_latestMs = DefaultLatestMs;
};
