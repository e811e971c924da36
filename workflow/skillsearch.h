#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// One skill of the questionnaire as the find line searches it.
struct SearchedSkill
{
    QString quid;
    int rowId = 0;
    QString text;
};

// The find line's search over the skills of the whole questionnaire, in the order the
// questions and their views show them. A skill matches when its text holds every word typed,
// in any order, whatever the case, with «ё» read as «е».
class SkillSearch
{
public:
    SkillSearch() = default;
    explicit SkillSearch(QVector<SearchedSkill> skills);

    bool isEmpty() const { return m_skills.isEmpty(); }
    qsizetype size() const { return m_skills.size(); }
    const SearchedSkill& at(qsizetype index) const { return m_skills.at(index); }

    // The first match at index from or after it, going on from the start after the last skill;
    // -1 when no skill matches (or nothing but blanks was typed).
    qsizetype find(const QString& query, qsizetype from) const;
    // How many skills match, and the place (from 1) of the match at index among them.
    int count(const QString& query) const;
    int placeOf(const QString& query, qsizetype index) const;
    // The first skill of a question, or of the skill with rowId; -1 when there is none.
    qsizetype firstOf(const QString& quid) const;
    qsizetype indexOf(int rowId) const;

    static bool matches(const QString& text, const QString& query);

private:
    static QString folded(const QString& text);
    static QStringList words(const QString& query);

    QVector<SearchedSkill> m_skills;
    // The texts as they are compared.
    QStringList m_folded;
};
