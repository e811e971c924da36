/*
 * Turns the questionnaire's text source into a Questionnaire and a list of syntax problems. Each
 * line is sorted into a key line or a skill line; a QUID key opens a question, and the lines after
 * it go to the question opened last. A problem is recorded and reading goes on, so one run can
 * report many. Links are filled in and the questions copied to the result only when no problem was
 * found; otherwise the result has no questions, though its revision and merges may be set. Reading
 * from a file only puts the decoding in front of the same parse.
 */
#include "questionnaireparser.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

// Names are matched with case, so "quid: q1" is refused as unknown. A name added here also needs
// its own branch in readKey(), because the last else there stores whatever is left as Previous.
const QStringList knownKeys = {QStringLiteral("QUID"),     QStringLiteral("Statement"),
                               QStringLiteral("Question"), QStringLiteral("Next"),
                               QStringLiteral("NoJump"),   QStringLiteral("Previous"),
                               QStringLiteral("Revision"), QStringLiteral("Merged")};

// A question as read, before its missing links get their defaults.
struct PendingQuestion
{
    SourceQuestion question;
    // Keys seen in this block, those with empty values included. An empty "Next:" thus counts as
    // given: it gets no default and stays an empty link.
    QStringList givenKeys;
};

// Holds the state of one parse: run() adds to m_pending and m_result and never clears them, so
// each text needs a fresh Parser.
class Parser
{
public:
    ParsedQuestionnaire run(const QString& text)
    {
        const QStringList lines = text.split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i)
            readLine(lines[i], i + 1);
        if (m_result.problems.isEmpty())
            resolveLinks();
        return m_result;
    }

private:
    void readLine(QString line, int lineNumber)
    {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#')))
            return;

        // Only letters may stand before the colon, so "s001 | 12 | 3 | Says: yes" is not taken for
        // a key line: the digits after "s" break the match, and the bar test below picks it up.
        static const QRegularExpression keyLine(QStringLiteral("^([A-Za-z]+)\\s*:(.*)$"));
        const QRegularExpressionMatch key = keyLine.match(trimmed);
        if (key.hasMatch())
            readKey(key.captured(1), key.captured(2).trimmed(), lineNumber);
        else if (trimmed.contains(QLatin1Char('|')))
            readSkill(trimmed, lineNumber);
        else
            fail(lineNumber, QStringLiteral("строка не похожа ни на ключ («QUID: …»), ни на строку "
                                            "навыка («Поле | Категория | Текст»)"));
    }

    void readKey(const QString& key, const QString& value, int lineNumber)
    {
        if (!knownKeys.contains(key)) {
            fail(lineNumber, QStringLiteral("неизвестный ключ «%1»; допустимы: %2")
                                 .arg(key, knownKeys.join(QStringLiteral(", "))));
            return;
        }
        if (key == QLatin1String("Revision")) {
            readRevision(value, lineNumber);
            return;
        }
        if (key == QLatin1String("Merged")) {
            readMerge(value, lineNumber);
            return;
        }
        // Handled before the test for an open question, since this is the key that opens one. A
        // repeated QUID value is accepted here and starts another block.
        if (key == QLatin1String("QUID")) {
            PendingQuestion pending;
            pending.question.quid = value;
            pending.question.line = lineNumber;
            pending.givenKeys << key;
            m_pending.append(pending);
            return;
        }
        if (m_pending.isEmpty()) {
            fail(lineNumber, QStringLiteral("ключ «%1» стоит до первого вопроса: вопрос "
                                            "начинается со строки «QUID: …»")
                                 .arg(key));
            return;
        }
        PendingQuestion& pending = m_pending.last();
        if (pending.givenKeys.contains(key)) {
            fail(lineNumber,
                 QStringLiteral("ключ «%1» уже задан в вопросе «%2»").arg(key, pending.question.quid));
            return;
        }
        pending.givenKeys << key;
        SourceQuestion& q = pending.question;
        if (key == QLatin1String("Statement"))
            q.statement = value;
        else if (key == QLatin1String("Question"))
            q.question = value;
        else if (key == QLatin1String("Next"))
            q.next = value;
        else if (key == QLatin1String("NoJump"))
            q.noJump = value;
        else
            q.previous = value;
    }

    // "Revision: N" names the questionnaire revision the source is; it stands once, before the
    // first question.
    void readRevision(const QString& value, int lineNumber)
    {
        if (!m_pending.isEmpty()) {
            fail(lineNumber, QStringLiteral("строка «Revision: …» стоит только перед первым вопросом"));
            return;
        }
        // Source lines count from 1, so a revisionLine above 0 means a revision was accepted. A
        // refused value leaves it at 0, and a later Revision line is still read.
        if (m_result.questionnaire.revisionLine > 0) {
            fail(lineNumber, QStringLiteral("номер редакции уже задан в строке %1")
                                 .arg(m_result.questionnaire.revisionLine));
            return;
        }
        bool ok = false;
        const int revision = value.toInt(&ok);
        if (!ok || revision < 1) {
            fail(lineNumber, QStringLiteral("номер редакции «%1» — не целое число больше нуля").arg(value));
            return;
        }
        m_result.questionnaire.revision = revision;
        m_result.questionnaire.revisionLine = lineNumber;
    }

    // "Merged: s350 > s137": the retired key on the left, the key that takes its rating on the
    // right. Merges stand before the first question, like the revision.
    void readMerge(const QString& value, int lineNumber)
    {
        if (!m_pending.isEmpty()) {
            fail(lineNumber, QStringLiteral("строка «Merged: …» стоит только перед первым вопросом"));
            return;
        }
        // Exactly one ">" gives two parts; "s350 > s137 > s001" gives three and is refused. Only
        // the form of the keys is tested, not whether a skill carries them.
        const QStringList parts = value.split(QLatin1Char('>'));
        if (parts.size() != 2 || !isSkillKey(parts[0].trimmed()) || !isSkillKey(parts[1].trimmed())) {
            fail(lineNumber, QStringLiteral("строка объединения должна иметь вид «Merged: s350 > s137»: "
                                            "слева выведенный ключ, справа ключ, который принимает его "
                                            "оценку"));
            return;
        }
        m_result.questionnaire.merges.append({parts[0].trimmed(), parts[1].trimmed(), lineNumber});
    }

    // "Key | FieldNum | Category | Text"; a line that starts with a number is read as the keyless
    // "FieldNum | Category | Text", and the key check then names it.
    void readSkill(const QString& line, int lineNumber)
    {
        if (m_pending.isEmpty()) {
            fail(lineNumber, QStringLiteral("строка навыка стоит до первого вопроса"));
            return;
        }
        SourceSkill skill;
        skill.line = lineNumber;
        int start = 0;
        // readLine() sends only lines with a bar here, so indexOf() finds one. In "s001 | 12 | 3 |
        // Text" the first cell begins with a letter, so it is the key and start moves to 6; in "12
        // | 3 | Text" start stays 0. From there both forms are cut alike.
        const QString first = line.left(line.indexOf(QLatin1Char('|'))).trimmed();
        if (!first.isEmpty() && first.at(0).isLetter()) {
            if (!isSkillKey(first)) {
                fail(lineNumber, QStringLiteral("ключ навыка «%1» должен иметь вид «s» и три цифры или "
                                                "больше, например s001")
                                     .arg(first));
                return;
            }
            skill.key = first;
            start = line.indexOf(QLatin1Char('|')) + 1;
        }
        const int firstBar = line.indexOf(QLatin1Char('|'), start);
        const int secondBar = firstBar < 0 ? -1 : line.indexOf(QLatin1Char('|'), firstBar + 1);
        if (secondBar < 0) {
            fail(lineNumber, QStringLiteral("строка навыка должна иметь вид "
                                            "«Ключ | Поле | Категория | Текст»"));
            return;
        }
        // Everything after the second bar is text, so the wording may itself contain bars.
        skill.text = line.mid(secondBar + 1).trimmed();
        // The || stops at the first bad number, so a line with two of them gives one problem, and
        // the skill is dropped.
        if (!readNumber(line.mid(start, firstBar - start), QStringLiteral("номер поля"), lineNumber,
                        &skill.fieldNum) ||
            !readNumber(line.mid(firstBar + 1, secondBar - firstBar - 1), QStringLiteral("категория навыка"),
                        lineNumber, &skill.category))
            return;
        m_pending.last().question.skills.append(skill);
    }

    // *number is written even on failure, when toInt() gives 0, so callers must test the result.
    // Ranges are not tested: -5 or 500 passes.
    bool readNumber(const QString& part, const QString& what, int lineNumber, int* number)
    {
        bool ok = false;
        *number = part.trimmed().toInt(&ok);
        if (!ok)
            fail(lineNumber, QStringLiteral("%1 «%2» — не целое число").arg(what, part.trimmed()));
        return ok;
    }

    // Works by position: for q1, q2, q3 with no links given, q2 gets Next q3, Previous q1 and
    // NoJump q3, while q3 gets "C!" for both Next and NoJump.
    void resolveLinks()
    {
        const int count = m_pending.size();
        for (int i = 0; i < count; ++i) {
            PendingQuestion& pending = m_pending[i];
            SourceQuestion& q = pending.question;
            if (!pending.givenKeys.contains(QLatin1String("Next")))
                q.next = i + 1 < count ? m_pending[i + 1].question.quid : NextEndMark;
            if (!pending.givenKeys.contains(QLatin1String("Previous")))
                q.previous = i > 0 ? m_pending[i - 1].question.quid : PreviousEndMark;
            // Must follow the Next default, as it copies the resolved value.
            if (!pending.givenKeys.contains(QLatin1String("NoJump")))
                q.noJump = q.next;
            m_result.questionnaire.questions.append(q);
        }
    }

    void fail(int lineNumber, const QString& message)
    {
        m_result.problems.append(ContentProblem{ContentProblem::Kind::Syntax, lineNumber, message});
    }

    // In source order; the last entry is the open question, which receives key and skill lines.
    QList<PendingQuestion> m_pending;
    ParsedQuestionnaire m_result;
};

} // namespace

bool isSkillKey(const QString& text)
{
    // "S001" and "s01" do not match, and neither does a key with spaces around it, so the parser
    // trims before asking.
    static const QRegularExpression keyPattern(QStringLiteral("^s[0-9]{3,}$"));
    return keyPattern.match(text).hasMatch();
}

ParsedQuestionnaire parseQuestionnaire(const QString& text)
{
    return Parser().run(text);
}

ParsedQuestionnaire readQuestionnaireFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ParsedQuestionnaire failed;
        failed.problems.append(
            ContentProblem{ContentProblem::Kind::Syntax, 0,
                           QStringLiteral("не удалось прочитать файл: %1").arg(file.errorString())});
        return failed;
    }
    // Stateless makes a character cut off at the end of the data an error instead of a remainder
    // kept for the next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The call returns a proxy that decodes when converted to QString, so hasError() has a meaning
    // only after this line; with auto the bytes would still be undecoded at the test.
    const QString text = decoder(file.readAll());
    if (decoder.hasError()) {
        ParsedQuestionnaire failed;
        failed.problems.append(
            ContentProblem{ContentProblem::Kind::Syntax, 0, QStringLiteral("файл не в кодировке UTF-8")});
        return failed;
    }
    return parseQuestionnaire(text);
}
