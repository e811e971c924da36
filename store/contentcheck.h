#pragma once

#include <QString>

class DbQuery;

// Decides whether the questionnaire database beside the program, and the template made for it,
// may serve, as strictly as an assessment file is checked: a changed questionnaire would show
// one skill's rating on another, write ratings into other skills' rows and count wrong points.
//
// The rules run in order and the first that fails gives the reason; each is one member
// function, so a further rule is one more entry in the list.
class ContentCheck
{
public:
    // query runs on the connected questionnaire database at path. templatePath, when not empty,
    // is the template whose rating rows must be the questionnaire's skills.
    ContentCheck(DbQuery& query, const QString& path, const QString& templatePath = QString());

    // Why the questionnaire cannot be used, in a sentence that names the file and says what to
    // do; empty when it can. Reads only.
    QString problem();

private:
    using Rule = QString (ContentCheck::*)();

    QString tablesProblem();
    QString objectsProblem();
    QString questionsProblem();
    QString skillsProblem();
    QString revisionProblem();
    QString templateProblem();

    // "База вопросов «path» изменена или повреждена: <what>. Переустановите программу…"
    QString changed(const QString& what) const;

    DbQuery& m_query;
    QString m_path;
    QString m_shown;
    QString m_templatePath;
};
