/*
 * Gathers bursts of typing into single due() signals: every key restarts one single-shot timer,
 * while a clock started at the first pending change limits how far the signal can be put off.
 */
#include "commentautosave.h"

#include <algorithm>

CommentAutosave::CommentAutosave(QObject* parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &CommentAutosave::fire);
}

void CommentAutosave::setDelays(int pauseMs, int latestMs)
{
    m_pauseMs = std::max(0, pauseMs);
    m_latestMs = std::max(0, latestMs);
}

void CommentAutosave::cancel()
{
    m_timer.stop();
    m_firstChange.invalidate();
}

void CommentAutosave::retryLater()
{
    if (!m_firstChange.isValid())
        m_firstChange.start();
    m_timer.start(m_pauseMs);
}

void CommentAutosave::typed()
{
    if (!m_firstChange.isValid())
        m_firstChange.start();
    // Each key restarts the pause, but never past the latest moment for the first change.
    const qint64 left = m_latestMs - m_firstChange.elapsed();
    // With the default delays, a key 500 ms after the first change leaves 700 ms; past 1200 ms the
    // clamp gives 0.
    m_timer.start(int(std::clamp<qint64>(left, 0, m_pauseMs)));
}

void CommentAutosave::boxLeft()
{
    QMetaObject::invokeMethod(this, &CommentAutosave::fire, Qt::QueuedConnection);
}

void CommentAutosave::fire()
{
    // Cleared before the signal, so that a retryLater() made while due() is handled keeps its
    // timer.
    cancel();
    emit due();
}
