#pragma once

#include "dbconnection.h"
#include "dbquery.h"
#include "records.h"

#include <QVector>

// The questionnaire database beside the program. It is only ever read: it is opened
// read-only and never created.
class ContentStore
{
public:
    // A read walks at most the first fetch batch: a question lists at most this many
    // skills, and a field's value is taken over at most this many.
    static constexpr int ReadLimit = 50;

    ContentStore();

    // Connects the questionnaire at path and checks it (and, when templatePath is given, that
    // the template's rating rows are its skills). Throws StoreError with the reason when it
    // cannot serve; every later read then repeats that reason.
    void connect(const QString& path, const QString& templatePath = QString());
    bool isConnected() const { return dbMainConn.isOpen(); }

    QuestionRow firstQuestion();
    QuestionRow questionByKey(const QString& quid);
    // Where the first question of that key stands among the questions in stored order, and
    // how many there are; number 0 when no question has the key.
    QuestionPlace placeOf(const QString& quid);
    QVector<TMainDBSkills> skillsOfQuestion(const QString& quid);
    // The key of every question, in stored order, each once.
    QStringList questionKeys();
    QVector<int> skillRowIdsOfField(int fieldNum);
    // The skill rows of a field, in the same order and with the same limit.
    QVector<TMainDBSkills> skillsOfField(int fieldNum);
    // Every skill of the questionnaire, by rowid: the ratings an assessment file must hold.
    QVector<int> allSkillRowIds();
    // The wording of a skill, to name it in a message; empty when there is no such skill.
    QString skillText(int rowId);

    // The connection itself, for tests that run statements of their own on it.
    DbConnection& connection() { return dbMainConn; }

private:
    QVector<TMainDBSkills> readSkills();

    DbConnection dbMainConn;
    DbQuery dbMainQQuery;
    DbQuery dbMainSQuery;

    QuestionRow currentRow() const;
};
