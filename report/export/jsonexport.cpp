#include "jsonexport.h"

#include "reportfields.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// null for a date that cannot be written as ISO 8601 (no date, or a year outside 0..9999),
// never an empty string that a script would take for a date.
QJsonValue isoDate(const QDate& date)
{
    const QString text = date.isValid() ? date.toString(Qt::ISODate) : QString();
    return text.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(text);
}

QJsonObject profileObject(const ProfileRecord& profile)
{
    return {
        {QStringLiteral("surname"), profile.childSurname},
        {QStringLiteral("name"), profile.childName},
        // The file keeps no patronymic of the child; the key is there so that scripts can
        // rely on it.
        {QStringLiteral("patronymic"), QString()},
        {QStringLiteral("birthDate"), isoDate(profile.birthDate)},
        {QStringLiteral("assessmentDate"), isoDate(profile.assessmentDate)},
        {QStringLiteral("assessorSurname"), profile.assessorSurname},
        {QStringLiteral("assessorName"), profile.assessorName},
        {QStringLiteral("assessorPatronymic"), profile.assessorPatronymic},
    };
}

QJsonObject skillObject(const RatedSkill& skill)
{
    const std::optional<int> rating = skill.givenRating();
    return {
        {QStringLiteral("rowid"), skill.rowId},
        {QStringLiteral("key"), skill.key.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(skill.key)},
        {QStringLiteral("question"), skill.question},
        {QStringLiteral("category"), skill.category},
        {QStringLiteral("text"), skill.text},
        // Whether the question listing the skill was answered yes.
        {QStringLiteral("answeredYes"), skill.asked},
        // null for a skill without a rating: never rated, or its question not answered yes.
        {QStringLiteral("rating"), rating ? QJsonValue(*rating) : QJsonValue(QJsonValue::Null)},
    };
}

QJsonObject fieldObject(const FieldRecord& field)
{
    const ReportCellText cell = cellText(field.num);
    QJsonArray skills;
    for (const RatedSkill& skill : field.skills)
        skills.append(skillObject(skill));
    return {
        {QStringLiteral("num"), field.num},     {QStringLiteral("code"), cell.code},
        {QStringLiteral("level"), cell.level},  {QStringLiteral("caption"), cell.caption},
        {QStringLiteral("value"), field.value}, {QStringLiteral("comment"), field.comment},
        {QStringLiteral("skills"), skills},
    };
}

QJsonObject assessmentObject(const AssessmentRecord& record)
{
    QJsonArray fields;
    for (const FieldRecord& field : record.fields)
        fields.append(fieldObject(field));
    return {
        {QStringLiteral("file"), QDir::toNativeSeparators(record.file)},
        // The questionnaire revision the skills and rowids belong to; null when unknown.
        {QStringLiteral("revision"),
         record.revision > 0 ? QJsonValue(record.revision) : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("profile"), profileObject(record.profile)},
        {QStringLiteral("points"), record.points()},
        {QStringLiteral("fields"), fields},
    };
}

} // namespace

QByteArray assessmentsToJson(const QList<AssessmentRecord>& records)
{
    QJsonArray array;
    for (const AssessmentRecord& record : records)
        array.append(assessmentObject(record));
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}
