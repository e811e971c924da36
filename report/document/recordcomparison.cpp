/*
 * Decides whether two assessments can be set side by side: whether they are of the same child,
 * whether they list the same skills, and which one comes first. The three public functions are
 * independent, share no state and only read their arguments. The questionnaire check compares sets
 * of row ids, stops at the first difference and builds a Russian sentence around it.
 */
#include "recordcomparison.h"

#include "reportfields.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// Used for comparing names, not for showing them. Case is folded before the letter is replaced, so
// one replacement covers the capital too: " Алёна " and "АЛЕНА" both become "алена".
QString comparable(const QString& name)
{
    QString folded = name.simplified().toCaseFolded();
    folded.replace(QChar(0x0451), QChar(0x0435)); // ё → е, the way most people write it
    return folded;
}

// How the sentence names an assessment: its file, or its date when it has no file.
QString describe(const AssessmentRecord& record)
{
    if (!record.file.isEmpty())
        return QStringLiteral("«%1»").arg(QFileInfo(record.file).fileName());
    return QStringLiteral("оценки от %1")
        .arg(record.profile.assessmentDate.toString(QStringLiteral("dd.MM.yyyy")));
}

// As a set, so neither the order of the skills nor a repeated id counts as a difference.
QSet<int> skillIds(const FieldRecord& field)
{
    QSet<int> ids;
    for (const RatedSkill& skill : field.skills)
        ids.insert(skill.rowId);
    return ids;
}

// "12, 15, 40" for at most five numbers, "и еще N" for the rest.
QString listOf(const QSet<int>& ids)
{
    // A QSet has no fixed order, so the ids are sorted to keep the message stable: 9, 3, 40, 12,
    // 15, 7, 21 read "3, 7, 9, 12, 15 и ещё 2".
    QList<int> sorted(ids.begin(), ids.end());
    std::sort(sorted.begin(), sorted.end());
    QStringList shown;
    for (int i = 0; i < sorted.size() && i < 5; ++i)
        shown << QString::number(sorted[i]);
    QString text = shown.join(QStringLiteral(", "));
    if (sorted.size() > 5)
        text += QStringLiteral(" и ещё %1").arg(sorted.size() - 5);
    return text;
}

QString fieldName(int num)
{
    const ReportCellText text = cellText(num);
    return QStringLiteral("%1 «%2» (уровень %3)").arg(text.code, text.caption).arg(text.level);
}

} // namespace

bool sameChild(const ProfileRecord& a, const ProfileRecord& b)
{
    return comparable(a.childSurname) == comparable(b.childSurname) &&
           comparable(a.childName) == comparable(b.childName) && a.birthDate == b.birthDate;
}

// A revision of 0 or below counts as unknown: revisions 3 and 4 match at once, while 0 and 4, or 4
// and 4, go on to the ids. An empty QuestionnaireMatch means the two can be compared.
QuestionnaireMatch sameQuestionnaire(const AssessmentRecord& a, const AssessmentRecord& b)
{
    // Two known revisions match their skills by key.
    if (a.revision > 0 && b.revision > 0 && a.revision != b.revision)
        return {};
    const QString prefix =
        QStringLiteral("Оценки %1 и %2 сделаны по разным вопросникам: ").arg(describe(a), describe(b));
    // Checked before the loop below, which indexes both lists up to ReportFieldCount.
    for (const AssessmentRecord* record : {&a, &b}) {
        if (record->fields.size() != ReportFieldCount)
            return {false, prefix + QStringLiteral("в %1 %2 полей отчета вместо %3.")
                                        .arg(describe(*record))
                                        .arg(record->fields.size())
                                        .arg(ReportFieldCount)};
    }
    for (int k = 0; k < ReportFieldCount; ++k) {
        const QSet<int> idsA = skillIds(a.fields[k]);
        const QSet<int> idsB = skillIds(b.fields[k]);
        if (idsA == idsB)
            continue;
        QStringList differences;
        // The sets differ here, so at least one of these is not empty and the sentence has
        // something to name.
        const QSet<int> onlyA = idsA - idsB;
        const QSet<int> onlyB = idsB - idsA;
        if (!onlyA.isEmpty())
            differences << QStringLiteral("навыки %1 есть только в %2").arg(listOf(onlyA), describe(a));
        if (!onlyB.isEmpty())
            differences << QStringLiteral("навыки %1 есть только в %2").arg(listOf(onlyB), describe(b));
        return {false, prefix + QStringLiteral("в поле %1 %2. Сравнивать можно только оценки "
                                               "по одному вопроснику.")
                                    .arg(fieldName(k + 1), differences.join(QStringLiteral(", ")))};
    }
    return {};
}

// The pointers refer to the arguments themselves, so both records must outlive the result.
std::pair<const AssessmentRecord*, const AssessmentRecord*> inDateOrder(const AssessmentRecord& a,
                                                                        const AssessmentRecord& b)
{
    if (b.profile.assessmentDate < a.profile.assessmentDate)
        return {&b, &a};
    return {&a, &b};
}
