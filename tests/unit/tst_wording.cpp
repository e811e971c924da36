// The words and marks of everything the program says, read from its sources: each string
// literal of the window, the workflow, the command line (and so the manual page), the
// documents, the stores and the files layer, with literals that follow each other joined as
// the compiler joins them. One word for each thing («вопросник» for the questions, «профиль»
// for the child's and the assessor's data, never «анкета» or «опросник»), the «» quotes in
// Russian text, and one spelling of a word: «ё» where it belongs, as in the questionnaire,
// but «отчет» and «сохранен» as the window's fixed texts («Отчет», «Отчет успешно сохранен
// в файл "…"») write them. The mnemonics are checked on the screens themselves (tst_keyboard).
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <algorithm>

namespace {

struct Literal
{
    QString file;
    int line = 0;
    QString text;
};

// The string literals of C++ source, unescaped; adjacent ones (only space and comments
// between them) joined into one.
QList<Literal> literalsOf(const QString& file, const QString& source)
{
    QList<Literal> literals;
    bool joinable = false;
    int line = 1;
    qsizetype i = 0;
    const qsizetype n = source.size();
    while (i < n) {
        const QChar c = source.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (source.mid(i, 2) == QLatin1String("//")) {
            while (i < n && source.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (source.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = source.indexOf(QLatin1String("*/"), i + 2);
            const qsizetype stop = end < 0 ? n : end + 2;
            line += int(source.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
        } else if (c == QLatin1Char('\'')) {
            // A character literal: '"' must not start a string.
            ++i;
            while (i < n && source.at(i) != QLatin1Char('\'')) {
                if (source.at(i) == QLatin1Char('\\'))
                    ++i;
                ++i;
            }
            ++i;
            joinable = false;
        } else if (c == QLatin1Char('"')) {
            const int startLine = line;
            QString text;
            ++i;
            while (i < n && source.at(i) != QLatin1Char('"')) {
                QChar ch = source.at(i);
                if (ch == QLatin1Char('\\') && i + 1 < n) {
                    const QChar next = source.at(++i);
                    ch = next == QLatin1Char('n') ? QLatin1Char('\n') : next;
                }
                text += ch;
                ++i;
            }
            ++i;
            if (joinable && !literals.isEmpty())
                literals.last().text += text;
            else
                literals.append({file, startLine, text});
            joinable = true;
        } else {
            if (!c.isSpace())
                joinable = false;
            ++i;
        }
    }
    return literals;
}

// Every literal of the folders whose texts the program shows or prints.
const QList<Literal>& programLiterals()
{
    static const QList<Literal> literals = [] {
        QList<Literal> all;
        for (const char* folder :
             {"app", "workflow", "cli", "report", "store", "files", "platform", "program", "packaging/man"}) {
            QDirIterator it(QStringLiteral(TALVENOR_SOURCE_DIR "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile file(path);
                if (file.open(QIODevice::ReadOnly))
                    all += literalsOf(path.mid(qsizetype(sizeof(TALVENOR_SOURCE_DIR))),
                                      QString::fromUtf8(file.readAll()));
            }
        }
        return all;
    }();
    return literals;
}

bool isRussian(const QString& text)
{
    static const QRegularExpression cyrillic(QStringLiteral("[А-Яа-яЁё]"));
    return text.contains(cyrillic);
}

QString listed(const QStringList& found)
{
    return found.join(QLatin1Char('\n'));
}

} // namespace

class TestWording : public QObject
{
    Q_OBJECT

private slots:
    void sourcesAreRead();
    void literalsAreJoinedAsTheCompilerJoinsThem();
    void oneWordForEachThing_data();
    void oneWordForEachThing();
    void russianQuotes();
    void oneSpellingOfAWord_data();
    void oneSpellingOfAWord();
};

void TestWording::sourcesAreRead()
{
    // The window's own caption is among them: the folders were found and read.
    const QList<Literal>& literals = programLiterals();
    QVERIFY(literals.size() > 1000);
    QVERIFY(std::any_of(literals.cbegin(), literals.cend(), [](const Literal& l) {
        return l.text.contains(QStringLiteral("Открыть существующую"));
    }));
}

void TestWording::literalsAreJoinedAsTheCompilerJoinsThem()
{
    const QList<Literal> literals = literalsOf(
        QStringLiteral("x.cpp"),
        QStringLiteral(
            "f(\"Файл \\\"%1\\\" не \" // a comment\n   \"найден\", '\"', \"другой\");\n/* \"skipped\" */"));
    QCOMPARE(literals.size(), 2);
    QCOMPARE(literals.at(0).text, QStringLiteral("Файл \"%1\" не найден"));
    QCOMPARE(literals.at(0).line, 1);
    QCOMPARE(literals.at(1).text, QStringLiteral("другой"));
    QCOMPARE(literals.at(1).line, 2);
}

void TestWording::oneWordForEachThing_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("instead");
    QTest::newRow("анкета") << "\\b[Аа]нкет"
                            << "профиль (данные ребёнка и оценщика) или вопросник";
    QTest::newRow("опросник") << "\\b[Оо]просник"
                              << "вопросник";
}

void TestWording::oneWordForEachThing()
{
    QFETCH(QString, pattern);
    QFETCH(QString, instead);
    const QRegularExpression word(pattern, QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    for (const Literal& l : programLiterals())
        if (l.text.contains(word))
            found << QStringLiteral("%1:%2: %3").arg(l.file).arg(l.line).arg(l.text.left(120));
    QVERIFY2(found.isEmpty(),
             qPrintable(QStringLiteral("write «%1» instead:\n").arg(instead) + listed(found)));
}

// Russian text quotes with «», also around a file name. What is not Russian text keeps its
// marks: a command line to type (quoted for the shell), the manual page's own markup, and the
// one fixed text that quotes a path with "".
void TestWording::russianQuotes()
{
    const QStringList fixedTexts = {QStringLiteral("Отчет успешно сохранен в файл \"%1\",")};
    QStringList found;
    for (const Literal& l : programLiterals()) {
        if (!isRussian(l.text) || !l.text.contains(QLatin1Char('"')) || fixedTexts.contains(l.text))
            continue;
        if (l.text.startsWith(QLatin1String("talvenor ")) || l.text.startsWith(QLatin1Char('.')))
            continue;
        found << QStringLiteral("%1:%2: %3").arg(l.file).arg(l.line).arg(l.text.left(120));
    }
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("quote with «» instead of \"\":\n") + listed(found)));
}

void TestWording::oneSpellingOfAWord_data()
{
    QTest::addColumn<QString>("wrong");
    QTest::addColumn<QString>("right");
    // The forms the program uses, as the questionnaire writes them.
    const QList<std::pair<const char16_t*, const char16_t*>> yo = {{u"ребенок", u"ребёнок"},
                                                                   {u"ребенка", u"ребёнка"},
                                                                   {u"ребенку", u"ребёнку"},
                                                                   {u"ребенком", u"ребёнком"},
                                                                   {u"ребенке", u"ребёнке"},
                                                                   {u"еще", u"ещё"},
                                                                   {u"ее", u"её"},
                                                                   {u"нее", u"неё"},
                                                                   {u"изменен", u"изменён"},
                                                                   {u"удален", u"удалён"},
                                                                   {u"перемещен", u"перемещён"},
                                                                   {u"поврежден", u"повреждён"},
                                                                   {u"перенесен", u"перенесён"},
                                                                   {u"защищен", u"защищён"},
                                                                   {u"обновлен", u"обновлён"},
                                                                   {u"определен", u"определён"},
                                                                   {u"остается", u"остаётся"},
                                                                   {u"трем", u"трём"},
                                                                   // As the window's fixed texts write them.
                                                                   {u"отчёт", u"отчет"},
                                                                   {u"отчёта", u"отчета"},
                                                                   {u"отчёте", u"отчете"},
                                                                   {u"сохранён", u"сохранен"},
                                                                   {u"сохранённые", u"сохраненные"}};
    for (const auto& [wrong, right] : yo)
        QTest::newRow(QString::fromUtf16(wrong).toUtf8().constData())
            << QString::fromUtf16(wrong) << QString::fromUtf16(right);
}

void TestWording::oneSpellingOfAWord()
{
    QFETCH(QString, wrong);
    QFETCH(QString, right);
    const QRegularExpression word(QStringLiteral("(?<![\\p{L}])%1(?![\\p{L}])").arg(wrong),
                                  QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::UseUnicodePropertiesOption);
    QStringList found;
    for (const Literal& l : programLiterals())
        if (l.text.contains(word))
            found << QStringLiteral("%1:%2: %3").arg(l.file).arg(l.line).arg(l.text.left(120));
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("write «%1»:\n").arg(right) + listed(found)));
}

QTEST_GUILESS_MAIN(TestWording)
#include "tst_wording.moc"
