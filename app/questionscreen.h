#pragma once

#include "assessmentcontroller.h"

#include <QStringList>
#include <QWidget>

class CompactView;
class Platform;
class QLabel;
class QScrollArea;
class QPlainTextEdit;
class QPushButton;
class RatingView;
class SkillView;
class WindowMessages;

// The question screen (pnlMain): the current question, the yes and no answers, the moves
// through the questionnaire, the rating view of a question answered yes, and the hidden trace
// box. It shows what the controller signals and forwards the buttons to it.
class QuestionScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr QSize DesignSize{769, 473};
    // The smallest it may become on a small screen or in the assessor's hands: as wide as the
    // profile screen that can lie above it, and tall enough for one skill row in the view.
    static constexpr QSize SmallestSize{545, 238};

    QuestionScreen(AssessmentController& controller, Platform& platformLayer, WindowMessages& messages,
                   QWidget* parent);

    // Empties the three question labels.
    void ClearQuestion();
    // Puts a question's texts and its place in the questionnaire on the screen.
    void ShowQuestion(const QuestionOnScreen& question);
    // Enables the question buttons as the controller's last step left them, and shows or hides
    // the end line and the count of rated skills with them.
    void ShowButtons();
    // «Оценено навыков: R из T» for the open file; empty without one.
    void ShowRatedCount();
    // The line above the view while carried ratings wait to be looked at: how many, and from
    // which assessment; hidden when none wait.
    void ShowCarriedCount();
    // Places the controls for the screen's size: the scroll box takes what the window gives
    // beyond the design size, the buttons stay centred below it.
    void LayOutQuestionScreen();

    // The rating view of the question on screen built again: the old one freed, and the new
    // one built when the question was answered yes.
    void ShowSkills();
    // The view freed.
    void ClearSkillsAway();
    // Which view shows the skills: the compact list or the design's field panels. A view on
    // screen is built again in the other, on the same skill or comment box, with every rating
    // and typed comment as they were.
    void SetCompactView(bool compact);
    bool IsCompactView() const { return m_compact; }
    // The view that shows the skills, for the commands over them.
    SkillView& Skills();

    // The buttons' handlers; the close step performs a move as well.
    void btnYesClick();
    void btnNoClick();
    void btnNextClick();
    void btnPreviousClick();
    bool PreviousEnabled() const;

    // The hidden trace box.
    void AppendLog(const QString& line);
    QStringList LogLines() const;

signals:
    // «Отчет».
    void reportRequested();
    // The hidden «Debug» button: printer setup.
    void debugRequested();

private:
    void RunMove(AssessmentController::Move move);
    // How far down the scroll box starts: below the end line while it shows.
    int ScrollBoxTopNow() const;
    // The view that shows the skills now, and how much of its top its own captions cover.
    QScrollArea* ActiveView() const;
    int CoveredTop() const;
    void BuildActiveView(const QVector<ViewField>& fields);

    AssessmentController& m_controller;
    WindowMessages& m_messages;
    QLabel* lblQUID = nullptr;
    QLabel* lblStatement = nullptr;
    QLabel* lblQuestion = nullptr;
    QLabel* lblPlace = nullptr;
    QLabel* lblRated = nullptr;
    QLabel* lblEnd = nullptr;
    QLabel* lblCarried = nullptr;
    QPushButton* btnYes = nullptr;
    QPushButton* btnNo = nullptr;
    RatingView* scrBox = nullptr;
    CompactView* scrCompact = nullptr;
    bool m_compact = false;
    QPushButton* btnPrevious = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnReport = nullptr;
    QPushButton* btnDebug = nullptr;
    QPlainTextEdit* memLog = nullptr;
};
