/*
 * Checks the questionnaire text in three stages: parsing into questions and skills, validation of
 * links, coverage and wording, and measurement of texts against the window's labels. The shipped
 * source has to pass all three. For the rest, a generated questionnaire of 80 fields that has no
 * problems is altered by small text helpers, one change per data row, and the kinds of problems
 * reported are compared with the expected ones. A syntax problem ends the chain before validation,
 * so fixtures meant for the validator have to parse cleanly.
 */
#include "questionnaireparser.h"
#include "questionnairevalidator.h"
#include "textfitcheck.h"
#include "windowfont.h"

#include <QFontMetrics>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QString shippedSource = QStringLiteral(TALVENOR_SOURCE_DIR "/content/questionnaire.txt");

// Turns problems into readable lines for failure messages, with "source" standing in the place of
// a file name.
QStringList describe(const ContentProblems& problems)
{
    QStringList lines;
    for (const ContentProblem& p : problems)
        lines << formatProblem(QStringLiteral("source"), p);
    return lines;
}

// Each kind appears once, in alphabetical order, so an expected list has to be sorted too:
// "NextWalk" before "NoJumpBackward". How often a kind was reported is lost here; tests that care
// check the size themselves.
QStringList kindsOf(const ContentProblems& problems)
{
    QStringList kinds;
    for (const ContentProblem& p : problems)
        if (!kinds.contains(problemKindName(p.kind)))
            kinds << problemKindName(p.kind);
    kinds.sort();
    return kinds;
}

// Parse, then validate when the syntax is sound: what the build tool does.
ContentProblems check(const QString& source, ValidationScope scope = ValidationScope::Complete)
{
    const ParsedQuestionnaire parsed = parseQuestionnaire(source);
    // Syntax problems are returned alone, because the parser gives back no questions when it finds
    // one.
    if (!parsed.problems.isEmpty())
        return parsed.problems;
    return validateQuestionnaire(parsed.questionnaire, scope);
}

// The three categories the generated questionnaire uses at each level: all of them fit,
// and together they use every category.
QList<int> fixtureCategories(int level)
{
    switch (level) {
    case 1:
        return {1, 2, 3};
    case 2:
        return {2, 3, 4};
    case 3:
        return {3, 4, 5};
    // Levels 4 to 7 accept a single category each, two above the level: level 4 takes 6 and level
    // 7 takes 9.
    default:
        return {level + 2, level + 2, level + 2};
    }
}

// A complete, valid questionnaire: one question per field, keyed by the field's number,
// with three skills each; links left to their defaults.
QString validSource()
{
    QString source = QStringLiteral("# generated\n");
    for (int field = 1; field <= 80; ++field) {
        // One arg() call replaces every %1, so the field number lands in the key, the statement
        // and the question.
        source += QStringLiteral("QUID: %1\nStatement: Поле %1\nQuestion: Вопрос о поле %1?\n").arg(field);
        int n = 0;
        // Field 5, on level 2, gets the lines "5 | 2 | Навык 5-1", "5 | 3 | Навык 5-2" and "5 | 4
        // | Навык 5-3". The tests below look these lines up by their exact text, so a change of
        // format here breaks them.
        for (int category : fixtureCategories(fieldLevel(field)))
            source += QStringLiteral("%1 | %2 | Навык %1-%3\n").arg(field).arg(category).arg(++n);
        source += QLatin1Char('\n');
    }
    return source;
}

// The line end is part of the result so that a search for question 5 does not stop at question 50.
QString quidLine(const QString& quid)
{
    return QStringLiteral("QUID: %1\n").arg(quid);
}

// The new lines go ahead of the question's own Statement and skills, so a skill added this way
// becomes the question's first. The source is taken by value, and the caller's text stays
// unchanged.
QString insertAfterQuid(QString source, const QString& quid, const QString& lines)
{
    const int at = source.indexOf(quidLine(quid));
    Q_ASSERT(at >= 0);
    return source.insert(at + quidLine(quid).size(), lines);
}

// Lines appended at the end of a question's block, after its own skills.
QString appendToQuestion(QString source, int field, const QString& lines)
{
    // A block ends where the next question's QUID line begins, so this works for fields 1 to 79 of
    // the generated source and not for the last one.
    const int at = source.indexOf(quidLine(QString::number(field + 1)));
    Q_ASSERT(at >= 0);
    return source.insert(at, lines);
}

// Replaces every occurrence, not just the first. One row uses that to change a category
// throughout; the others have to pass text that occurs once.
QString replaced(QString source, const QString& from, const QString& to)
{
    Q_ASSERT(source.contains(from));
    return source.replace(from, to);
}

// Cuts from the question's QUID line up to the next one, so a following question has to exist.
// Links left to their defaults close over the gap.
QString removeQuestion(QString source, int field)
{
    const int from = source.indexOf(quidLine(QString::number(field)));
    const int to = source.indexOf(quidLine(QString::number(field + 1)));
    return source.remove(from, to - from);
}

// Skills with texts of their own: two skills of one field never read the same.
QString skillLines(int field, int category, int count)
{
    // The counter continues across calls. Two batches for one field in the same fixture would
    // otherwise repeat texts and add a duplicate-text problem to the expected one.
    static int serial = 0;
    QString lines;
    for (int i = 0; i < count; ++i)
        lines += QStringLiteral("%1 | %2 | Добавочный навык %3\n").arg(field).arg(category).arg(++serial);
    return lines;
}

// The number of the last line of a source that reads exactly as given.
int lastLineOf(const QString& source, const QString& line)
{
    // Lines count from 1, hence i + 1. The search runs backwards because a duplicate is reported
    // at its later place: "5 | 2 | Навык 5-1" can stand in two questions, and the second is
    // wanted.
    const QStringList lines = source.split(QLatin1Char('\n'));
    for (int i = lines.size() - 1; i >= 0; --i)
        if (lines[i] == line)
            return i + 1;
    Q_ASSERT(false);
    return 0;
}

// A source with some lines replaced, each given as "old line" → "new line".
QString withLines(QString source, const QList<QPair<QString, QString>>& changes)
{
    // The added line end keeps a change from matching the beginning of a longer line. Changes
    // apply in order, each to the result of the one before.
    for (const auto& [from, to] : changes)
        source = replaced(source, from + QLatin1Char('\n'), to + QLatin1Char('\n'));
    return source;
}

// A small questionnaire for the width checks, with one text replaced by the row's.
QString widthSource(const QString& quid, const QString& statement, const QString& question,
                    const QString& skill)
{
    // The arg() overload with several strings fills all places in one pass, so a percent sign
    // inside a text is not taken for a placeholder.
    return QStringLiteral("QUID: %1\nStatement: %2\nQuestion: %3\n1 | 1 | %4\n")
        .arg(quid, statement, question, skill);
}

} // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once per row.
// Slots without such a partner run once.
class TestContentSource : public QObject
{
    Q_OBJECT

private slots:
    void shippedQuestionnairePassesEveryCheck();
    void shippedSkipsStayWithinOneLevel();
    void shippedOpeningQuestionsAreAnsweredYesForAnyUse();

    void linksDefaultToSourceOrder();
    void sourceDetailsAreRead();
    void syntaxErrorsNameTheirLine_data();
    void syntaxErrorsNameTheirLine();
    void fileEncoding_data();
    void fileEncoding();

    void generatedFixtureIsValid();
    void brokenContentIsReported_data();
    void brokenContentIsReported();
    void draftNeedsNoCoverage();
    void fieldWithTooFewSkillsIsNamedAtItsFirstSkill();
    void wordingFaultsAreRefusedAtTheirLine_data();
    void wordingFaultsAreRefusedAtTheirLine();
    void categoriesFitLevels();

    void textsTooLargeAreReported_data();
    void textsTooLargeAreReported();
    void skillTextLimitIsInclusive();
};

void TestContentSource::shippedQuestionnairePassesEveryCheck()
{
    const ParsedQuestionnaire parsed = readQuestionnaireFile(shippedSource);
    // Checked first because a source with syntax problems yields no questions, and the checks
    // below would then judge an empty questionnaire.
    QVERIFY2(parsed.problems.isEmpty(), qPrintable(describe(parsed.problems).join('\n')));
    // Both lists are joined so that one failure message shows everything wrong with the content
    // and its layout.
    const ContentProblems problems =
        validateQuestionnaire(parsed.questionnaire) + checkTextFits(parsed.questionnaire);
    QVERIFY2(problems.isEmpty(), qPrintable(describe(problems).join('\n')));
}

// A "Нет" may only skip the detail questions of the level it asks about: a skip that crossed
// into another level would leave fields unasked that the answer says nothing about.
void TestContentSource::shippedSkipsStayWithinOneLevel()
{
    const Questionnaire questionnaire = readQuestionnaireFile(shippedSource).questionnaire;
    const QList<SourceQuestion>& questions = questionnaire.questions;
    const auto levelsOf = [](const SourceQuestion& q) {
        QSet<int> levels;
        for (const SourceSkill& s : q.skills)
            levels.insert(fieldLevel(s.fieldNum));
        return levels;
    };
    int skips = 0;
    for (int i = 0; i < questions.size(); ++i) {
        const SourceQuestion& q = questions[i];
        // NoJump takes the value of Next when the source leaves it out, so equal links mean that
        // both answers lead to the same question and nothing is skipped.
        if (q.noJump == q.next)
            continue;
        ++skips;
        const QSet<int> levels = levelsOf(q);
        QCOMPARE(levels.size(), 1);
        // Visits the questions strictly between this one and the target of «Нет». If question 10
        // jumped to 14, these would be 11, 12 and 13. When the target is the end mark, no key
        // matches and the loop runs to the last question.
        for (int j = i + 1; j < questions.size() && questions[j].quid != q.noJump; ++j)
            QVERIFY2(levelsOf(questions[j]) == levels,
                     qPrintable(QStringLiteral("«Нет» на «%1» пропускает «%2» другого уровня")
                                    .arg(q.quid, questions[j].quid)));
    }
    // Guards against passing without having tested anything, should no question skip.
    QVERIFY(skips > 0);
}

// An opening question (one whose «Нет» skips) is answered «Да» whenever the child has the means,
// whatever he uses it for, and says that «Нет» means the means is absent: a skipped level
// looks on the report like a level rated 0. On levels 3 to 5 it says «Да» too for a child who
// has outgrown the means, as the rating guidance rates his outgrown skills.
void TestContentSource::shippedOpeningQuestionsAreAnsweredYesForAnyUse()
{
    const Questionnaire questionnaire = readQuestionnaireFile(shippedSource).questionnaire;
    int openings = 0;
    for (const SourceQuestion& q : questionnaire.questions) {
        if (q.noJump == q.next)
            continue;
        ++openings;
        QVERIFY2(q.question.contains(QStringLiteral("неважно зачем")), qPrintable(q.quid));
        QVERIFY2(q.question.contains(QStringLiteral("Отвечайте «Нет», только если")), qPrintable(q.quid));
        // The first skill can stand for the whole question because a question that skips may touch
        // only one level, as the previous test demands.
        const int level = fieldLevel(q.skills.value(0).fieldNum);
        if (level >= 3 && level <= 5)
            QVERIFY2(q.question.contains(QStringLiteral("перерос")), qPrintable(q.quid));
    }
    // The exact count is part of the test, so adding or removing a question that skips means
    // changing this number.
    QCOMPARE(openings, 5);
}

// The first question sets only NoJump, the second sets no link, and the third sets Next and
// Previous. Links left out come from the neighbours in the source, with "A_" before the first
// question, and a missing NoJump equals Next.
void TestContentSource::linksDefaultToSourceOrder()
{
    const ParsedQuestionnaire parsed = parseQuestionnaire(
        QStringLiteral("QUID: а\nStatement: s\nQuestion: q\nNoJump: в\n1 | 1 | t\n"
                       "QUID: б\nStatement: s\nQuestion: q\n1 | 1 | t\n"
                       "QUID: в\nStatement: s\nQuestion: q\nNext: C!\nPrevious: б\n1 | 1 | t\n"));
    QVERIFY(parsed.problems.isEmpty());
    const QList<SourceQuestion>& q = parsed.questionnaire.questions;
    QCOMPARE(q.size(), 3);
    QCOMPARE(QStringList({q[0].next, q[0].noJump, q[0].previous}), QStringList({"б", "в", "A_"}));
    QCOMPARE(QStringList({q[1].next, q[1].noJump, q[1].previous}), QStringList({"в", "в", "а"}));
    QCOMPARE(QStringList({q[2].next, q[2].noJump, q[2].previous}), QStringList({"C!", "C!", "б"}));
}

// The first part of a skill line decides its form. "s0042" is a key, so field, category and text
// follow; "13" is a field number, so only category and text follow. Further bars belong to the
// text.
void TestContentSource::sourceDetailsAreRead()
{
    // Windows line ends, comments, blank lines, indentation, and a skill text that holds
    // the separator and a colon: the text is everything after the last bar of the line's form.
    const ParsedQuestionnaire parsed = parseQuestionnaire(
        QStringLiteral("# comment\r\nRevision: 12\r\n\r\nQUID: 1а\r\nStatement:  Заголовок \r\n"
                       "Question: Вопрос: да?\r\n"
                       "  s0042 | 12 | 3 | Говорит: «да | нет»\r\n"
                       "13 | 4 | Без ключа | с чертой\r\n"));
    QVERIFY2(parsed.problems.isEmpty(), qPrintable(describe(parsed.problems).join('\n')));
    QCOMPARE(parsed.questionnaire.revision, 12);
    QCOMPARE(parsed.questionnaire.revisionLine, 2);
    const SourceQuestion& q = parsed.questionnaire.questions.at(0);
    QCOMPARE(q.quid, QStringLiteral("1а"));
    QCOMPARE(q.line, 4);
    QCOMPARE(q.statement, QStringLiteral("Заголовок"));
    QCOMPARE(q.question, QStringLiteral("Вопрос: да?"));
    QCOMPARE(q.skills.size(), 2);
    // The key stays text, so its leading zeros survive.
    QCOMPARE(q.skills[0].key, QStringLiteral("s0042"));
    QCOMPARE(q.skills[0].fieldNum, 12);
    QCOMPARE(q.skills[0].category, 3);
    QCOMPARE(q.skills[0].text, QStringLiteral("Говорит: «да | нет»"));
    QCOMPARE(q.skills[0].line, 7);
    // A line without a key is read; the key check names it.
    QCOMPARE(q.skills[1].key, QString());
    QCOMPARE(q.skills[1].fieldNum, 13);
    QCOMPARE(q.skills[1].text, QStringLiteral("Без ключа | с чертой"));
}

// Each source holds one syntax problem. Most of these questions also lack texts or skills, but
// that is for the validator to find, so the parser is expected to report the one problem alone.
void TestContentSource::syntaxErrorsNameTheirLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("line");
    QTest::newRow("unknown key") << "QUID: 1\nNxt: 2\n" << 2;
    QTest::newRow("key before the first question") << "Statement: s\nQUID: 1\n" << 1;
    QTest::newRow("skill before the first question") << "# c\n1 | 1 | t\nQUID: 1\n" << 2;
    QTest::newRow("skill line with one bar") << "QUID: 1\n1 | текст\n" << 2;
    QTest::newRow("field number not a number") << "QUID: 1\nx | 1 | текст\n" << 2;
    QTest::newRow("category not a number") << "QUID: 1\n1 | 1.5 | текст\n" << 2;
    QTest::newRow("key given twice") << "QUID: 1\nStatement: a\n\nStatement: b\n" << 4;
    QTest::newRow("stray text") << "QUID: 1\nпросто текст\n" << 2;
    QTest::newRow("line count with CRLF and comments") << "# c\r\n\r\nQUID: 1\r\nBad: x\r\n" << 4;
    // Two digits after the s are too few; the sources here use keys of three and four digits.
    QTest::newRow("key of two digits") << "QUID: 1\ns01 | 1 | 1 | текст\n" << 2;
    QTest::newRow("key in capitals") << "QUID: 1\nS001 | 1 | 1 | текст\n" << 2;
    // Once the first part is a key, three more parts are needed. This line has only two, so the
    // category is missing.
    QTest::newRow("key without category") << "QUID: 1\ns001 | 1 | текст\n" << 2;
    // Revision belongs ahead of the first question, and so does Merged in the last row.
    QTest::newRow("revision inside a question") << "QUID: 1\nRevision: 2\n" << 2;
    QTest::newRow("revision given twice") << "Revision: 2\nRevision: 3\nQUID: 1\n" << 2;
    // A revision has to be a number above zero.
    QTest::newRow("revision zero") << "Revision: 0\nQUID: 1\n" << 1;
    QTest::newRow("revision not a number") << "Revision: вторая\nQUID: 1\n" << 1;
    QTest::newRow("merge without its arrow") << "Revision: 2\nMerged: s002 s001\nQUID: 1\n" << 2;
    QTest::newRow("merge of a malformed key") << "Merged: 002 > s001\nQUID: 1\n" << 1;
    QTest::newRow("merge inside a question") << "QUID: 1\nMerged: s002 > s001\n" << 2;
}

void TestContentSource::syntaxErrorsNameTheirLine()
{
    QFETCH(QString, source);
    QFETCH(int, line);
    const ParsedQuestionnaire parsed = parseQuestionnaire(source);
    // Exactly one problem is expected: a misread line must not set off further reports about the
    // lines after it.
    QCOMPARE(parsed.problems.size(), 1);
    QCOMPARE(parsed.problems[0].kind, ContentProblem::Kind::Syntax);
    QCOMPARE(parsed.problems[0].line, line);
    QVERIFY(formatProblem(QStringLiteral("a.txt"), parsed.problems[0])
                .startsWith(QStringLiteral("a.txt:%1: ").arg(line)));
    // A source with a syntax problem gives no questions at all, not the part read before the
    // problem.
    QVERIFY(parsed.questionnaire.questions.isEmpty());
}

void TestContentSource::fileEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("readable");
    const QByteArray source = QStringLiteral("QUID: 1\nStatement: Заголовок\n").toUtf8();
    QTest::newRow("UTF-8") << source << true;
    // The mark has to be skipped, or its bytes would become part of the first key and "QUID" would
    // not be recognised.
    QTest::newRow("UTF-8 with byte order mark") << QByteArray("\xEF\xBB\xBF") + source << true;
    // These bytes are not valid UTF-8: 0xC7 starts a two-byte character, but 0xE0 cannot continue
    // it. The file has to be refused, not read with replacement characters.
    QTest::newRow("Windows-1251") << QByteArray("QUID: 1\nStatement: \xC7\xE0\xE3\n") << false;
}

void TestContentSource::fileEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, readable);
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("q.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    const ParsedQuestionnaire parsed = readQuestionnaireFile(file.fileName());
    QCOMPARE(parsed.problems.isEmpty(), readable);
    if (readable)
        QCOMPARE(parsed.questionnaire.questions.value(0).statement, QStringLiteral("Заголовок"));

    // A missing file has to be reported as a problem, so that it is not mistaken for an empty
    // questionnaire.
    QVERIFY(!readQuestionnaireFile(dir.filePath(QStringLiteral("missing.txt"))).problems.isEmpty());
}

// The rows below assume that the unchanged fixture has no problems. If this test fails, their
// results say little about the change each row makes.
void TestContentSource::generatedFixtureIsValid()
{
    const ContentProblems problems = check(validSource());
    QVERIFY2(problems.isEmpty(), qPrintable(describe(problems).join('\n')));
}

void TestContentSource::brokenContentIsReported_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("kinds");
    const QString valid = validSource();

    // The generated keys run from 1 to 80, so 99 leads nowhere.
    QTest::newRow("NoJump names no question")
        << insertAfterQuid(valid, "5", "NoJump: 99\n") << QStringList{"DanglingLink"};
    // End marks are matched by case: "c!" is taken for the key of a question that does not exist.
    QTest::newRow("end mark in lower case")
        << insertAfterQuid(valid, "80", "Next: c!\n") << QStringList{"DanglingLink"};
    // Each mark is valid in its own direction only: "C!" may end Next but may not stand in
    // Previous.
    QTest::newRow("next end mark used as previous")
        << insertAfterQuid(valid, "1", "Previous: C!\n") << QStringList{"DanglingLink"};
    // NoJump is not given, so it takes the new Next and points backwards as well, which explains
    // the second kind.
    QTest::newRow("Next loops back") << insertAfterQuid(valid, "10", "Next: 5\n")
                                     << QStringList{"NextWalk", "NoJumpBackward"};
    // Question 11 is left out of the walk. Question 12 still has 11 as its default Previous
    // although the walk now arrives from 10, hence the second kind.
    QTest::newRow("Next jumps over a question")
        << insertAfterQuid(valid, "10", "Next: 12\nNoJump: 12\n") << QStringList{"NextWalk", "PreviousWalk"};
    QTest::newRow("Previous leads elsewhere")
        << insertAfterQuid(valid, "7", "Previous: 5\n") << QStringList{"PreviousWalk"};
    QTest::newRow("first question has a previous one")
        << insertAfterQuid(valid, "1", "Previous: 2\n") << QStringList{"PreviousWalk"};
    // NoJump is set explicitly; left out, it would take the value 1 from Next and add
    // NoJumpBackward.
    QTest::newRow("last question does not end")
        << insertAfterQuid(valid, "80", "Next: 1\nNoJump: C!\n") << QStringList{"NextWalk"};
    QTest::newRow("NoJump goes back")
        << insertAfterQuid(valid, "10", "NoJump: 3\n") << QStringList{"NoJumpBackward"};
    // The target has to come later in the order, so a question's own key is refused just like an
    // earlier one.
    QTest::newRow("NoJump stays") << insertAfterQuid(valid, "10", "NoJump: 10\n")
                                  << QStringList{"NoJumpBackward"};
    QTest::newRow("duplicate QUID") << replaced(valid, quidLine("6"), quidLine("5"))
                                    << QStringList{"DuplicateQuid"};
    // Question 79 gets "C!" as its default Next, which reads as the end mark, so the walk stops
    // before the last question.
    QTest::newRow("QUID equal to an end mark")
        << replaced(valid, quidLine("80"), quidLine("C!")) << QStringList{"NextWalk", "ReservedQuid"};
    // This row and the next three try the values just outside the ranges: fields run from 1 to 80,
    // categories from 1 to 9.
    QTest::newRow("FieldNum 0") << insertAfterQuid(valid, "5", "0 | 1 | Лишний\n")
                                << QStringList{"FieldNumRange"};
    QTest::newRow("FieldNum 81") << insertAfterQuid(valid, "5", "81 | 1 | Лишний\n")
                                 << QStringList{"FieldNumRange"};
    QTest::newRow("Skill 0") << insertAfterQuid(valid, "5", "5 | 0 | Лишний\n")
                             << QStringList{"CategoryRange"};
    QTest::newRow("Skill 10") << insertAfterQuid(valid, "5", "5 | 10 | Лишний\n")
                              << QStringList{"CategoryRange"};
    QTest::newRow("language at level 1")
        << insertAfterQuid(valid, "1", "1 | 9 | Говорит\n") << QStringList{"CategoryLevel"};
    QTest::newRow("simple gesture at level 4")
        << insertAfterQuid(valid, "9", "9 | 5 | Тянет\n") << QStringList{"CategoryLevel"};
    // Field 5 comes first, then field 6, then the three original skills of field 5. The skills of
    // a field have to stand together within a question.
    QTest::newRow("field split by another field")
        << insertAfterQuid(valid, "5", "5 | 2 | a\n6 | 2 | b\n") << QStringList{"GroupOrder"};
    // The categories now read 3, 2, 3, 4, so category 3 occurs in two separate places.
    QTest::newRow("category split within a field")
        << insertAfterQuid(valid, "5", "5 | 3 | a\n") << QStringList{"GroupOrder"};
    // The neighbours of the removed question link to each other by default, so the missing
    // coverage is the only problem.
    QTest::newRow("field without a skill") << removeQuestion(valid, 40) << QStringList{"FieldUncovered"};
    // The fixture gives each field three skills, which is enough; two are not.
    QTest::newRow("field with two skills")
        << replaced(valid, "40 | 9 | Навык 40-3\n", "") << QStringList{"FieldTooFewSkills"};
    // Only fields on level 3 use category 5 in the fixture. Level 3 also accepts 4, so no other
    // rule is broken.
    QTest::newRow("category used nowhere")
        << replaced(valid, "| 5 |", "| 4 |") << QStringList{"CategoryUnused"};
    // Question 10 holds its own 3 skills plus 24 and 24, which makes 51. The additions are split
    // between fields 10 and 15 so that each field has 27 and stays under the limit per field.
    QTest::newRow("51 skills in one question")
        << appendToQuestion(valid, 10, skillLines(10, 7, 24) + skillLines(15, 7, 24))
        << QStringList{"TooManySkills"};
    // Field 10 reaches 3 + 24 + 24 = 51, while questions 15 and 20 hold 27 skills each, so only
    // the limit per field is exceeded.
    QTest::newRow("51 skills of one field over two questions")
        << appendToQuestion(appendToQuestion(valid, 15, skillLines(10, 7, 24)), 20, skillLines(10, 7, 24))
        << QStringList{"FieldTooManySkills"};
    // The inserted lines complete question 5 without skills and then open question 5а, which takes
    // over the original statement, question and skills of field 5.
    QTest::newRow("question without skills")
        << insertAfterQuid(valid, "5", "Statement: s\nQuestion: q\nQUID: 5а\n") << QStringList{"NoSkills"};
    QTest::newRow("empty statement") << replaced(valid, "Statement: Поле 5\n", "Statement:\n")
                                     << QStringList{"EmptyText"};
    QTest::newRow("missing question")
        << replaced(valid, "Question: Вопрос о поле 5?\n", "") << QStringList{"EmptyText"};
    // The line keeps both bars and still parses; the missing text is found by the validator.
    QTest::newRow("empty skill text")
        << replaced(valid, "5 | 3 | Навык 5-2", "5 | 3 |") << QStringList{"EmptyText"};
    // Only this kind is expected: with no question at all, the uncovered fields are not listed as
    // well.
    QTest::newRow("no question at all") << "# nothing yet\n" << QStringList{"NoQuestions"};
}

void TestContentSource::brokenContentIsReported()
{
    QFETCH(QString, source);
    QFETCH(QStringList, kinds);
    const ContentProblems problems = check(source);
    QVERIFY2(kindsOf(problems) == kinds, qPrintable(describe(problems).join('\n')));
    for (const ContentProblem& p : problems)
        QVERIFY(!p.message.isEmpty());
}

// The single skill leaves field 1 below the minimum, fields 2 to 80 without skills and categories
// 2 to 9 unused. The draft scope waives those three findings, while a category that does not fit
// its level is still refused.
void TestContentSource::draftNeedsNoCoverage()
{
    const QString draft = QStringLiteral("QUID: 1\nStatement: s\nQuestion: q\n1 | 1 | t\n");
    QVERIFY(check(draft, ValidationScope::Draft).isEmpty());
    QCOMPARE(kindsOf(check(draft)), QStringList({"CategoryUnused", "FieldTooFewSkills", "FieldUncovered"}));
    // A draft still has to hold together.
    QCOMPARE(kindsOf(check(draft + "1 | 9 | u\n", ValidationScope::Draft)), QStringList({"CategoryLevel"}));
}

void TestContentSource::fieldWithTooFewSkillsIsNamedAtItsFirstSkill()
{
    // Field 40's skills stand in two questions; one of them is left.
    const QString source = replaced(
        appendToQuestion(replaced(validSource(), "40 | 9 | Навык 40-2\n", ""), 41, "40 | 9 | Навык 40-2\n"),
        "40 | 9 | Навык 40-3\n", "");
    const ContentProblems problems = check(source);
    QCOMPARE(kindsOf(problems), QStringList({"FieldTooFewSkills"}));
    // The field is reported once, not once for each of its remaining skills.
    QCOMPARE(problems.size(), 1);
    QCOMPARE(problems[0].line, lastLineOf(source, "40 | 9 | Навык 40-1"));
    QVERIFY(problems[0].message.contains(QStringLiteral("навыков 2")));
}

void TestContentSource::wordingFaultsAreRefusedAtTheirLine_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("kind"); // empty: the wording is accepted
    QTest::addColumn<int>("line");
    const QString valid = validSource();
    const auto row = [](const char* name, const QString& source, const QString& kind, const QString& atLine) {
        QTest::newRow(name) << source << kind << (atLine.isEmpty() ? 0 : lastLineOf(source, atLine));
    };

    // The same skill twice in one field.
    row("same text in one field, other case and punctuation",
        withLines(valid, {{"5 | 4 | Навык 5-3", "5 | 4 | навык 5 — 1!"}}), "DuplicateSkillText",
        "5 | 4 | навык 5 — 1!");
    // The letters «ё» and «е» count as equal, and so do capitals and small letters.
    row("same text with «ё» and «е»",
        withLines(valid, {{"9 | 6 | Навык 9-2", "9 | 6 | Просит ещё раз"},
                          {"9 | 6 | Навык 9-3", "9 | 6 | просит еще раз"}}),
        "DuplicateSkillText", "9 | 6 | просит еще раз");
    row("same text in two questions of one field", appendToQuestion(valid, 6, "5 | 2 | Навык 5-1\n"),
        "DuplicateSkillText", "5 | 2 | Навык 5-1");
    // Fields 5 and 6 share level 2, and the later of the two lines is the one reported.
    row("same text in two fields of one level",
        withLines(valid, {{"6 | 2 | Навык 6-1", "6 | 2 | Навык 5-1"}}), "SameTextTwoFields",
        "6 | 2 | Навык 5-1");
    // Fields 12 and 80 are both on level 7. The comparison spans the whole level, however far
    // apart the questions stand.
    row("same text in two fields of one level, other case, in a later question",
        withLines(valid, {{"80 | 9 | Навык 80-2", "80 | 9 | НАВЫК 12-1!"}}), "SameTextTwoFields",
        "80 | 9 | НАВЫК 12-1!");
    // Field 7 is on level 2 and field 8 on level 3; the same text may be used once on each level.
    row("same text on two levels", withLines(valid, {{"8 | 3 | Навык 8-1", "8 | 3 | Навык 7-2"}}), "", "");
    row("texts that differ in one word", withLines(valid, {{"5 | 4 | Навык 5-3", "5 | 4 | Навык 5-1 снова"}}),
        "", "");

    // Words that make the text sound as if it were about an infant.
    row("diminutive in a skill", withLines(valid, {{"3 | 1 | Навык 3-1", "3 | 1 | Бьёт ножками по столу"}}),
        "ChildishWording", "3 | 1 | Бьёт ножками по столу");
    row("infant-only word in a skill, capitalised",
        withLines(valid, {{"2 | 2 | Навык 2-2", "2 | 2 | Гулит, когда сыт"}}), "ChildishWording",
        "2 | 2 | Гулит, когда сыт");
    // A problem in a question's or statement's wording is placed at the QUID line. Only a skill
    // has a line number of its own.
    row("infant-only word in a question",
        withLines(valid, {{"Question: Вопрос о поле 2?", "Question: Спокоен ли он в кроватке?"}}),
        "ChildishWording", "QUID: 2");
    row("diminutive in a statement",
        withLines(valid, {{"Statement: Поле 80", "Statement: Рассказы о книжках"}}), "ChildishWording",
        "QUID: 80");
    // These words look like diminutives and still have to pass, so the check cannot refuse words
    // by their ending alone.
    row("ordinary names of toys and a child's own word",
        withLines(valid, {{"37 | 9 | Навык 37-1", "37 | 9 | Просит: «дай машинку, мишку и кубик»"},
                          {"49 | 8 | Навык 49-1", "49 | 8 | Называет близкого «мамочка»"}}),
        "", "");

    // Phrases retired because they mislead, wherever they stand and however they are spelt.
    row("«для чего угодно» in a question",
        withLines(valid, {{"Question: Вопрос о поле 9?", "Question: Кивает ли он, для чего угодно?"}}),
        "RetiredPhrase", "QUID: 9");
    // A hyphen counts as a space, and capitals make no difference.
    row("«для чего угодно» with a hyphen and capitals in a skill",
        withLines(valid, {{"9 | 6 | Навык 9-1", "9 | 6 | Кивает Для чего-угодно"}}), "RetiredPhrase",
        "9 | 6 | Кивает Для чего-угодно");
    row("«жестом жестового языка» in a statement",
        withLines(valid, {{"Statement: Поле 11", "Statement: Слово жестом жестового языка"}}),
        "RetiredPhrase", "QUID: 11");
    // In the second text «ему» stands between the words of the retired phrase, so it does not
    // match: the words have to be adjacent.
    row("what replaces them, and the words apart",
        withLines(valid,
                  {{"Question: Вопрос о поле 9?", "Question: Кивает ли он — неважно зачем?"},
                   {"11 | 8 | Навык 11-1", "11 | 8 | Знаком жестового языка просит, для чего ему угодно"}}),
        "", "");

    row("«изображающий жест» in a skill",
        withLines(valid, {{"15 | 7 | Навык 15-1", "15 | 7 | Показывает изображающий жест, прося ещё"}}),
        "RetiredPhrase", "15 | 7 | Показывает изображающий жест, прося ещё");

    // What the filing rules let a machine see: no word on level 5, an invitation only in
    // «Требует внимания», a hug only in affection.
    row("a word on level 5", withLines(valid, {{"25 | 7 | Навык 25-1", "25 | 7 | Просит ещё словом «сок»"}}),
        "FunctionMisfiled", "25 | 7 | Просит ещё словом «сок»");
    row("a learned sign on level 5",
        withLines(valid, {{"10 | 7 | Навык 10-1", "10 | 7 | Отказывается знаком жестового языка"}}),
        "FunctionMisfiled", "10 | 7 | Отказывается знаком жестового языка");
    // Field 21 is on level 6, where words are allowed; what is refused is an invitation outside
    // the field meant for attention.
    row("an invitation as a new action",
        withLines(valid, {{"21 | 8 | Навык 21-1", "21 | 8 | Зовёт вас поиграть словом «мяч»"}}),
        "FunctionMisfiled", "21 | 8 | Зовёт вас поиграть словом «мяч»");
    row("an invitation as an offer",
        withLines(valid, {{"58 | 9 | Навык 58-1", "58 | 9 | Предлагает: «давай построим со мной»"}}),
        "FunctionMisfiled", "58 | 9 | Предлагает: «давай построим со мной»");
    row("a hug asked for as attention",
        withLines(valid, {{"44 | 8 | Навык 44-1", "44 | 8 | Просит словом, чтобы его обняли"}}),
        "FunctionMisfiled", "44 | 8 | Просит словом, чтобы его обняли");
    // The texts match ones refused above or come close to them, which shows that the field or the
    // level decides and not the words alone. Field 26 is on level 6, so asking with a word is
    // accepted there.
    row("the same words where they belong",
        withLines(valid, {{"44 | 8 | Навык 44-1", "44 | 8 | Зовёт вас поиграть вместе словом «играть»"},
                          {"49 | 8 | Навык 49-1", "49 | 8 | Просит словом, чтобы его обняли"},
                          {"26 | 8 | Навык 26-1", "26 | 8 | Просит ещё словом «сок»"}}),
        "", "");

    // The forms of a word on one level: folded into one skill or split, not both.
    row("split in one field, folded in another",
        withLines(valid, {{"11 | 8 | Навык 11-1", "11 | 8 | Говорит «нет» устно"},
                          {"11 | 8 | Навык 11-2", "11 | 8 | Показывает «нет» на жестовом языке"},
                          {"16 | 8 | Навык 16-1", "16 | 8 | Говорит «ещё» устно или на жестовом языке"}}),
        "WordFormsMixed", "16 | 8 | Говорит «ещё» устно или на жестовом языке");
    // The first skill is oral only and the second uses the communicator only, so the forms are
    // split. The third joins two forms in one skill, and that joined line is the one reported.
    row("split and folded in one field",
        withLines(valid, {{"21 | 8 | Навык 21-1", "21 | 8 | Называет занятие устно"},
                          {"21 | 8 | Навык 21-2", "21 | 8 | Выбирает занятие на коммуникаторе"},
                          {"21 | 8 | Навык 21-3", "21 | 8 | Просит занятие письменно или на коммуникаторе"}}),
        "WordFormsMixed", "21 | 8 | Просит занятие письменно или на коммуникаторе");
    // One skill with a single form does not make a split; it takes skills for two different forms
    // before a joined one conflicts.
    row("folded only",
        withLines(valid, {{"16 | 8 | Навык 16-1", "16 | 8 | Говорит «ещё» устно или на жестовом языке"},
                          {"11 | 8 | Навык 11-1", "11 | 8 | Говорит «нет» устно"}}),
        "", "");
    // Field 11 is on level 6 and field 12 on level 7, and each level is judged by itself.
    row("split on one level, folded on another",
        withLines(valid, {{"11 | 8 | Навык 11-1", "11 | 8 | Говорит «нет» устно"},
                          {"11 | 8 | Навык 11-2", "11 | 8 | Показывает «нет» жестовым языком"},
                          {"12 | 9 | Навык 12-1", "12 | 9 | Отказывается фразой устно или письменно"}}),
        "", "");
    // If «жестов» counted as signing, the first two skills would be a split and the joined third
    // skill would be refused.
    row("plural of «жест» is no form of a word",
        withLines(valid, {{"11 | 8 | Навык 11-1", "11 | 8 | Говорит «нет» устно"},
                          {"11 | 8 | Навык 11-2", "11 | 8 | Знает много жестов и звуков"},
                          {"16 | 8 | Навык 16-1", "16 | 8 | Говорит «ещё» устно или письменно"}}),
        "", "");
}

// The build refuses a questionnaire with any of these faults, draft or not, and names the line.
void TestContentSource::wordingFaultsAreRefusedAtTheirLine()
{
    QFETCH(QString, source);
    QFETCH(QString, kind);
    QFETCH(int, line);
    // A row whose replacement changed nothing would otherwise pass as accepted wording.
    QVERIFY2(source != validSource(), "the fixture changes the valid questionnaire");
    // A row that expects a problem also has to name its line, since 0 is reserved for accepted
    // wordings.
    QVERIFY(kind.isEmpty() || line > 0);
    for (const ValidationScope scope : {ValidationScope::Complete, ValidationScope::Draft}) {
        const ContentProblems problems = check(source, scope);
        // The kinds have to match exactly, so a change that sets off a second rule by accident
        // fails here.
        QVERIFY2(kindsOf(problems) == (kind.isEmpty() ? QStringList() : QStringList{kind}),
                 qPrintable(describe(problems).join('\n')));
        for (const ContentProblem& p : problems) {
            QCOMPARE(p.line, line);
            QVERIFY(!p.message.isEmpty());
        }
    }
}

// The field numbers around the start of the table are covered one by one, and numbers outside 1 to
// 80 give level 0.
void TestContentSource::categoriesFitLevels()
{
    QCOMPARE(fieldLevel(1), 1);
    QCOMPARE(fieldLevel(7), 2);
    QCOMPARE(fieldLevel(8), 3);
    QCOMPARE(fieldLevel(9), 4);
    QCOMPARE(fieldLevel(38), 5);
    QCOMPARE(fieldLevel(80), 7);
    QCOMPARE(fieldLevel(0), 0);
    QCOMPARE(fieldLevel(81), 0);

    // Tries 0 and 10 as well, so a category outside 1 to 9 that was accepted would appear in the
    // list.
    const auto fitting = [](int level) {
        QList<int> categories;
        for (int c = 0; c <= 10; ++c)
            if (categoryFitsLevel(c, level))
                categories << c;
        return categories;
    };
    // Levels 1 and 2 share four categories and level 3 adds a fifth. From level 4 on there is one
    // category per level, and the generated fixture relies on that.
    QCOMPARE(fitting(1), QList<int>({1, 2, 3, 4}));
    QCOMPARE(fitting(2), QList<int>({1, 2, 3, 4}));
    QCOMPARE(fitting(3), QList<int>({1, 2, 3, 4, 5}));
    QCOMPARE(fitting(4), QList<int>({6}));
    QCOMPARE(fitting(5), QList<int>({7}));
    QCOMPARE(fitting(6), QList<int>({8}));
    QCOMPARE(fitting(7), QList<int>({9}));
}

void TestContentSource::textsTooLargeAreReported_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QStringList>("kinds");
    const QString fits = QStringLiteral("Текст обычной длины");
    // The phrase has 21 characters, so eight of them make 168, too long for one line but with many
    // places to break.
    const QString longLine = QStringLiteral("Очень длинный текст, ").repeated(8);

    QTest::newRow("every text fits") << widthSource("12б", fits, fits, fits) << QStringList{};
    QTest::newRow("key of six characters")
        << widthSource("12345а", fits, fits, fits) << QStringList{"QuidTooWide"};
    QTest::newRow("statement longer than one line")
        << widthSource("1", longLine, fits, fits) << QStringList{"StatementTooWide"};
    // The question label wraps its text: 336 characters fit, while the 840 in the next row need
    // more height than it has.
    QTest::newRow("question of several lines fits")
        << widthSource("1", fits, longLine.repeated(2), fits) << QStringList{};
    QTest::newRow("question longer than the label")
        << widthSource("1", fits, longLine.repeated(5), fits) << QStringList{"QuestionTooTall"};
    // A word of 120 letters offers no place to break. It is reported under the same kind as a
    // question that is too tall, not under one for width.
    QTest::newRow("question with an unbreakable word")
        << widthSource("1", fits, QString(120, QChar(u'ж')), fits) << QStringList{"QuestionTooTall"};
    QTest::newRow("skill text longer than its label")
        << widthSource("1", fits, fits, longLine) << QStringList{"SkillTextTooWide"};
}

void TestContentSource::textsTooLargeAreReported()
{
    QFETCH(QString, source);
    QFETCH(QStringList, kinds);
    const ParsedQuestionnaire parsed = parseQuestionnaire(source);
    // The validator is not run, because these sources cover a single field and would fail for
    // reasons that have nothing to do with size.
    QVERIFY(parsed.problems.isEmpty());
    const ContentProblems problems = checkTextFits(parsed.questionnaire);
    QVERIFY2(kindsOf(problems) == kinds, qPrintable(describe(problems).join('\n')));
}

// The skill label is measured in the window font: a text exactly as wide as the label fits,
// one more letter does not.
void TestContentSource::skillTextLimitIsInclusive()
{
    const QFontMetrics metrics(windowFont());
    QString text;
    // Tests the text with one more letter before adding it, so the loop ends with the longest row
    // of this letter that still fits. The whole string is measured each time, since its width need
    // not be an exact multiple of one letter's.
    while (metrics.horizontalAdvance(text + QStringLiteral("Ш")) <= SkillLabelWidth)
        text += QStringLiteral("Ш");
    const QString longer = text + QStringLiteral("Ш");
    const auto problemsFor = [](const QString& skill) {
        return checkTextFits(parseQuestionnaire(widthSource("1", "s", "q", skill)).questionnaire);
    };
    // Both sides of the limit are checked with the same short statement and question, so only the
    // skill text can cause a problem.
    QVERIFY(problemsFor(text).isEmpty());
    QCOMPARE(kindsOf(problemsFor(longer)), QStringList({"SkillTextTooWide"}));
}

// Measuring fonts needs a running GUI application, which this macro creates when the test is built
// with Qt's GUI or widgets module.
QTEST_MAIN(TestContentSource)
#include "tst_contentsource.moc"
