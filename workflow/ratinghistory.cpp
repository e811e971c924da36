/*
 * Moves steps between an undo and a redo list, newest last: the caller reads toUndo() or toRedo(),
 * and undone() or redone() then moves that same step across.
 */
#include "ratinghistory.h"

#include <algorithm>

void RatingHistory::record(const RatingStep& step)
{
    RatingStep kept = step;
    kept.changes.erase(
        std::remove_if(kept.changes.begin(), kept.changes.end(),
                       [](const RatingChange& change) { return change.before == change.after; }),
        kept.changes.end());
    // Returning before the clear keeps the redo list when nothing really changed.
    if (kept.changes.isEmpty())
        return;
    m_redo.clear();
    m_undo.append(kept);
    if (m_undo.size() > Depth)
        m_undo.removeFirst();
}

void RatingHistory::undone()
{
    if (m_undo.isEmpty())
        return;
    m_redo.append(m_undo.takeLast());
}

void RatingHistory::redone()
{
    if (m_redo.isEmpty())
        return;
    m_undo.append(m_redo.takeLast());
}

void RatingHistory::clear()
{
    m_undo.clear();
    m_redo.clear();
}
