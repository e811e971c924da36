#pragma once

#include <QString>
#include <QVector>

// A skill's rating as the file holds it: a value, or none (rated false; such a row reads as 0).
struct HeldRating
{
    int value = 0;
    bool rated = false;

    bool operator==(const HeldRating& other) const { return value == other.value && rated == other.rated; }
    bool operator!=(const HeldRating& other) const { return !(*this == other); }
};

// One skill's rating before and after a change.
struct RatingChange
{
    int rowId = 0;
    HeldRating before;
    HeldRating after;
};

// One step of the rating history: one rating picked, or one command that rated several skills
// at once. quid is the question whose view showed the skills; what names the change for the
// status line ("оценка «Усвоено» навыка «…»").
struct RatingStep
{
    QString quid;
    QString what;
    QVector<RatingChange> changes;
};

// The rating changes of the open file that can be undone and done again, newest last. A step
// done anew after an undo ends what could be done again. Keeps the newest Depth steps.
class RatingHistory
{
public:
    static constexpr int Depth = 1000;

    // A change just stored; one that changes nothing is no step.
    void record(const RatingStep& step);
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // The step an undo puts back, and the one a redo does again; only while there is one.
    const RatingStep& toUndo() const { return m_undo.constLast(); }
    const RatingStep& toRedo() const { return m_redo.constLast(); }
    // The step toUndo() gave is now undone (it can be done again), or toRedo()'s done again.
    void undone();
    void redone();
    void clear();

private:
    QVector<RatingStep> m_undo;
    QVector<RatingStep> m_redo;
};
