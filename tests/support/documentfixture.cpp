/*
 * Builds assessments in memory with fixed people, dates and texts, so that equal calls give equal
 * records. The builders all rest on record(), which makes the fields in number order and has
 * setValue() keep each value and its skill ratings in step. They differ in the function that gives
 * a value for a field number, and some add comments afterwards. Field num is at index num - 1,
 * which the hard-coded indexes below rely on.
 */
#include "documentfixture.h"

#include "reportfields.h"

#include <QStringList>

namespace documentfixture {

namespace {

const char* const skillTexts[] = {
    "Смотрит на взрослого, когда тот подходит",
    "Использует жест или звук, чтобы показать свое желание",
    "Повторяет действие, если взрослый ждет ответа",
};

} // namespace

// Value 2 rates the skills 2, 1, 0; value 1 rates them 1, 1, 0; value 0 leaves all at 0. The array
// has three ratings, so a field may have no more than three skills.
void setValue(FieldRecord& field, int value)
{
    field.value = value;
    const int ratings[] = {value, std::min(value, 1), 0};
    for (int i = 0; i < field.skills.size(); ++i)
        field.skills[i].rating = ratings[i];
}

ProfileRecord profile()
{
    ProfileRecord p;
    p.assessorSurname = QStringLiteral("Петрова");
    p.assessorName = QStringLiteral("Анна");
    p.assessorPatronymic = QStringLiteral("Сергеевна");
    p.assessmentDate = QDate(2024, 6, 20);
    p.childSurname = QStringLiteral("Иванов");
    p.childName = QStringLiteral("Петр");
    p.birthDate = QDate(2019, 3, 12);
    return p;
}

AssessmentRecord record(const std::function<int(int)>& valueOf, const ProfileRecord& profile)
{
    AssessmentRecord result;
    result.file = QStringLiteral("/home/assessor/Иванов.tlv");
    result.profile = profile;
    for (int num = 1; num <= ReportFieldCount; ++num) {
        FieldRecord field;
        field.num = num;
        for (int i = 0; i < 3; ++i) {
            RatedSkill skill;
            // Field 12 gets the row ids 1201, 1202 and 1203; with three skills a field the ids
            // never meet.
            skill.rowId = num * 100 + i + 1;
            skill.question = QStringLiteral("Q%1").arg(num);
            skill.category = i + 1;
            skill.text = QString::fromUtf8(skillTexts[i]);
            field.skills << skill;
        }
        // Must follow the loop above: setValue() rates only the skills already in the field.
        setValue(field, valueOf(num));
        result.fields << field;
    }
    return result;
}

AssessmentRecord noneRated()
{
    return record([](int) { return 0; });
}

AssessmentRecord allMastered()
{
    return record([](int) { return 2; });
}

AssessmentRecord mixed()
{
    AssessmentRecord result = record([](int num) { return num % 3; });
    // Index 2 is field 3, whose value is 0, so a comment of two lines stands on an unrated field;
    // index 40 is field 41, with value 2.
    result.fields[2].comment = QStringLiteral("Отказ выражает криком\nи отворачивается.");
    result.fields[40].comment = QStringLiteral("Просит внимания, трогая взрослого за руку.");
    return result;
}

// The text is built past the wanted length and then cut to it exactly, so the last line may end in
// mid-word. A length of 0 or less gives an empty string.
QString longComment(int length)
{
    QString text;
    for (int line = 1; text.size() < length; ++line) {
        text += QStringLiteral("[%1] Ребёнок охотно берет карточку, но не всегда отдает ее "
                               "взрослому; ждет подсказки и смотрит на маму.")
                    .arg(line);
        text += line % 4 == 0 ? QStringLiteral("\n\n") : QStringLiteral("\n");
    }
    return text.left(length);
}

AssessmentRecord sample()
{
    // Most of the first levels mastered, the symbols emerging, language not yet used.
    AssessmentRecord result = record([](int num) {
        // The level sets the usual value and the field number varies it: at level 3 numbers
        // divisible by 4 drop to 1, at level 4 those divisible by 3 rise to 2, and at level 5
        // those divisible by 3 rise to 1.
        const int level = cellText(num).level;
        if (level <= 2)
            return 2;
        if (level == 3)
            return num % 4 == 0 ? 1 : 2;
        if (level == 4)
            return num % 3 == 0 ? 2 : 1;
        if (level == 5)
            return num % 3 == 0 ? 1 : 0;
        return 0;
    });
    result.fields[0].comment =
        QStringLiteral("Неудобство показывает плачем и напряжением тела, успокаивается на руках.");
    result.fields[8].comment =
        QStringLiteral("Отталкивает предмет рукой и отворачивается.\nНа вопрос «Не хочешь?» качает головой "
                       "после показа взрослым.");
    result.fields[20].comment =
        QStringLiteral("Тянет взрослого за руку к шкафу с игрушками. Указательный жест пока не использует.");
    result.fields[35].comment =
        QStringLiteral("Выбирает из двух карточек с картинками, если предметы лежат рядом.\n"
                       "С тремя карточками ошибается, смотрит на взрослого.");
    return result;
}

AssessmentRecord sampleLater()
{
    AssessmentRecord result = sample();
    result.profile.assessmentDate = QDate(2024, 12, 18);
    result.file = QStringLiteral("/home/assessor/Иванов, декабрь.tlv");
    for (FieldRecord& field : result.fields) {
        const int level = cellText(field.num).level;
        // Even-numbered fields of levels 4 and 5 gain one step, 0 to 1 or 1 to 2; the test for
        // less than 2 keeps the value within the scale.
        if ((level == 4 || level == 5) && field.value < 2 && field.num % 2 == 0)
            setValue(field, field.value + 1);
        // Earlier comments are dropped from every field, so the new ones must be written after
        // this loop.
        field.comment.clear();
    }
    setValue(result.fields[8], 1); // a loss: the refusal is shown less clearly again
    result.fields[8].comment =
        QStringLiteral("После болезни чаще плачет, чем отталкивает предмет. Вернуться к жесту «нет».");
    result.fields[35].comment = QStringLiteral("Выбирает из трех карточек и приносит карточку взрослому.");
    return result;
}

} // namespace documentfixture
