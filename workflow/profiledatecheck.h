#pragma once

#include <QDate>
#include <QString>

// What the profile's two dates must say together before the profile is stored.
namespace ProfileDateCheck {

// Why the dates cannot be stored together, in a sentence naming both (dd.MM.yyyy); empty when
// they can. A child is not assessed before being born.
QString problem(const QDate& assessmentDate, const QDate& birthDate);

// The question to ask before a birth date of today is stored: a new profile starts with both
// dates set to today, and a birth date left so was most likely never entered. Empty for any
// other date.
QString birthDateQuestion(const QDate& birthDate, const QDate& today = QDate::currentDate());
// The caption and the accept button of that question (the other button leaves the profile open).
QString birthDateQuestionCaption();
QString birthDateAcceptText();

} // namespace ProfileDateCheck

// Asks about a birth date of today once: after the assessor has said that it is right, the
// same date is stored without asking again; another date is asked about afresh. One per
// profile screen shown.
class BirthDateConfirmation
{
public:
    // Whether the question must be asked before birthDate is stored.
    bool needsAsking(const QDate& birthDate, const QDate& today = QDate::currentDate()) const;
    // The assessor said that birthDate is right.
    void confirm(const QDate& birthDate) { m_confirmed = birthDate; }
    // A new profile, or another file: nothing was confirmed.
    void reset() { m_confirmed = QDate(); }

private:
    QDate m_confirmed;
};
