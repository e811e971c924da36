#include "questionnaireparser.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {

const QStringList knownKeys = {QStringLiteral("QUID"),     QStringLiteral("Statement"),
                               QStringLiteral("Question"), QStringLiteral("Next"),
                               QStringLiteral("NoJump"),   QStringLiteral("Previous")};

// A question as read, before its missing links get their defaults.
struct PendingQuestion
{
    SourceQuestion question;
    QStringList givenKeys;
};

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

    void readSkill(const QString& line, int lineNumber)
    {
        if (m_pending.isEmpty()) {
            fail(lineNumber, QStringLiteral("строка навыка стоит до первого вопроса"));
            return;
        }
        const int firstBar = line.indexOf(QLatin1Char('|'));
        const int secondBar = line.indexOf(QLatin1Char('|'), firstBar + 1);
        if (secondBar < 0) {
            fail(lineNumber, QStringLiteral("строка навыка должна иметь вид "
                                            "«Поле | Категория | Текст»"));
            return;
        }
        SourceSkill skill;
        skill.line = lineNumber;
        skill.text = line.mid(secondBar + 1).trimmed();
        if (!readNumber(line.left(firstBar), QStringLiteral("номер поля"), lineNumber, &skill.fieldNum) ||
            !readNumber(line.mid(firstBar + 1, secondBar - firstBar - 1), QStringLiteral("категория навыка"),
                        lineNumber, &skill.category))
            return;
        m_pending.last().question.skills.append(skill);
    }

    bool readNumber(const QString& part, const QString& what, int lineNumber, int* number)
    {
        bool ok = false;
        *number = part.trimmed().toInt(&ok);
        if (!ok)
            fail(lineNumber, QStringLiteral("%1 «%2» — не целое число").arg(what, part.trimmed()));
        return ok;
    }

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
            if (!pending.givenKeys.contains(QLatin1String("NoJump")))
                q.noJump = q.next;
            m_result.questionnaire.questions.append(q);
        }
    }

    void fail(int lineNumber, const QString& message)
    {
        m_result.problems.append(ContentProblem{ContentProblem::Kind::Syntax, lineNumber, message});
    }

    QList<PendingQuestion> m_pending;
    ParsedQuestionnaire m_result;
};

} // namespace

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
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(file.readAll());
    if (decoder.hasError()) {
        ParsedQuestionnaire failed;
        failed.problems.append(
            ContentProblem{ContentProblem::Kind::Syntax, 0, QStringLiteral("файл не в кодировке UTF-8")});
        return failed;
    }
    return parseQuestionnaire(text);
}
