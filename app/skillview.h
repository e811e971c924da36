#pragma once

// What the window's rating commands need of a view of the question's skills, whichever view
// shows them: the field the assessor works in, a skill brought into sight, and a skill's
// control showing what the file holds. Each view connects the controller's ratingShown() to
// ShowSkillRating().
class SkillView
{
public:
    virtual ~SkillView() = default;

    // The report field of the control that has the focus, or else of the last of the view's
    // controls that had it since the view was built; 0 when none had it.
    virtual int CurrentField() const = 0;
    // Scrolls the skill's rating control into view and gives it the focus; false when the view
    // does not show the skill.
    virtual bool FocusSkill(int rowId) = 0;
    // The skill's control shows index (0..2; -1: no rating) without storing anything.
    virtual void ShowSkillRating(int rowId, int index) = 0;

protected:
    SkillView() = default;
    SkillView(const SkillView&) = default;
    SkillView& operator=(const SkillView&) = default;
};
