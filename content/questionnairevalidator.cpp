/*
 * Checks a questionnaire against the content rules and returns the violations in the order the
 * checks find them. Keys are indexed first, because the link and walk checks look questions up by
 * key. A loop over the questions then tests texts, links and skills, and on the way counts the
 * skills of each field and notes the categories used. The field and category checks for the whole
 * questionnaire come after it, since they read those tallies. Coverage is demanded only in the
 * complete scope, and the walks are skipped when two questions share a key.
 */
#include "questionnairevalidator.h"

#include "contentstore.h"
#include "reportfields.h"
#include "wordingcheck.h"

#include <QHash>
#include <QMap>
#include <QSet>

namespace {

using Kind = ContentProblem::Kind;

constexpr int CategoryCount = 9;

// Builds the list for the message from the same rule that rejects the category, so the two cannot
// disagree: level 3 gives "1, 2, 3, 4, 5", level 4 gives "6".
QString allowedCategories(int level)
{
    QStringList allowed;
    for (int category = 1; category <= CategoryCount; ++category)
        if (categoryFitsLevel(category, level))
            allowed << QString::number(category);
    return allowed.join(QStringLiteral(", "));
}

// Serves one run: the index and tallies start empty and are not reset, so a second run() on the
// same object would report every key as a duplicate and count the skills twice.
class Validator
{
public:
    Validator(const Questionnaire& questionnaire, ValidationScope scope)
        : m_questions(questionnaire.questions), m_scope(scope)
    {
    }

    ContentProblems run()
    {
        // checkWalks() reads row 0 without a test, so an empty list has to leave here.
        if (m_questions.isEmpty()) {
            add(Kind::NoQuestions, 0, QStringLiteral("в анкете нет ни одного вопроса"));
            return m_problems;
        }
        checkKeys();
        for (const SourceQuestion& q : m_questions) {
            checkTexts(q);
            checkLinks(q);
            checkSkills(q);
        }
        // With two questions under one key a link cannot say which one it means,
        // so the walks would only repeat that problem.
        if (m_keysUnique)
            checkWalks();
        if (m_scope == ValidationScope::Complete) {
            checkFieldCoverage();
            checkCategoriesUsed();
        }
        checkFieldLimits();
        // checkWording() takes a whole Questionnaire, but this class keeps only the questions, so
        // the one passed has revision 0 and no merges. QList is implicitly shared, so the
        // assignment does not copy the questions themselves.
        Questionnaire questions;
        questions.questions = m_questions;
        m_problems += checkWording(questions);
        return m_problems;
    }

private:
    void add(Kind kind, int line, const QString& message)
    {
        m_problems.append(ContentProblem{kind, line, message});
    }

    QString name(const SourceQuestion& q) const { return QStringLiteral("вопрос «%1»").arg(q.quid); }

    // Fills m_rowOfKey, which isTarget() and checkWalks() read, so it must run before both. For
    // keys a, b, a the map ends as a = 0, b = 1: the third question is reported with the line of
    // the first and gets no entry of its own. A key equal to an end mark is reported but still
    // entered.
    void checkKeys()
    {
        for (int i = 0; i < m_questions.size(); ++i) {
            const SourceQuestion& q = m_questions[i];
            if (q.quid == NextEndMark || q.quid == PreviousEndMark)
                add(Kind::ReservedQuid, q.line,
                    QStringLiteral("ключ «%1» совпадает с концевой меткой; выберите другой").arg(q.quid));
            const auto first = m_rowOfKey.constFind(q.quid);
            if (first != m_rowOfKey.constEnd()) {
                m_keysUnique = false;
                add(Kind::DuplicateQuid, q.line,
                    QStringLiteral("ключ «%1» уже есть у вопроса в строке %2")
                        .arg(q.quid)
                        .arg(m_questions[*first].line));
            } else {
                m_rowOfKey.insert(q.quid, i);
            }
        }
    }

    void checkTexts(const SourceQuestion& q)
    {
        // Only a text of length zero counts as empty. The parser trims its values, so a source
        // value of nothing but spaces arrives here empty.
        const auto requireText = [&](const QString& text, const char* what) {
            if (text.isEmpty())
                add(Kind::EmptyText, q.line,
                    QStringLiteral("у вопроса «%1» пусто поле %2").arg(q.quid, QLatin1String(what)));
        };
        requireText(q.quid, "QUID");
        requireText(q.statement, "Statement");
        requireText(q.question, "Question");
        for (const SourceSkill& s : q.skills)
            if (s.text.isEmpty())
                add(Kind::EmptyText, s.line, QStringLiteral("у навыка нет текста"));
    }

    void checkLinks(const SourceQuestion& q)
    {
        checkLink(q, QStringLiteral("Next"), q.next, NextEndMark);
        checkLink(q, QStringLiteral("NoJump"), q.noJump, NextEndMark);
        checkLink(q, QStringLiteral("Previous"), q.previous, PreviousEndMark);
    }

    // The comparison is exact, and the end mark depends on the column: "C!" under Previous is no
    // target unless a question has that key.
    bool isTarget(const QString& link, const QString& endMark) const
    {
        return link == endMark || m_rowOfKey.contains(link);
    }

    void checkLink(const SourceQuestion& q, const QString& column, const QString& link,
                   const QString& endMark)
    {
        if (isTarget(link, endMark))
            return;
        QString message = QStringLiteral("%1: %2 «%3» не называет ни вопрос, ни концевую метку «%4»")
                              .arg(name(q), column, link, endMark);
        // Reached only when the exact match failed, so the hint is for near misses such as "c!",
        // which differ from the mark in case or outer spaces alone.
        if (link.trimmed().compare(endMark, Qt::CaseInsensitive) == 0)
            message += QStringLiteral(" (метка пишется точно: «%1»)").arg(endMark);
        add(Kind::DanglingLink, q.line, message);
    }

    void checkSkills(const SourceQuestion& q)
    {
        if (q.skills.isEmpty())
            add(Kind::NoSkills, q.line,
                QStringLiteral("у вопроса «%1» нет навыков: ответ «Да» показал бы пустой список")
                    .arg(q.quid));
        // Limits the skills of one question; checkFieldLimits() applies the same number to one
        // field across all questions.
        if (q.skills.size() > ContentStore::ReadLimit)
            add(Kind::TooManySkills, q.line,
                QStringLiteral("у вопроса «%1» %2 навыков; программа читает не больше %3")
                    .arg(q.quid)
                    .arg(q.skills.size())
                    .arg(ContentStore::ReadLimit));

        // A run of one field (or of one category inside a field) that opens again after
        // another run would show as a second panel (or block) in the rating view.
        QSet<int> closedFields;
        QSet<int> closedCategories; // categories already left within the current field
        // Points into q.skills, which does not change during the loop. It is null at the first
        // skill, which has nothing to be compared with.
        const SourceSkill* previous = nullptr;
        for (const SourceSkill& s : q.skills) {
            checkSkillValues(s);
            // For fields 3, 3, 5, 3 the change to 5 closes 3; the change back closes 5 and finds 3
            // already closed, so the last skill is reported. More skills of field 3 after it equal
            // their predecessor and do not repeat the field problem.
            if (previous && previous->fieldNum != s.fieldNum) {
                closedFields.insert(previous->fieldNum);
                // Categories are grouped within one run of a field, so leaving category 2 in field
                // 3 does not close it for field 5.
                closedCategories.clear();
                if (closedFields.contains(s.fieldNum))
                    add(Kind::GroupOrder, s.line,
                        QStringLiteral("навыки поля %1 в вопросе «%2» разорваны навыками другого "
                                       "поля; соберите их подряд")
                            .arg(s.fieldNum)
                            .arg(q.quid));
            } else if (previous && previous->category != s.category) {
                closedCategories.insert(previous->category);
                if (closedCategories.contains(s.category))
                    add(Kind::GroupOrder, s.line,
                        QStringLiteral("навыки категории %1 поля %2 в вопросе «%3» разорваны "
                                       "навыками другой категории; соберите их подряд")
                            .arg(s.category)
                            .arg(s.fieldNum)
                            .arg(q.quid));
            }
            previous = &s;
        }
    }

    // Besides testing the values, this feeds the tallies that the coverage and limit checks read.
    // Numbers out of range stay out of them, while a skill whose category does not fit its field
    // still counts for both.
    void checkSkillValues(const SourceSkill& s)
    {
        const int level = fieldLevel(s.fieldNum);
        if (level == 0)
            add(Kind::FieldNumRange, s.line,
                QStringLiteral("номер поля %1 вне диапазона 1–%2").arg(s.fieldNum).arg(ReportFieldCount));
        const bool categoryValid = s.category >= 1 && s.category <= CategoryCount;
        if (!categoryValid)
            add(Kind::CategoryRange, s.line,
                QStringLiteral("категория навыка %1 вне диапазона 1–%2").arg(s.category).arg(CategoryCount));
        // Tested only when both numbers are in range, so a bad number yields its own problem and
        // not a mismatch on top.
        if (level > 0 && categoryValid && !categoryFitsLevel(s.category, level))
            add(Kind::CategoryLevel, s.line,
                QStringLiteral("категория %1 не подходит полю %2 (%3, уровень %4); "
                               "на этом уровне допустимы категории %5")
                    .arg(s.category)
                    .arg(s.fieldNum)
                    .arg(cellText(s.fieldNum).code)
                    .arg(level)
                    .arg(allowedCategories(level)));
        if (level > 0) {
            m_skillsOfField[s.fieldNum] += 1;
            if (!m_firstLineOfField.contains(s.fieldNum))
                m_firstLineOfField.insert(s.fieldNum, s.line);
        }
        if (categoryValid)
            m_usedCategories.insert(s.category);
    }

    // Next from question 1 must visit every question once and stop at "C!"; Previous must
    // lead back the same way to "A_"; a no move may only skip forward along that chain.
    void checkWalks()
    {
        // order lists the rows as Next reaches them, and positionOfRow is its inverse. With rows
        // a, b, c and Next leading a to c, c to b and b to "C!", order is 0, 2, 1 and row 1 has
        // position 2.
        QList<int> order;
        QHash<int, int> positionOfRow;
        int row = 0;
        while (true) {
            // Each pass adds a new row or leaves, so a loop in the links cannot keep this running.
            // The hash is empty on the first pass, so order.last() is read only when it exists; it
            // is the question whose Next led back.
            if (positionOfRow.contains(row)) {
                const SourceQuestion& q = m_questions[order.last()];
                add(Kind::NextWalk, q.line,
                    QStringLiteral("%1: Next «%2» возвращает к уже пройденному вопросу; "
                                   "цепочка «Следующий» зациклилась")
                        .arg(name(q), q.next));
                break;
            }
            // The size is taken before the append, so it is the index the row is about to get.
            positionOfRow.insert(row, order.size());
            order.append(row);
            const QString& next = m_questions[row].next;
            if (!m_rowOfKey.contains(next))
                break; // "C!", or a dangling link reported already
            row = m_rowOfKey.value(next);
        }

        // When the chain breaks or loops early, every question it did not reach gets its own
        // problem here, besides the one for the cause.
        for (int i = 0; i < m_questions.size(); ++i)
            if (!positionOfRow.contains(i))
                add(Kind::NextWalk, m_questions[i].line,
                    QStringLiteral("%1 не встречается на пути «Следующий» от первого вопроса")
                        .arg(name(m_questions[i])));

        // Covers only the rows on the walk, as the others have no predecessor there. For order 0,
        // 2, 1 the question in row 1 must name the one in row 2 as its Previous.
        for (int position = 0; position < order.size(); ++position) {
            const SourceQuestion& q = m_questions[order[position]];
            const QString expected = position == 0 ? PreviousEndMark : m_questions[order[position - 1]].quid;
            // A dangling Previous has been reported as such already.
            if (q.previous != expected && isTarget(q.previous, PreviousEndMark))
                add(Kind::PreviousWalk, q.line,
                    QStringLiteral("%1: Previous «%2», а «Следующий» приходит сюда от «%3»")
                        .arg(name(q), q.previous, expected));

            // The end mark lies beyond all positions, so it counts as forward; a dangling NoJump
            // was reported by checkLinks().
            if (q.noJump == NextEndMark || !m_rowOfKey.contains(q.noJump))
                continue;
            const int target = m_rowOfKey.value(q.noJump);
            // A target the walk did not reach gets -1 and is reported as well. From position 2 a
            // target at 3 passes, while 2 (the question itself) or 1 is refused.
            if (positionOfRow.value(target, -1) <= position)
                add(Kind::NoJumpBackward, q.line,
                    QStringLiteral("%1: NoJump «%2» ведёт назад или на себя; ответ «Нет» "
                                   "может пропускать вопросы только вперёд")
                        .arg(name(q), q.noJump));
        }
    }

    void checkFieldCoverage()
    {
        for (int field = 1; field <= ReportFieldCount; ++field) {
            // value() gives 0 for a field without an entry. With a minimum of 3, a count of 0 is
            // uncovered, 1 or 2 is too few and 3 is enough.
            const int count = m_skillsOfField.value(field);
            const ReportCellText cell = cellText(field);
            const QString fieldName = QStringLiteral("поле %1 (%2, уровень %3, «%4»)")
                                          .arg(field)
                                          .arg(cell.code)
                                          .arg(cell.level)
                                          .arg(cell.caption);
            if (count == 0)
                add(Kind::FieldUncovered, 0, QStringLiteral("%1 не оценивает ни один навык").arg(fieldName));
            else if (count < MinSkillsPerField)
                // Named at the field's first skill, where the author adds the missing ones.
                add(Kind::FieldTooFewSkills, m_firstLineOfField.value(field),
                    QStringLiteral("%1: навыков %2, нужно не меньше %3")
                        .arg(fieldName)
                        .arg(count)
                        .arg(MinSkillsPerField));
        }
    }

    // A field's value is taken over at most one read of its skills.
    void checkFieldLimits()
    {
        // QMap iterates in key order, so the problems come by ascending field number. A count
        // equal to ReadLimit still passes.
        for (auto it = m_skillsOfField.constBegin(); it != m_skillsOfField.constEnd(); ++it)
            if (it.value() > ContentStore::ReadLimit)
                add(Kind::FieldTooManySkills, 0,
                    QStringLiteral("у поля %1 %2 навыков; значение поля считается не больше "
                                   "чем по %3")
                        .arg(it.key())
                        .arg(it.value())
                        .arg(ContentStore::ReadLimit));
    }

    void checkCategoriesUsed()
    {
        for (int category = 1; category <= CategoryCount; ++category)
            if (!m_usedCategories.contains(category))
                add(Kind::CategoryUnused, 0,
                    QStringLiteral("категорию %1 не использует ни один навык").arg(category));
    }

    // A reference, not a copy: the questionnaire must outlive the validator.
    const QList<SourceQuestion>& m_questions;
    const ValidationScope m_scope;
    QHash<QString, int> m_rowOfKey; // first row of each key, as the program's lookup finds it
    bool m_keysUnique = true;
    QMap<int, int> m_skillsOfField;
    // Set at the first skill counted for a field and not overwritten, so it has an entry for each
    // field in m_skillsOfField.
    QHash<int, int> m_firstLineOfField;
    QSet<int> m_usedCategories;
    ContentProblems m_problems;
};

} // namespace

// There is no range test here: the 0 for a number out of range has to come from cellText(), and
// checkSkillValues() depends on it to refuse the field.
int fieldLevel(int fieldNum)
{
    return cellText(fieldNum).level;
}

bool categoryFitsLevel(int category, int level)
{
    switch (level) {
    case 1:
    case 2:
        return category >= 1 && category <= 4;
    case 3:
        return category >= 1 && category <= 5;
    case 4:
    case 5:
    case 6:
    case 7:
        return category == level + 2;
    // Level 0, the answer for an unknown field, ends here and accepts no category.
    default:
        return false;
    }
}

// The Validator is a temporary that is gone when this call returns, so its reference does not
// outlast the questionnaire.
ContentProblems validateQuestionnaire(const Questionnaire& questionnaire, ValidationScope scope)
{
    return Validator(questionnaire, scope).run();
}
