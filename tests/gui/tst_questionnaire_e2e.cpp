// The shipped questionnaire walked in the running window the way an assessor walks it:
// "Следующий" from question 1 reaches every question, and answering "Да" everywhere and
// picking "Усвоено" in every selector brings all 80 fields to value 2.

#include "appfixture.h"
#include "reportfields.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

namespace {

// Runs the query over a connection of its own and returns the first column of each row as text;
// NULL becomes an empty string. A query that fails yields an empty list, so the callers' first()
// relies on a SELECT COUNT(*) that gives its one row.
QStringList column(const QString& dbPath, const QString& sql)
{
    return TestDb::withConnection(dbPath, [&](QSqlDatabase& db) {
        QStringList values;
        QSqlQuery query(sql, db);
        while (query.next())
            values.append(query.value(0).toString());
        return values;
    });
}

QString currentQuid(const AppFixture& f)
{
    return f.ui().label(QStringLiteral("lblQUID"))->text();
}

// Presses a move button until it is disabled (an end mark) and gives the questions shown
// after each move. Stops after limit moves so that a loop in the links cannot hang.
QStringList pressUntilEnd(AppFixture& f, QPushButton* button, int limit,
                          const std::function<void()>& atEach = {})
{
    QStringList shown;
    for (int moves = 0; button->isEnabled() && moves < limit; ++moves) {
        const QString before = currentQuid(f);
        button->click();
        // A press that only disables the button and leaves the same question is the end mark and
        // adds nothing. A press that moves and disables the button at once still counts. One that
        // does neither lists the question again, so the walk shows a duplicate.
        if (button->isEnabled() || currentQuid(f) != before) {
            shown.append(currentQuid(f));
            if (atEach)
                atEach();
        }
    }
    return shown;
}

// An item is listed once for each repeat: three times in the list, twice in the result. Empty
// means no question came up again.
QStringList duplicates(const QStringList& list)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString& item : list) {
        if (seen.contains(item))
            result.append(item);
        seen.insert(item);
    }
    return result;
}

} // namespace

class TestQuestionnaireEndToEnd : public QObject
{
    Q_OBJECT

    QStringList questionsInRowidOrder(const AppFixture& f)
    {
        return column(f.path(QStringLiteral("Talvenor.db")),
                      QStringLiteral("SELECT QUID FROM Questions ORDER BY rowid"));
    }

private slots:
    void nextVisitsEveryQuestionOnceAndPreviousWalksBack()
    {
        AppFixture f;
        f.startNewAssessment();
        const QStringList questions = questionsInRowidOrder(f);
        QVERIFY(questions.size() > 1);
        QCOMPARE(currentQuid(f), questions.first());

        QStringList forward{currentQuid(f)};
        // N questions need N - 1 moves and perhaps one more press for the end mark, so 2 * N
        // leaves room. A loop uses up the limit with the button still enabled, which the next
        // check catches.
        forward += pressUntilEnd(f, f.ui().button(QStringLiteral("btnNext")), 2 * questions.size());
        QVERIFY2(!f.ui().button(QStringLiteral("btnNext"))->isEnabled(), "the walk ends at the end mark");
        QVERIFY2(duplicates(forward).isEmpty(), qPrintable(duplicates(forward).join(QLatin1Char(' '))));
        QStringList missing;
        for (const QString& quid : questions) {
            if (!forward.contains(quid))
                missing.append(quid);
        }
        QVERIFY2(missing.isEmpty(),
                 qPrintable(QStringLiteral("not visited: ") + missing.join(QLatin1Char(' '))));
        // With no duplicates and nothing missing, an equal size also rules out a question on
        // screen that the table lacks.
        QCOMPARE(forward.size(), questions.size());

        // Starts on the question where the forward walk ended. Forward 1, 2, 3 must give backward
        // 3, 2, 1, reversed before the comparison.
        QStringList backward{currentQuid(f)};
        backward += pressUntilEnd(f, f.ui().button(QStringLiteral("btnPrevious")), 2 * questions.size());
        QVERIFY(!f.ui().button(QStringLiteral("btnPrevious"))->isEnabled());
        std::reverse(backward.begin(), backward.end());
        QCOMPARE(backward, forward);
        QVERIFY(f.platform.messages.isEmpty());
    }

    void yesEverywhereAndEverySkillMasteredGives160()
    {
        AppFixture f;
        const QString file = f.startNewAssessment();
        const QStringList questions = questionsInRowidOrder(f);
        const int skillCount =
            column(f.path(QStringLiteral("Talvenor.db")), QStringLiteral("SELECT COUNT(*) FROM Skills"))
                .first()
                .toInt();

        int rated = 0;
        QStringList answered;
        auto answerAndMaster = [&f, &rated, &answered] {
            // A failed check here leaves only the lambda, so the walk goes on, but the question is
            // missing from answered.
            QVERIFY(f.ui().button(QStringLiteral("btnYes"))->isEnabled());
            f.ui().click(QStringLiteral("btnYes"));
            answered.append(currentQuid(f));
            // Read after the click, so that selectors the answer brings up are included.
            for (const TFieldHolder& holder : f.ui().FieldHolders()) {
                for (const TSkill& block : holder.Skills) {
                    for (QComboBox* selector : block.cbxSkills) {
                        f.ui().pickRating(selector, selector->findText(QStringLiteral("Усвоено")));
                        ++rated;
                    }
                }
            }
        };
        // The first question is on screen before any move, and pressUntilEnd calls back only after
        // one: 1 call here and N - 1 there make N.
        answerAndMaster();
        pressUntilEnd(f, f.ui().button(QStringLiteral("btnNext")), 2 * questions.size(), answerAndMaster);
        QCOMPARE(answered.size(), questions.size());
        QVERIFY2(f.platform.messages.isEmpty(),
                 qPrintable(f.platform.messageTexts().join(QLatin1Char('\n'))));
        // Every skill was on screen once and its rating was written.
        QCOMPARE(rated, skillCount);
        // The first count shows that no skill was left without a rating, the second that each
        // stored rating is 2.
        QCOMPARE(
            column(file, QStringLiteral("SELECT COUNT(*) FROM User WHERE Value IS NOT NULL")).first().toInt(),
            skillCount);
        QCOMPARE(column(file, QStringLiteral("SELECT COUNT(*) FROM User WHERE Value = 2")).first().toInt(),
                 skillCount);

        f.ui().click(QStringLiteral("btnReport"));
        // The list was empty before the click, so both messages come from the report.
        QCOMPARE(f.platform.messages.size(), 2);
        QCOMPARE(f.platform.messages.last().text, QStringLiteral("Подсчитано баллов: 160"));
        // Comparing whole lists checks the number of rows and each value together; 80 fields of 2
        // give the 160 in the message.
        QCOMPARE(column(file, QStringLiteral("SELECT FieldVal FROM Fields ORDER BY FieldNum")),
                 QStringList(ReportFieldCount, QStringLiteral("2")));
        QCOMPARE(column(file, QStringLiteral("SELECT COUNT(*) FROM Yes WHERE State = 1")).first().toInt(),
                 questions.size());
    }
};

QTEST_MAIN(TestQuestionnaireEndToEnd)
#include "tst_questionnaire_e2e.moc"
