#pragma once

#include "fieldholder.h"
#include "sessiontypes.h"
#include "skillview.h"

#include <QScrollArea>
#include <QVector>

class AssessmentController;
class QKeyEvent;
class Platform;

// The rating view of the question screen (scrBox): one field panel per report field of the
// question, each with its skills, their rating selectors and the field's comment box, and the
// records FieldHolders that describe them. It only shows and forwards: a rating picked goes to
// the controller, which stores it at once; the text of a comment box goes to the controller as
// the field's draft the moment it changes.
class RatingView : public QScrollArea, public SkillView
{
    Q_OBJECT

public:
    RatingView(AssessmentController& controller, Platform& platformLayer, QWidget* parent);
    ~RatingView() override;

    bool IsEmpty() const { return FieldHolders.isEmpty(); }
    // Builds one panel per field below each other, from the top. In a file that takes no
    // changes the comment boxes only show their text.
    void BuildPanels(const QVector<ViewField>& fields, bool editable = true);
    // Frees every panel; what was typed is held by the controller already.
    void ReleaseView();
    // Sizes the content around the field panels: as tall as they stack and at least as wide as
    // the scroll box shows, wider when the window was made narrower than the view was built
    // for (the scroll box then scrolls sideways). With wholeView false the height stays.
    void FitScrollContent(bool wholeView = true);

    // The focus on the first skill's selector, scrolled into view: the rating of the first skill
    // is what an answered question waits for. The view itself takes it when it shows no skill.
    void FocusFirstRating();

    static int SelectedRating(const QComboBox* selector);
    // What a selector shows, in grey, for a rating never set.
    static inline const QString UnratedText = QStringLiteral("не оценено");
    // What marks a rating carried over from the assessment before and not looked at since.
    static inline const QString CarriedText = QStringLiteral("прежняя оценка");
    // A wheel turn at screenPos over the view: scrolls by the system's lines, at least one skill
    // row. Returns whether the turn was over the view and so handled here.
    bool scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos);

    // SkillView.
    int CurrentField() const override;
    bool FocusSkill(int rowId) override;
    void ShowSkillRating(int rowId, int index) override { ShowRating(rowId, index); }

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComboBoxChange(QComboBox* sender);
    // The comment box of a panel changed: the other panels of its field (a question may list a
    // field twice) show the same text, and the controller holds it as the field's draft.
    void CommentChange(const TFieldHolder& changed);
    // The keys that rate at once on a focused selector: 1, 2 and 3 pick its items, Space and
    // Enter on a skill never rated pick the first; the focus then moves on to the next skill.
    // Returns whether the key was such a key and so taken.
    bool RatingKey(QComboBox* selector, const QKeyEvent& key);
    // Every selector of the view, top to bottom, in the order Tab reaches them.
    QVector<QComboBox*> SelectorsInOrder() const;
    // After a refused rating: the selector shows what the file holds.
    void ShowRating(int rowId, int index);
    // The carried marks of the view as the controller holds them now: a mark that went is taken
    // off its skill, and a field's confirm button goes with its field's last mark.
    void ShowCarried();
    // The skill row of a carried rating gets its mark; the field panel its confirm button.
    void markCarried(QWidget* panel, QComboBox* selector, const QRect& skillRow);
    void addConfirmButton(const ViewField& field, QWidget* panel, QLabel* caption);
    QComboBox* makeSelector(QWidget* panel, const ViewSkill& skill, QRect geometry);
    void buildPanel(const ViewField& field, int top, int height, TFieldHolder& holder, bool editable);

    AssessmentController& m_controller;
    Platform& m_platformLayer;
    QWidget* scrContent = nullptr;
    QVector<TFieldHolder> FieldHolders;
    // The field whose control had the focus last since the view was built; 0: none.
    int m_lastField = 0;
};
