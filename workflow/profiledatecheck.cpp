/*
 * Answers questions about the profile's dates with a sentence to show, where an empty string means
 * no objection; BirthDateConfirmation adds the memory of one confirmed date.
 */
#include "profiledatecheck.h"

#include "profiledates.h"

namespace ProfileDateCheck {

QString problem(const QDate& assessmentDate, const QDate& birthDate)
{
    // An invalid date leaves nothing to compare. Equal dates pass: a child born on 05.03.2022 may
    // be assessed that day, but not on 04.03.2022.
    if (!assessmentDate.isValid() || !birthDate.isValid() || birthDate <= assessmentDate)
        return {};
    return QStringLiteral("Дата рождения %1 позже даты оценки %2: ребёнка не оценивают до рождения. "
                          "Исправьте одну из дат. Профиль не сохранен.")
        .arg(ProfileDates::format(birthDate), ProfileDates::format(assessmentDate));
}

QString birthDateQuestion(const QDate& birthDate, const QDate& today)
{
    // Validity is tested separately because two invalid dates compare equal.
    if (!birthDate.isValid() || birthDate != today)
        return {};
    return QStringLiteral("Дата рождения — сегодняшнее число, %1. Обычно так остаётся дата, которую "
                          "забыли ввести. Дата верна?")
        .arg(ProfileDates::format(birthDate));
}

QString birthDateQuestionCaption()
{
    return QStringLiteral("Проверьте дату рождения");
}

QString birthDateAcceptText()
{
    return QStringLiteral("Дата верна");
}

} // namespace ProfileDateCheck

bool BirthDateConfirmation::needsAsking(const QDate& birthDate, const QDate& today) const
{
    // Until confirm() is called m_confirmed is invalid and equals no valid date, so the question
    // is asked.
    return !ProfileDateCheck::birthDateQuestion(birthDate, today).isEmpty() && birthDate != m_confirmed;
}
