#pragma once

#include "assessmentrecord.h"

#include <QWidget>

class DateEditor;
class Platform;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The profile screen (pnlProfile): the assessor, the assessment date and the assessed child.
class ProfileScreen : public QWidget
{
    Q_OBJECT

public:
    ProfileScreen(QWidget* parent, Platform& platform);

    // Fills the editors with a stored profile; without one, the assessor of the last profile
    // stored on this computer, the child's texts empty and today's dates.
    void ShowProfile(const std::optional<ProfileRecord>& profile);
    // The assessor of the profile on screen, which was just stored, remembered for the next
    // new file.
    void RememberAssessor();
    // The profile as typed.
    ProfileRecord ProfileOnScreen() const;
    // Something was typed since ShowProfile(): the profile on screen is not the one shown.
    bool ProfileChanged() const;
    // All five texts filled (blanks count); any two dates do.
    bool ProfileComplete() const;
    // Puts the keyboard focus where typing is due: the first empty field, or «Далее» when
    // every field is filled.
    void FocusFirstEmpty();
    // Why a date on screen cannot be stored, naming the date; empty when both are dates. The
    // sentence is shown under the dates and the editor takes the focus.
    QString RefuseUnreadableDate();
    // Puts the focus into the birth date, all of it selected, after its check refused it.
    void FocusBirthDate();

signals:
    // «Далее».
    void nextRequested();

protected:
    // Enter anywhere on the screen presses «Далее».
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ClearProfile();
    // «Далее»: every empty text is marked and the first of them takes the focus, beside the
    // message that says so; then the window is asked to go on.
    void NextClick();
    // An empty text's editor marked (a red frame and the property "missing"), or the mark taken
    // away once it is filled.
    static void MarkMissing(QLineEdit* edit, bool missing);
    // Shows under the dates what is wrong with a date the assessor left, or nothing.
    void ShowDateProblem();
    // "Дата рождения: " and the editor's problem.
    QString DateProblemOf(const DateEditor* editor) const;

    Platform& m_platform;
    QGroupBox* gbxResearcher = nullptr;
    QGroupBox* gbxAssessed = nullptr;
    QLineEdit* edResSurname = nullptr;
    QLineEdit* edResName = nullptr;
    QLineEdit* edResPatronymic = nullptr;
    DateEditor* dtResearch = nullptr;
    QLineEdit* edAsSurname = nullptr;
    QLineEdit* edAsName = nullptr;
    DateEditor* dtAsBirthday = nullptr;
    QLabel* lblDateProblem = nullptr;
    QPushButton* btnNextToMain = nullptr;
    // The profile as ShowProfile() put it on screen.
    ProfileRecord m_shown;
};
