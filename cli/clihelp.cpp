/*
 * Holds the Russian help texts once and lays them out two ways: as plain text for the terminal and
 * as a roff page for man. The tables of commands and usage lines feed both, so a changed entry
 * shows in both. For the terminal, filled() breaks the prose into lines and the usage functions
 * stack the blocks; for man, the roff functions escape each text and add the markup, and man
 * breaks the lines. Apart from the constant texts nothing is kept between calls, and the public
 * functions can be called in any order.
 */
#include "clihelp.h"

#include "talvenorversion.h"

#include <QList>
#include <QStringList>

#include <algorithm>

namespace {

// ---- The texts -------------------------------------------------------------------------------

struct OptionHelp
{
    QString name; // "--output ПАПКА": the option, then its value
    QString text;
};

// The sentence in what is wrapped like other prose; command is printed on one line, however long,
// so that it can be copied whole.
struct Example
{
    QString what;
    QString command;
};

// One command's help. synopsis must begin with "talvenor " and then name, letter for letter: the
// manual page counts the characters of that prefix to know how much to set in bold and does not
// compare them.
struct VerbHelp
{
    // The key findVerbHelp searches by; with two entries for one verb, the first would be shown as
    // its help.
    CliVerb verb;
    QString name;
    QString synopsis;    // the whole call
    QString summary;     // a phrase for the list of every command
    QString description; // sentences for the verb's own help and the manual page
    // Holds only what is particular to the command: verbUsage adds the --help row itself, and the
    // manual page describes --help once for all commands.
    QList<OptionHelp> options;
    QList<Example> examples;
};

// A line of the usage that is not a verb: the window, --help, --version.
struct UsageLine
{
    // Must begin with "talvenor", the part roffUsageLines sets in bold by its length.
    QString synopsis;
    QString summary;
};

// The table of commands. Its order is the order of the commands in the usage, in the manual page
// and in verbNames. The list is built on the first call and lives until the program ends, so
// references and pointers into it stay valid.
const QList<VerbHelp>& verbHelp()
{
    // Values go by position, in the order of VerbHelp's fields. Options and examples are both
    // lists of string pairs, so swapping the two lists would still compile and print examples as
    // options; a command without options, such as check, needs the empty braces in their place.
    static const QList<VerbHelp> verbs = {
        {CliVerb::Check,
         QStringLiteral("check"),
         QStringLiteral("talvenor check ФАЙЛ..."),
         QStringLiteral("проверить файлы оценки, в том числе целостность базы SQLite"),
         QStringLiteral("Проверяет каждый файл оценки, в том числе целостность базы SQLite, и выводит "
                        "по строке на файл: «ФАЙЛ: в порядке» в стандартный вывод или «ФАЙЛ: причина» "
                        "в стандартный поток ошибок."),
         {},
         {{QStringLiteral("Проверить все оценки в папке:"),
           QStringLiteral("talvenor check ~/Оценки/*.tlv")}}},
        {CliVerb::Report,
         QStringLiteral("report"),
         QStringLiteral("talvenor report ФАЙЛ... [--output ПАПКА] [--format png|pdf] [--jobs N]"),
         QStringLiteral("сохранить отчет по каждому файлу: изображение ПАПКА/<имя файла>.png или, "
                        "с --format pdf, документ ПАПКА/<имя файла>.pdf (без --output: в папке файла)"),
         QStringLiteral("Сохраняет отчет по каждому файлу оценки — изображение «<имя файла>.png» или, "
                        "с --format pdf, документ «<имя файла>.pdf» — и выводит число баллов и путь "
                        "отчета. Отчет, сохраненный ранее под тем же именем, заменяется; два файла с "
                        "одинаковым именем в одном запуске получают разные имена отчетов: «имя.pdf» и "
                        "«имя (2).pdf»."),
         {{QStringLiteral("--output ПАПКА"),
           QStringLiteral("папка отчетов; без --output отчет сохраняется в папке своего файла")},
          {QStringLiteral("--format png|pdf"),
           QStringLiteral("изображение A4 600 точек на дюйм (png, по умолчанию) или документ PDF (pdf)")},
          {QStringLiteral("--jobs N"),
           QStringLiteral("сколько файлов обрабатывать одновременно (по умолчанию: по числу ядер)")},
          {QStringLiteral("--organization ТЕКСТ"),
           QStringLiteral("организация специалиста, напечатанная в документе; без неё в документе "
                          "остаётся пустая строка, чтобы вписать от руки")},
          {QStringLiteral("--position ТЕКСТ"),
           QStringLiteral("должность специалиста, напечатанная в документе; без неё — пустая строка")}},
         {{QStringLiteral("Отчет по каждой оценке папки в ~/Отчеты, по два файла одновременно:"),
           QStringLiteral("talvenor report ~/Оценки/*.tlv --output ~/Отчеты --jobs 2")},
          {QStringLiteral("Документы PDF для родителей и коллег:"),
           QStringLiteral("talvenor report ~/Оценки/*.tlv --format pdf --output ~/Отчеты")}}},
        {CliVerb::Export,
         QStringLiteral("export"),
         QStringLiteral("talvenor export ФАЙЛ... [--format json|csv] [--output ПУТЬ]"),
         QStringLiteral("выгрузить оценки целиком в файл ПУТЬ или, без --output, в стандартный вывод"),
         QStringLiteral("Выгружает оценки целиком — профиль, значения полей отчета, оценки "
                        "навыков и комментарии — одним файлом: JSON для сценариев или CSV для "
                        "электронных таблиц."),
         {{QStringLiteral("--format json|csv"),
           QStringLiteral("формат выгрузки; без --format: csv, если ПУТЬ оканчивается на .csv, иначе "
                          "json; ПУТЬ на .csv или .json должен совпадать с --format")},
          {QStringLiteral("--output ПУТЬ"),
           QStringLiteral("файл выгрузки; без --output выгрузка выводится в стандартный вывод")}},
         {{QStringLiteral("Все оценки папки одной таблицей:"),
           QStringLiteral("talvenor export ~/Оценки/*.tlv --output оценки.csv")},
          {QStringLiteral("Сумма баллов из JSON:"),
           QStringLiteral("talvenor export \"Иванов Петя.tlv\" | jq '.[0].points'")}}},
        {CliVerb::Compare,
         QStringLiteral("compare"),
         QStringLiteral("talvenor compare ФАЙЛ1 ФАЙЛ2 [--output ПУТЬ] [--force]"),
         QStringLiteral("сохранить документ PDF, сравнивающий две оценки ребёнка"),
         QStringLiteral("Сохраняет документ PDF, сравнивающий две оценки одного ребёнка; какая из них "
                        "раньше, решают даты оценки, записанные в файлах, а не порядок в командной "
                        "строке. Сравнение, сохраненное ранее под тем же именем, заменяется."),
         {{QStringLiteral("--output ПУТЬ"),
           QStringLiteral("файл сравнения или папка для него; без --output: «<Фамилия> <Имя> "
                          "сравнение <дата> - <дата>.pdf» в папке более поздней оценки")},
          {QStringLiteral("--force"), QStringLiteral("сравнить оценки, даже если в них указаны разные дети")},
          {QStringLiteral("--organization ТЕКСТ"),
           QStringLiteral("организация специалиста, напечатанная в документе; без неё в документе "
                          "остаётся пустая строка, чтобы вписать от руки")},
          {QStringLiteral("--position ТЕКСТ"),
           QStringLiteral("должность специалиста, напечатанная в документе; без неё — пустая строка")}},
         {{QStringLiteral("Что изменилось между двумя оценками, в любом порядке:"),
           QStringLiteral("talvenor compare \"Иванов Петя июнь.tlv\" \"Иванов Петя январь.tlv\"")}}},
        {CliVerb::List,
         QStringLiteral("list"),
         QStringLiteral("talvenor list ПАПКА|ФАЙЛ... [--format csv|json] [--jobs N]"),
         QStringLiteral("перечислить оценки в папках и файлах: ребёнок, даты, баллы, по строке на файл"),
         QStringLiteral("Выводит по строке на каждый файл оценки — в папке берутся файлы .tlv, без вложенных "
                        "папок: фамилию и имя ребёнка, дату рождения, дату оценки и возраст в этот день, "
                        "баллы, редакцию вопросника и сколько навыков оценено из тех, о которых спрашивает "
                        "вопросник файла. Строки идут по детям, у каждого ребёнка — по датам оценки. Файл, "
                        "который не удалось прочитать, тоже выводится — с причиной, в конце списка, и "
                        "повторяется в стандартном потоке ошибок."),
         {{QStringLiteral("--format csv|json"),
           QStringLiteral("таблица CSV (как у export) или JSON; без --format — строки для чтения")},
          {QStringLiteral("--jobs N"),
           QStringLiteral("сколько файлов читать одновременно (по умолчанию: по числу ядер)")}},
         {{QStringLiteral("Все оценки папки по детям и датам:"), QStringLiteral("talvenor list ~/Оценки")},
          {QStringLiteral("Таблица для электронной таблицы:"),
           QStringLiteral("talvenor list ~/Оценки --format csv > оценки.csv")}}},
        {CliVerb::History,
         QStringLiteral("history"),
         QStringLiteral("talvenor history ФАЙЛ... [--output ПУТЬ] [--force]"),
         QStringLiteral("сохранить документ PDF с историей оценок ребёнка за все даты"),
         QStringLiteral("Сохраняет документ PDF с историей оценок одного ребёнка: баллы каждого уровня и "
                        "сумму на каждую дату оценки на графике, таблицу баллов с изменением после "
                        "предыдущей оценки и значение каждого поля отчета на каждую дату. Оценки идут по "
                        "датам, записанным в файлах, в каком бы порядке ни были указаны; навыки разных "
                        "редакций вопросника сопоставляются по ключам. История, сохраненная ранее под тем "
                        "же именем, заменяется."),
         {{QStringLiteral("--output ПУТЬ"),
           QStringLiteral("файл истории или папка для него; без --output: «<Фамилия> <Имя> история "
                          "<дата> - <дата>.pdf» в папке последней оценки")},
          {QStringLiteral("--force"),
           QStringLiteral("составить историю, даже если в файлах указаны разные дети")},
          {QStringLiteral("--organization ТЕКСТ"),
           QStringLiteral("организация специалиста, напечатанная в документе; без неё в документе "
                          "остаётся пустая строка, чтобы вписать от руки")},
          {QStringLiteral("--position ТЕКСТ"),
           QStringLiteral("должность специалиста, напечатанная в документе; без неё — пустая строка")}},
         {{QStringLiteral("История ребёнка по всем его оценкам:"),
           QStringLiteral("talvenor history ~/Оценки/\"Иванов Петя\"*.tlv")}}},
    };
    return verbs;
}

// These come before the commands in the terminal usage; in the manual page they close the
// description section.
const QList<UsageLine>& windowLines()
{
    static const QList<UsageLine> lines = {
        {QStringLiteral("talvenor"), QStringLiteral("открыть окно программы")},
        {QStringLiteral("talvenor ФАЙЛ.tlv"), QStringLiteral("открыть окно с этим файлом оценки")},
    };
    return lines;
}

// These come after the commands in the terminal usage and make up the parameters section of the
// manual page.
const QList<UsageLine>& helpLines()
{
    static const QList<UsageLine> lines = {
        {QStringLiteral("talvenor КОМАНДА --help"), QStringLiteral("справка по команде и её параметрам")},
        {QStringLiteral("talvenor --help, -h"), QStringLiteral("эта справка")},
        {QStringLiteral("talvenor --version, -v"), QStringLiteral("версия программы")},
    };
    return lines;
}

// This and the texts below are constants of the file, set up at program start, unlike the tables,
// which are built on first use. A static initialiser in another source file must therefore not ask
// for help text: these strings may not exist yet.
const QString Summary = QStringLiteral("запись оценки коммуникативных навыков ребёнка");

// Printed in the manual page only. Like the other prose here it has no line breaks: filled()
// splits at spaces alone, and roff() guards only the start of a text.
const QString Description = QStringLiteral(
    "Talvenor записывает структурированную оценку коммуникативных навыков ребёнка в файл оценки "
    "(.tlv): профиль ребёнка и оценщика, ответы на вопросы и оценку каждого навыка по трём ступеням с "
    "комментариями — и составляет по ней отчет. Без команды программа открывает окно, которому "
    "нужен графический сеанс. Команды check, report, export, compare, list и history работают "
    "без окна и без дисплея, с любым числом файлов сразу: на сервере, по ssh и в сценариях.");

// Shown in the usage, in each command's help and in the manual page, so it has to hold for every
// command.
const QString ReadOnlyNote = QStringLiteral("Файлы оценки открываются только для чтения и не изменяются.");

// Shared by the usage, each command's help and the manual page; a change to what the exit codes
// mean has to be made here as well.
const QString ExitStatus =
    QStringLiteral("Код завершения: 0, если все файлы обработаны; 1, если хотя бы один файл не обработан или "
                   "документ не сделан (причина выводится в стандартный поток ошибок, остальные файлы "
                   "обрабатываются); 2 при ошибке в командной строке. Файл, строки оценки которого не "
                   "совпадают с вопросником, report и export обрабатывают, как окно: с предупреждением "
                   "в стандартном потоке ошибок, и код завершения остаётся 0; check называет его "
                   "ошибкой.");

// Printed in the manual page only, so a changed search place for these files does not show in
// --help.
const QString DataFiles = QStringLiteral(
    "Вопросник (Talvenor.db) и пустая оценка, которую копирует «Создать новую» (Template.dat), "
    "лежат рядом с программой или в папке share/talvenor рядом с её папкой bin; в установленном "
    "пакете — в /usr/share/talvenor.");

// Left out of a single command's help, since the commands do not read these variables; the whole
// usage and the manual page carry it.
const QString DisplayEnvironment =
    QStringLiteral("Окно показывается в графическом сеансе X11 (DISPLAY) или Wayland (WAYLAND_DISPLAY); "
                   "QT_QPA_PLATFORM выбирает другую платформу Qt. Команды этих переменных не читают.");

// Gives null for a verb that has no entry, which usageText takes as the request for the whole
// program's help. The pointer leads into the static table and must not be deleted.
const VerbHelp* findVerbHelp(CliVerb verb)
{
    const QList<VerbHelp>& verbs = verbHelp();
    const auto found =
        std::find_if(verbs.begin(), verbs.end(), [verb](const VerbHelp& help) { return help.verb == verb; });
    return found == verbs.end() ? nullptr : &*found;
}

// ---- The terminal: lines of at most 80 characters ----------------------------------------------

constexpr int LineWidth = 80;
// The column where summaries start in the program's usage, which leaves 48 characters of each line
// for them. "  talvenor check ФАЙЛ..." is 24 characters long and gets 8 spaces after it; a
// synopsis of 31 or more with its lead takes its own line.
constexpr int UsageColumn = 32;

// text filled into lines of at most LineWidth characters after an indent; the first line starts
// with head, padded to the indent, or head stands on a line of its own when it is as long.
QString filled(const QString& head, const QString& text, int indent)
{
    // Lengths are counted in QString units, where a Russian letter is one, as it is one column on
    // the terminal. Counted in UTF-8 bytes, the same letter would be two and lines would break far
    // too early.
    const QString margin(indent, QLatin1Char(' '));
    QString result;
    QString line = margin;
    // A head shares the line only when at least two spaces remain before the text: at indent 32 a
    // head of 30 does, one of 31 does not. The test for an empty head matters at indent 0, where 0
    // >= -1 would otherwise put an empty line before each paragraph.
    if (head.size() >= indent - 1 && !head.isEmpty())
        result += head + QLatin1Char('\n');
    else
        line = head.leftJustified(indent);
    // The line's length cannot tell whether it has a word yet, because it starts with the margin
    // or the head.
    bool lineHasWords = false;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // The 1 is the space before the word: a line of 74 takes a word of 5 and is exactly 80
        // long, while a word of 6 starts the next line. The first word of a line is placed
        // untested, so a word too long for the width sticks out on its own line and is not cut.
        if (lineHasWords && line.size() + 1 + word.size() > LineWidth) {
            result += line + QLatin1Char('\n');
            // Only the first line carries the head; the following ones start with spaces up to the
            // same column.
            line = margin;
            lineHasWords = false;
        }
        if (lineHasWords)
            line += QLatin1Char(' ');
        line += word;
        lineHasWords = true;
    }
    // Writes the last, unfinished line. A text without words adds no line at all, and a short head
    // goes with it, so each table entry needs a text.
    if (lineHasWords)
        result += line + QLatin1Char('\n');
    return result;
}

// With no head and no indent the text uses the full width. The result ends with a line break, so
// one more break before the next block makes an empty line.
QString paragraph(const QString& text)
{
    return filled(QString(), text, 0);
}

// Joins the three tables in a fixed order, window, commands, help, so a new command appears here
// without a change to this function.
QString programUsage()
{
    QString text = QStringLiteral("Использование:\n");
    // The two leading spaces are part of the head, so they count towards the column and the choice
    // between one line and two.
    auto addLine = [&text](const QString& synopsis, const QString& summary) {
        text += filled(QStringLiteral("  ") + synopsis, summary, UsageColumn);
    };
    for (const UsageLine& line : windowLines())
        addLine(line.synopsis, line.summary);
    for (const VerbHelp& verb : verbHelp())
        addLine(verb.synopsis, verb.summary);
    for (const UsageLine& line : helpLines())
        addLine(line.synopsis, line.summary);
    text += QLatin1Char('\n') + paragraph(ReadOnlyNote + QLatin1Char(' ') + DisplayEnvironment);
    text += QLatin1Char('\n') + paragraph(ExitStatus);
    return text;
}

// The help of one command: call, description, parameters, examples, then the notes that hold for
// all commands.
QString verbUsage(const VerbHelp& verb)
{
    // The synopsis is not wrapped: with its two leading spaces, one of more than 78 characters
    // would run past the width the rest keeps to.
    QString text = QStringLiteral("Использование:\n  ") + verb.synopsis + QLatin1Char('\n');
    text += QLatin1Char('\n') + paragraph(verb.description);
    // A copy, since the table is shared by later calls and is constant; the added row must not
    // reach it. Because of that row the parameters section is not empty even for check, which has
    // no options of its own.
    QList<OptionHelp> options = verb.options;
    options.append({QStringLiteral("--help, -h"), QStringLiteral("эта справка")});
    qsizetype longest = 0;
    for (const OptionHelp& option : options)
        longest = std::max(longest, option.name.size());
    text += QStringLiteral("\nПараметры:\n");
    // The 4 is two spaces before the option and two after the longest one. For report the longest
    // is "--organization ТЕКСТ", 20 characters, so the texts start after 24, and the head of 22
    // still fits on the line with its text.
    for (const OptionHelp& option : options)
        text += filled(QStringLiteral("  ") + option.name, option.text, int(longest) + 4);
    if (!verb.examples.isEmpty()) {
        text += verb.examples.size() == 1 ? QStringLiteral("\nПример:\n") : QStringLiteral("\nПримеры:\n");
        // The sentence is indented by 2 and wrapped; the command stands below it, indented by 4
        // and whole, since a break inside would change what a reader copies into the shell.
        for (const Example& example : verb.examples)
            text += filled(QString(), example.what, 2) + QStringLiteral("    ") + example.command +
                    QLatin1Char('\n');
    }
    text += QLatin1Char('\n') + paragraph(ReadOnlyNote);
    text += QLatin1Char('\n') + paragraph(ExitStatus);
    return text;
}

// ---- The manual page: roff for man ---------------------------------------------------------

// Text as roff prints it: a backslash as itself, "-" as the minus of an option, and a line never
// taken for a request.
QString roff(const QString& text)
{
    // The backslash has to be replaced first. "--jobs" becomes "\-\-jobs"; in the reverse order
    // the backslashes just added would be escaped in turn and printed.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    escaped.replace(QLatin1Char('-'), QLatin1String("\\-"));
    // A line that starts with a dot or an apostrophe is a request to roff and would vanish from
    // the page; the zero-width \& in front makes it text. Only the start of the whole text is
    // looked at, so a text has to be a single line.
    if (escaped.startsWith(QLatin1Char('.')) || escaped.startsWith(QLatin1Char('\'')))
        escaped.prepend(QLatin1String("\\&"));
    return escaped;
}

// "talvenor report ФАЙЛ..." with the command in bold.
QString roffSynopsis(const QString& synopsis, const QString& command)
{
    // command is cut off by length: with "talvenor report" the first 15 characters are replaced by
    // the bold command, and the rest, from the space on, follows in the normal face. When the
    // synopsis is the command alone, as for "talvenor", the rest is empty.
    return QStringLiteral("\\fB") + roff(command) + QStringLiteral("\\fR") +
           roff(synopsis.mid(command.size()));
}

// "--output ПАПКА" with the option in bold and its value in italics.
QString roffOption(const QString& name)
{
    // The first space parts the option from its value. A comma means several spellings, as in
    // "--help, -h", where what follows the space is no value, so the whole name is bold, as is a
    // name without a space, such as "--force".
    const qsizetype space = name.indexOf(QLatin1Char(' '));
    if (space < 0 || name.contains(QLatin1Char(',')))
        return QStringLiteral("\\fB") + roff(name) + QStringLiteral("\\fR");
    // "--format png|pdf" gives a bold "--format" and an italic "png|pdf". The halves are escaped
    // separately, before the font marks go round them, as roff() would escape the marks too.
    return QStringLiteral("\\fB") + roff(name.left(space)) + QStringLiteral("\\fR \\fI") +
           roff(name.mid(space + 1)) + QStringLiteral("\\fR");
}

// The command is set in an indented block with filling off, so man keeps it on a line of its own.
// Both are undone at the end; otherwise the text after the example would stay indented and
// unfilled.
QString roffExample(const Example& example)
{
    return roff(example.what) + QStringLiteral("\n.PP\n.RS\n.nf\n") + roff(example.command) +
           QStringLiteral("\n.fi\n.RE\n");
}

// After .TP the next input line is the label and the one after it the indented text, so synopsis
// and summary each have to stay on one line.
QString roffUsageLines(const QList<UsageLine>& lines)
{
    QString text;
    for (const UsageLine& line : lines) {
        text += QStringLiteral(".TP\n") + roffSynopsis(line.synopsis, QStringLiteral("talvenor")) +
                QLatin1Char('\n') + roff(line.summary) + QLatin1Char('\n');
    }
    return text;
}

} // namespace

// A topic without an entry in the table falls through to the whole program's usage, so the result
// is never empty.
QString usageText(CliVerb topic)
{
    if (const VerbHelp* verb = findVerbHelp(topic))
        return verbUsage(*verb);
    return programUsage();
}

// Made from the table, so the message about a missing display names a new command without being
// edited.
QString verbNames()
{
    QStringList names;
    for (const VerbHelp& verb : verbHelp())
        names << verb.name;
    return names.join(QStringLiteral(", "));
}

// Has no line break at its end; the caller adds its own.
QString moreHelpLine()
{
    return QStringLiteral("Подробнее: talvenor --help");
}

// Both values are put in by one arg call, which replaces the marks in a single pass: a "%2" that
// happens to stand in reason is left as it is. Two calls in a row would put the command names
// there.
QString windowNeedsDisplayText(const QString& reason)
{
    return QStringLiteral("talvenor: окну программы нужен графический сеанс. %1\n"
                          "Без окна, в том числе по ssh, работают команды %2: например, "
                          "talvenor check ФАЙЛ.tlv.\n")
               .arg(reason, verbNames()) +
           moreHelpLine() + QLatin1Char('\n');
}

// Writes the page from top to bottom as roff source. Requests have to start a line, so each piece
// ends with a line break before the next begins. Table texts go through roff(), while the markup
// written here is already escaped.
QString manualPageText()
{
    const QString version = QStringLiteral("Talvenor ") + QLatin1String(TALVENOR_VERSION);
    QString page = QStringLiteral(".\\\" The build makes this page from the texts of talvenor --help.\n");
    // The quotes make the program's name with its version, and the two-word title after it, one
    // argument each; unquoted, the words would spread over the next arguments.
    page += QStringLiteral(".TH TALVENOR 1 \"\" \"%1\" \"Команды пользователя\"\n").arg(version);
    // Russian words broken by English patterns read worse than a ragged line.
    page += QStringLiteral(".nh\n");

    page += QStringLiteral(".SH ИМЯ\ntalvenor \\- ") + roff(Summary) + QLatin1Char('\n');

    // Filling is off from here to the .fi after the --version line, so that each call keeps its
    // own line instead of running into one paragraph.
    page += QStringLiteral(".SH ОБЗОР\n.nf\n");
    page += QStringLiteral("\\fBtalvenor\\fR [\\fIФАЙЛ.tlv\\fR]\n");
    // The bold part is the program's name with the command's, "talvenor check", whereas in the
    // usage lines it is "talvenor" alone.
    for (const VerbHelp& verb : verbHelp())
        page += roffSynopsis(verb.synopsis, QStringLiteral("talvenor ") + verb.name) + QLatin1Char('\n');
    page += QStringLiteral("\\fBtalvenor\\fR [\\fIКОМАНДА\\fR] \\fB\\-\\-help\\fR\n");
    page += QStringLiteral("\\fBtalvenor \\-\\-version\\fR\n.fi\n");

    page += QStringLiteral(".SH ОПИСАНИЕ\n") + roff(Description) + QLatin1Char('\n');
    page += QStringLiteral(".PP\n") + roff(ReadOnlyNote) + QLatin1Char('\n');
    page += roffUsageLines(windowLines());

    page += QStringLiteral(".SH КОМАНДЫ\n");
    // One subsection for each command: the call unfilled, then the description as a paragraph,
    // then its options as labelled entries.
    for (const VerbHelp& verb : verbHelp()) {
        page += QStringLiteral(".SS ") + verb.name + QLatin1Char('\n');
        // Filling is turned on again before the description; without the .fi the long description
        // line would not be wrapped.
        page += QStringLiteral(".nf\n") +
                roffSynopsis(verb.synopsis, QStringLiteral("talvenor ") + verb.name) +
                QStringLiteral("\n.fi\n");
        page += QStringLiteral(".PP\n") + roff(verb.description) + QLatin1Char('\n');
        // A command without options, such as check, simply ends after its description.
        for (const OptionHelp& option : verb.options)
            page += QStringLiteral(".TP\n") + roffOption(option.name) + QLatin1Char('\n') +
                    roff(option.text) + QLatin1Char('\n');
    }

    page += QStringLiteral(".SH ПАРАМЕТРЫ\n") + roffUsageLines(helpLines());
    page += QStringLiteral(".SH \"КОД ЗАВЕРШЕНИЯ\"\n") + roff(ExitStatus) + QLatin1Char('\n');
    page += QStringLiteral(".SH ОКРУЖЕНИЕ\n") + roff(DisplayEnvironment) + QLatin1Char('\n');
    page += QStringLiteral(".SH ФАЙЛЫ\n") + roff(DataFiles) + QLatin1Char('\n');

    page += QStringLiteral(".SH ПРИМЕРЫ\n");
    // Kept outside both loops, so it marks the first example of the whole section and not of each
    // command. That one follows the heading directly; each later one needs a .PP to start a
    // paragraph of its own.
    bool first = true;
    for (const VerbHelp& verb : verbHelp()) {
        for (const Example& example : verb.examples) {
            if (!first)
                page += QStringLiteral(".PP\n");
            first = false;
            page += roffExample(example);
        }
    }
    return page;
}
