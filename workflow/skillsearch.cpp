/*
 * Searches the skills by typed words. The constructor folds each text once into m_folded, at the
 * same index as its skill, and a query is folded the same way before its words are looked for as
 * substrings. find walks the list in a circle over the folded copies, while count and placeOf fold
 * the texts again through matches, so both routes have to apply the same rule for the counter to
 * agree with the match found.
 */
#include "skillsearch.h"

#include <utility>

SkillSearch::SkillSearch(QVector<SearchedSkill> skills) : m_skills(std::move(skills))
{
    m_folded.reserve(m_skills.size());
    for (const SearchedSkill& skill : std::as_const(m_skills))
        m_folded.append(folded(skill.text));
}

QString SkillSearch::folded(const QString& text)
{
    QString result = text.toCaseFolded();
    result.replace(QChar(u'ё'), QChar(u'е'));
    return result;
}

QStringList SkillSearch::words(const QString& query)
{
    return folded(query).split(QChar(u' '), Qt::SkipEmptyParts);
}

bool SkillSearch::matches(const QString& text, const QString& query)
{
    // simplified turns tabs and line breaks into single spaces; words splits at the space
    // character alone and would otherwise keep them inside a word.
    const QStringList wanted = words(query.simplified());
    if (wanted.isEmpty())
        return false;
    const QString haystack = folded(text);
    for (const QString& word : wanted)
        if (!haystack.contains(word))
            return false;
    return true;
}

qsizetype SkillSearch::find(const QString& query, qsizetype from) const
{
    const QStringList wanted = words(query.simplified());
    if (wanted.isEmpty() || m_skills.isEmpty())
        return -1;
    // An index outside the list starts the walk at 0, so one past the last match may be passed.
    // With 5 skills, from 3 visits 3, 4, 0, 1, 2, and from 5 begins at 0.
    const qsizetype start = from < 0 || from >= m_skills.size() ? 0 : from;
    for (qsizetype step = 0; step < m_skills.size(); ++step) {
        const qsizetype index = (start + step) % m_skills.size();
        bool all = true;
        for (const QString& word : wanted)
            if (!m_folded.at(index).contains(word)) {
                all = false;
                break;
            }
        if (all)
            return index;
    }
    return -1;
}

int SkillSearch::count(const QString& query) const
{
    int found = 0;
    for (const SearchedSkill& skill : m_skills)
        if (matches(skill.text, query))
            ++found;
    return found;
}

int SkillSearch::placeOf(const QString& query, qsizetype index) const
{
    int place = 0;
    for (qsizetype i = 0; i <= index && i < m_skills.size(); ++i)
        if (matches(m_skills.at(i).text, query))
            ++place;
    return place;
}

qsizetype SkillSearch::firstOf(const QString& quid) const
{
    for (qsizetype i = 0; i < m_skills.size(); ++i)
        if (m_skills.at(i).quid == quid)
            return i;
    return -1;
}

qsizetype SkillSearch::indexOf(int rowId) const
{
    for (qsizetype i = 0; i < m_skills.size(); ++i)
        if (m_skills.at(i).rowId == rowId)
            return i;
    return -1;
}
