#pragma once

#include "assessmentsession.h"

#include <QWidget>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

// The profile screen (pnlProfile): the assessor, the assessment date and the assessed child.
class ProfileScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ProfileScreen(QWidget* parent);

    // Fills the editors with a stored profile; without one, empty texts and today's dates.
    void ShowProfile(const std::optional<ProfileRecord>& profile);
    // The profile as typed.
    ProfileRecord ProfileOnScreen() const;
    // All five texts filled (blanks count); any two dates do.
    bool ProfileComplete() const;
    // Puts the keyboard focus where typing is due: the first empty field, or «Далее» when
    // every field is filled.
    void FocusFirstEmpty();

signals:
    // «Далее».
    void nextRequested();

protected:
    // Enter anywhere on the screen presses «Далее».
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ClearProfile();

    QGroupBox* gbxResearcher = nullptr;
    QGroupBox* gbxAssessed = nullptr;
    QLineEdit* edResSurname = nullptr;
    QLineEdit* edResName = nullptr;
    QLineEdit* edResPatronymic = nullptr;
    QDateEdit* dtResearch = nullptr;
    QLineEdit* edAsSurname = nullptr;
    QLineEdit* edAsName = nullptr;
    QDateEdit* dtAsBirthday = nullptr;
    QPushButton* btnNextToMain = nullptr;
};
