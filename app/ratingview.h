#pragma once

#include "fieldholder.h"
#include "sessiontypes.h"

#include <QScrollArea>
#include <QVector>

class AssessmentSession;
class CommentAutosave;
class Platform;
class WindowMessages;

// The rating view of the question screen (scrBox): one field panel per report field of the
// question, each with its skills, their rating selectors and the field's comment box, and the
// records FieldHolders that describe them. Ratings are written the moment they change;
// comments when typing pauses, a box loses focus, or the view is left.
class RatingView : public QScrollArea
{
    Q_OBJECT

public:
    RatingView(AssessmentSession& session, Platform& platformLayer, WindowMessages& messages,
               CommentAutosave& autosave, QWidget* parent);
    ~RatingView() override;

    bool IsEmpty() const { return FieldHolders.isEmpty(); }
    // Builds one panel per field below each other, from the top.
    void BuildPanels(const QVector<ViewField>& fields);
    // Stores the comments the assessor changed into the connected file, traces the panels and
    // frees them; the part of the teardown that a file switch and a rebuild also need. When a
    // comment cannot be stored, nothing is freed and the failure is thrown.
    void StoreAndReleaseView();
    // Stores every comment the assessor changed on this screen, and nothing else: a comment only
    // looked at never overwrites what another window may have stored meanwhile. Throws a
    // StoreError that says the text stays on screen and can be stored once the cause is gone;
    // whatStops (a sentence and a blank) says what did not happen because of it.
    void StoreChangedComments(const QString& whatStops = {});
    // Sizes the content around the field panels: as tall as they stack and at least as wide as
    // the scroll box shows, wider when the window was made narrower than the view was built
    // for (the scroll box then scrolls sideways). With wholeView false the height stays.
    void FitScrollContent(bool wholeView = true);

    // Whether the box of a field panel holds typing that is not stored.
    static bool CommentChanged(const TFieldHolder& holder);
    static int SelectedRating(const QComboBox* selector);
    // What a selector shows, in grey, for a rating never set.
    static inline const QString UnratedText = QStringLiteral("не оценено");
    // A wheel turn at screenPos over the view: scrolls by the system's lines, at least one skill
    // row. Returns whether the turn was over the view and so handled here.
    bool scrBoxMouseWheel(int wheelDelta, const QPoint& screenPos);

signals:
    // The assessor changed a rating (whether or not it could be stored).
    void ratingChanged();

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComboBoxChange(QComboBox* sender);
    QComboBox* makeSelector(QWidget* panel, const ViewSkill& skill, QRect geometry);
    void buildPanel(const ViewField& field, int top, int height, TFieldHolder& holder);
    void releaseView();
    void showStoredInOtherPanels(const TFieldHolder& stored);

    AssessmentSession& m_session;
    Platform& m_platformLayer;
    WindowMessages& m_messages;
    CommentAutosave& m_autosave;
    QWidget* scrContent = nullptr;
    QVector<TFieldHolder> FieldHolders;
};
