#include "wordingcheck.h"

#include "questionnairevalidator.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>

#include <optional>

namespace {

using Kind = ContentProblem::Kind;

// Beginnings of words that make a text sound as if it were about an infant: diminutives
// of body parts, food and toys, and things only an infant has or does. Forms that are the
// ordinary name of a thing («машинка», «мишка», «кубик») and a child's own affectionate
// words («мамочка») are left out on purpose. Written with «е» for «ё».
const QStringList ChildishStems = {
    QStringLiteral("кроватк"), QStringLiteral("колыбел"),  QStringLiteral("погремушк"),
    QStringLiteral("пустышк"), QStringLiteral("подвеск"),  QStringLiteral("укачива"),
    QStringLiteral("манеж"),   QStringLiteral("пеленк"),   QStringLiteral("бутылочк"),
    QStringLiteral("ножк"),    QStringLiteral("ручонк"),   QStringLiteral("пальчик"),
    QStringLiteral("животик"), QStringLiteral("мячик"),    QStringLiteral("книжк"),
    QStringLiteral("собачк"),  QStringLiteral("кошечк"),   QStringLiteral("зайчик"),
    QStringLiteral("ложечк"),  QStringLiteral("чашечк"),   QStringLiteral("водичк"),
    QStringLiteral("кашк"),    QStringLiteral("игрушечк"), QStringLiteral("песенк"),
    QStringLiteral("потешк"),  QStringLiteral("ладушк"),   QStringLiteral("малыш"),
    QStringLiteral("гули"),    QStringLiteral("агука"),    QStringLiteral("ням"),
};

const QString SpokenForm = QStringLiteral("устно");
const QString SignedForm = QStringLiteral("на жестовом языке");
const QString WrittenForm = QStringLiteral("письменно");
const QString DeviceForm = QStringLiteral("на коммуникаторе");

// Phrases that misled raters. «для чего угодно» in a yes/no question reads as "for any
// purpose at all", the opposite of what the opening questions mean; «жестом жестового
// языка» says the same thing twice.
const QList<RetiredPhrase> RetiredPhrases = {
    {QStringLiteral("для чего угодно"), QStringLiteral("неважно зачем"),
     QStringLiteral("в вопросе «да или нет» его читают как «для любой цели»")},
    {QStringLiteral("жестом жестового языка"), QStringLiteral("знаком жестового языка"),
     QStringLiteral("это тавтология")},
    {QStringLiteral("изображающий жест"), QStringLiteral("изобразительный жест"),
     QStringLiteral("у этого способа одно название во всех текстах")},
};

// The report column of a field from level 3 on: 1 for C1 … 17 for C17; 0 for levels 1 and 2.
int columnOf(int fieldNum)
{
    static const int firstOfColumn[] = {8, 13, 18, 23, 28, 33, 38, 41, 46, 51, 55, 59, 63, 67, 71, 75, 78};
    int column = 0;
    for (int c = 0; c < 17; ++c)
        if (fieldNum >= firstOfColumn[c])
            column = c + 1;
    return column;
}

QString folded(const QString& text)
{
    QString result = text.toLower();
    result.replace(QChar(u'ё'), QChar(u'е'));
    return result;
}

QStringList lettersOnlyWords(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("\\p{L}+"));
    QStringList words;
    for (auto it = word.globalMatch(text); it.hasNext();)
        words << it.next().captured();
    return words;
}

bool startsWithAny(const QString& word, std::initializer_list<const char16_t*> stems)
{
    for (const char16_t* stem : stems)
        if (word.startsWith(QString::fromUtf16(stem)))
            return true;
    return false;
}

QString linesText(const QList<int>& lines)
{
    QStringList numbers;
    for (int line : lines)
        numbers << QString::number(line);
    return numbers.join(QStringLiteral(", "));
}

QString quoted(const QStringList& items)
{
    return QStringLiteral("«%1»").arg(items.join(QStringLiteral("», «")));
}

class WordingCheck
{
public:
    explicit WordingCheck(const QList<SourceQuestion>& questions) : m_questions(questions) {}

    ContentProblems run()
    {
        for (const SourceQuestion& q : m_questions) {
            checkChildish(q.statement, q.line);
            checkChildish(q.question, q.line);
            checkRetired(q.statement, q.line);
            checkRetired(q.question, q.line);
            for (const SourceSkill& s : q.skills) {
                checkDuplicate(s);
                checkChildish(s.text, s.line);
                checkRetired(s.text, s.line);
                checkFunction(s);
                collectForms(s);
            }
        }
        checkFormTreatment();
        return m_problems;
    }

private:
    void add(Kind kind, int line, const QString& message)
    {
        m_problems.append(ContentProblem{kind, line, message});
    }

    // Two skills of one field that read the same are one skill rated twice. On one level the
    // same text in two fields is one behaviour rated twice as well: a behaviour that serves two
    // functions names the function in each field's text, so the texts differ.
    void checkDuplicate(const SourceSkill& s)
    {
        const QString key = comparableText(s.text);
        if (key.isEmpty())
            return; // an empty text is reported as such
        QHash<QString, SkillAt>& seen = m_textsOfLevel[fieldLevel(s.fieldNum)];
        const auto first = seen.constFind(key);
        if (first == seen.constEnd()) {
            seen.insert(key, SkillAt{s.fieldNum, s.line});
            return;
        }
        if (first->fieldNum == s.fieldNum)
            add(Kind::DuplicateSkillText, s.line,
                QStringLiteral("навык повторяет навык поля %1 из строки %2 (тексты совпадают без "
                               "учёта регистра, знаков препинания и «ё»); уберите один из них")
                    .arg(s.fieldNum)
                    .arg(first->line));
        else
            add(Kind::SameTextTwoFields, s.line,
                QStringLiteral("навык поля %1 повторяет навык поля %2 того же уровня из строки %3: "
                               "одно поведение оценивалось бы дважды; оставьте его в одном поле "
                               "или назовите в каждом тексте его цель")
                    .arg(s.fieldNum)
                    .arg(first->fieldNum)
                    .arg(first->line));
    }

    // What the filing rules say a machine can see: a concrete symbol of level 5 is never a word;
    // an invitation to be or play together is «Требует внимания», not a new action or an offer;
    // hugs and kisses are affection.
    void checkFunction(const SourceSkill& s)
    {
        const QStringList words = lettersOnlyWords(folded(s.text));
        const QString padded = QLatin1Char(' ') + comparableText(s.text) + QLatin1Char(' ');
        const int column = columnOf(s.fieldNum);
        const auto any = [&](std::initializer_list<const char16_t*> stems) {
            for (const QString& word : words)
                if (startsWithAny(word, stems))
                    return true;
            return false;
        };
        if (fieldLevel(s.fieldNum) == 5 &&
            (any({u"слово", u"словом", u"слова", u"напечатан"}) || padded.contains(u" жестового языка ")))
            add(Kind::FunctionMisfiled, s.line,
                QStringLiteral("навык уровня 5 называет слово или выученный знак: на уровне 5 только "
                               "конкретные символы, понятные без обучения; выученный символ — это слово "
                               "уровня 6"));
        if ((column == 3 || column == 11) &&
            (any({u"поиграть", u"поиграй", u"вместе"}) || padded.contains(u" со мной ")))
            add(Kind::FunctionMisfiled, s.line,
                QStringLiteral("навык поля %1 зовёт быть или играть вместе: такое приглашение — поле "
                               "«Требует внимания» своего уровня, а не новое действие и не предложение")
                    .arg(s.fieldNum));
        if ((column == 3 || column == 8 || column == 11) && any({u"обним", u"обня", u"объят", u"поцел"}))
            add(Kind::FunctionMisfiled, s.line,
                QStringLiteral("навык поля %1 просит объятий или поцелуя: это поле «Демонстрирует "
                               "привязанность» своего уровня")
                    .arg(s.fieldNum));
    }

    void checkRetired(const QString& text, int line)
    {
        for (const RetiredPhrase& retired : retiredPhrasesIn(text))
            add(Kind::RetiredPhrase, line,
                QStringLiteral("выражение «%1» не используется: %2; пишите «%3»")
                    .arg(retired.phrase, retired.why, retired.instead));
    }

    void checkChildish(const QString& text, int line)
    {
        const QStringList words = childishWordsIn(text);
        if (words.isEmpty())
            return;
        add(Kind::ChildishWording, line,
            QStringLiteral("%1 %2 — %3; опишите поведение нейтрально, чтобы текст подходил "
                           "ребёнку любого возраста")
                .arg(words.size() == 1 ? QStringLiteral("слово") : QStringLiteral("слова"), quoted(words),
                     words.size() == 1 ? QStringLiteral("уменьшительное или младенческое")
                                       : QStringLiteral("уменьшительные или младенческие")));
    }

    void collectForms(const SourceSkill& s)
    {
        const QStringList forms = wordFormsNamedIn(s.text);
        const int level = fieldLevel(s.fieldNum);
        if (forms.size() == 1)
            m_singleFormSkills[level][s.fieldNum].append({forms.first(), s.line});
        else if (forms.size() > 1)
            m_foldingSkills[level].append({forms.join(QStringLiteral(", ")), s.line});
    }

    // On one level the forms of a word are either folded into one skill or split into
    // skills of their own, never both: otherwise a child who signs gets more chances to
    // score in some fields than in others.
    void checkFormTreatment()
    {
        for (auto level = m_foldingSkills.constBegin(); level != m_foldingSkills.constEnd(); ++level) {
            const auto splitField = firstSplitField(level.key());
            if (!splitField)
                continue;
            for (const FormUse& fold : level.value())
                add(Kind::WordFormsMixed, fold.line,
                    QStringLiteral("навык объединяет формы слова (%1), а поле %2 того же уровня "
                                   "делит их на отдельные навыки (строки %3); на одном уровне "
                                   "формы либо всегда объединяются, либо всегда делятся")
                        .arg(fold.forms)
                        .arg(splitField->first)
                        .arg(linesText(splitField->second)));
        }
    }

    struct FormUse
    {
        QString forms;
        int line = 0;
    };

    // The first field of the level (by number) whose single-form skills name two different
    // forms, with the lines of those skills.
    std::optional<std::pair<int, QList<int>>> firstSplitField(int level) const
    {
        const QMap<int, QList<FormUse>> fields = m_singleFormSkills.value(level);
        for (auto field = fields.constBegin(); field != fields.constEnd(); ++field) {
            QStringList forms;
            QList<int> lines;
            for (const FormUse& use : field.value()) {
                if (!forms.contains(use.forms))
                    forms << use.forms;
                lines << use.line;
            }
            if (forms.size() > 1)
                return std::make_pair(field.key(), lines);
        }
        return std::nullopt;
    }

    struct SkillAt
    {
        int fieldNum = 0;
        int line = 0;
    };

    const QList<SourceQuestion>& m_questions;
    QHash<int, QHash<QString, SkillAt>> m_textsOfLevel;      // level → comparable text → first skill
    QMap<int, QMap<int, QList<FormUse>>> m_singleFormSkills; // level → field → uses
    QMap<int, QList<FormUse>> m_foldingSkills;               // level → uses
    ContentProblems m_problems;
};

} // namespace

QString comparableText(const QString& text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : folded(text))
        result += c.isLetterOrNumber() ? c : QChar(u' ');
    return result.simplified();
}

QStringList childishWordsIn(const QString& text)
{
    QStringList found;
    for (const QString& word : lettersOnlyWords(text)) {
        const QString key = folded(word);
        for (const QString& stem : ChildishStems) {
            if (key.startsWith(stem)) {
                found << word;
                break;
            }
        }
    }
    return found;
}

const QList<RetiredPhrase>& retiredPhrases()
{
    return RetiredPhrases;
}

QList<RetiredPhrase> retiredPhrasesIn(const QString& text)
{
    // Compared as the duplicate check compares texts, so that case, «ё», punctuation and
    // spacing do not hide a phrase («для чего-угодно», «Для чего  угодно»).
    const QString comparable = QLatin1Char(' ') + comparableText(text) + QLatin1Char(' ');
    QList<RetiredPhrase> found;
    for (const RetiredPhrase& retired : RetiredPhrases)
        if (comparable.contains(QLatin1Char(' ') + comparableText(retired.phrase) + QLatin1Char(' ')))
            found << retired;
    return found;
}

QStringList wordFormsNamedIn(const QString& text)
{
    const QStringList words = lettersOnlyWords(folded(text));
    bool spoken = false, signed_ = false, written = false, device = false;
    for (int i = 0; i < words.size(); ++i) {
        const QString& word = words[i];
        spoken = spoken || word.startsWith(u"устн");
        written = written || startsWithAny(word, {u"письменн", u"напечатанн", u"написанн"});
        device = device || word.startsWith(u"коммуникатор");
        // «жестов» alone is also the plural of «жест»; only the sign language or a sign name
        // is the signed form of a word.
        if (word.startsWith(u"жестов") && i + 1 < words.size())
            signed_ = signed_ || startsWithAny(words[i + 1], {u"язык", u"имя", u"имен"});
    }
    QStringList forms;
    if (spoken)
        forms << SpokenForm;
    if (signed_)
        forms << SignedForm;
    if (written)
        forms << WrittenForm;
    if (device)
        forms << DeviceForm;
    return forms;
}

ContentProblems checkWording(const Questionnaire& questionnaire)
{
    return WordingCheck(questionnaire.questions).run();
}
