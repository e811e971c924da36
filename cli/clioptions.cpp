/*
 * Turns the program's arguments into one CliOptions value: a verb with its options and files, a
 * request for help or version, or a sentence saying why the line cannot be run. Help and version
 * are looked for first, then a leading verb hands the remaining arguments to parseVerb, and
 * anything else is taken as a request for the window. Two constant tables drive the matching: one
 * says which options exist and whether they take a value, the other which options each verb
 * accepts. The first error found ends the parse.
 */
#include "clioptions.h"

#include "clihelp.h"
#include "exportformat.h"

#include "talvenorversion.h"

#include <QFileInfo>

#include <algorithm>

namespace {

enum class Option { Output, Format, Jobs, Force, Organization, Position };

struct OptionSpec
{
    Option option;
    QLatin1StringView name;
    // Decides whether parseVerb may take the next argument as the value; when false, even
    // "--force=" is refused.
    bool takesValue;
};

const OptionSpec Options[] = {
    {Option::Output, QLatin1StringView("--output"), true},
    {Option::Format, QLatin1StringView("--format"), true},
    {Option::Jobs, QLatin1StringView("--jobs"), true},
    {Option::Force, QLatin1StringView("--force"), false},
    {Option::Organization, QLatin1StringView("--organization"), true},
    {Option::Position, QLatin1StringView("--position"), true},
};

struct VerbSpec
{
    CliVerb verb;
    QLatin1StringView name;
    // parseVerb tests only membership here, so the order has no effect on parsing.
    QList<Option> options;
};

// Listing an option here is enough for parseVerb to accept and store it. Limits on its value for
// one verb, such as the allowed formats, belong in the switch after the argument loop.
const VerbSpec Verbs[] = {
    {CliVerb::Check, QLatin1StringView("check"), {}},
    {CliVerb::Report,
     QLatin1StringView("report"),
     {Option::Output, Option::Format, Option::Jobs, Option::Organization, Option::Position}},
    {CliVerb::Export, QLatin1StringView("export"), {Option::Format, Option::Output}},
    {CliVerb::Compare,
     QLatin1StringView("compare"),
     {Option::Output, Option::Force, Option::Organization, Option::Position}},
    {CliVerb::List, QLatin1StringView("list"), {Option::Format, Option::Jobs}},
    {CliVerb::History,
     QLatin1StringView("history"),
     {Option::Output, Option::Force, Option::Organization, Option::Position}},
};

const QString EndOfOptions = QStringLiteral("--");

bool isHelp(const QString& arg)
{
    return arg == QLatin1String("--help") || arg == QLatin1String("-h");
}

bool isVersion(const QString& arg)
{
    return arg == QLatin1String("--version") || arg == QLatin1String("-v");
}

// A lone "-" and an empty string do not count as options. A negative number does: "--jobs -3" is
// reported as a missing value, while "--jobs=-3" gets as far as the range check.
bool looksLikeOption(const QString& arg)
{
    return arg.size() > 1 && arg.startsWith(QLatin1Char('-'));
}

// The match is exact and case-sensitive. The result points into the constant table, so it stays
// valid after the call; null means no such verb.
const VerbSpec* findVerb(const QString& arg)
{
    for (const VerbSpec& spec : Verbs) {
        if (arg == spec.name)
            return &spec;
    }
    return nullptr;
}

// Expects the name alone: "--jobs=4" matches nothing until the part from "=" on is cut off.
const OptionSpec* findOption(const QString& name)
{
    for (const OptionSpec& spec : Options) {
        if (name == spec.name)
            return &spec;
    }
    return nullptr;
}

// A lone argument that is not a verb opens the window with that file only when it is
// plainly meant as one, so that a mistyped verb is reported instead of opening a window.
bool looksLikeAssessmentFile(const QString& arg)
{
    return arg.endsWith(QLatin1String(".tlv"), Qt::CaseInsensitive) || QFileInfo::exists(arg);
}

// Everything but the message keeps its default, so verb reads Window here. Callers have to test
// isUsageError() before they act on verb.
CliOptions usageError(const QString& message)
{
    CliOptions options;
    options.usageError = message;
    return options;
}

// The arguments after the verb: options and files, in any order.
CliOptions parseVerb(const VerbSpec& verb, const QStringList& args)
{
    CliOptions options;
    options.verb = verb.verb;
    // Serves two checks: repeated options, and later whether an option was given at all. The
    // stored text cannot answer the second, since a value of blanks is simplified to an empty
    // string.
    QList<Option> seen;
    bool optionsEnded = false;

    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only the first "--" is a separator; a second one falls through to the next branch and
        // becomes a file name.
        if (!optionsEnded && arg == EndOfOptions) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !looksLikeOption(arg)) {
            if (arg.isEmpty())
                return usageError(QStringLiteral("Пустое имя файла в командной строке."));
            options.files.append(arg);
            continue;
        }

        // Cuts at the first "=", so a value may hold more of them: "--output=a=b.json" gives the
        // name "--output" and the value "a=b.json".
        const qsizetype equals = arg.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? arg : arg.left(equals);
        const OptionSpec* option = findOption(name);
        if (!option)
            return usageError(QStringLiteral("Неизвестный параметр «%1».").arg(name));
        if (!verb.options.contains(option->option))
            return usageError(QStringLiteral("Команда %1 не принимает параметр «%2».").arg(verb.name, name));
        if (seen.contains(option->option))
            return usageError(QStringLiteral("Параметр «%1» указан дважды.").arg(name));
        seen.append(option->option);

        QString value;
        if (!option->takesValue) {
            if (equals >= 0)
                return usageError(QStringLiteral("Параметр «%1» указывается без значения.").arg(name));
        } else if (equals >= 0) {
            // This form takes the value unchecked, so it is the way to pass one that begins with a
            // dash.
            value = arg.mid(equals + 1);
        } else if (i + 1 < args.size() && !looksLikeOption(args[i + 1])) {
            // Advancing i consumes the value; otherwise the loop would meet it again and add it to
            // the files.
            value = args[++i];
        } else {
            return usageError(QStringLiteral("После параметра «%1» нужно указать значение.").arg(name));
        }
        // Catches both "--output=" and an empty argument after "--output", which does not look
        // like an option and so was taken as the value.
        if (option->takesValue && value.isEmpty())
            return usageError(QStringLiteral("У параметра «%1» пустое значение.").arg(name));

        switch (option->option) {
        case Option::Output:
            options.output = value;
            break;
        case Option::Format:
            // Lower-cased once here, so "PDF" is accepted and the comparisons below need only one
            // spelling.
            options.format = value.toLower();
            break;
        case Option::Jobs: {
            bool ok = false;
            const int jobs = value.toInt(&ok);
            // Text that is no number or overflows int clears ok. Zero is refused as well, because
            // jobs == 0 already means that the option was not given.
            if (!ok || jobs < 1)
                return usageError(QStringLiteral("Значение «--jobs» должно быть целым числом "
                                                 "не меньше 1, а не «%1».")
                                      .arg(value));
            options.jobs = jobs;
            break;
        }
        case Option::Force:
            options.force = true;
            break;
        case Option::Organization:
            options.organisation = value.simplified();
            break;
        case Option::Position:
            options.position = value.simplified();
            break;
        }
    }

    // Runs after the loop because these rules combine several options, which may come in any
    // order.
    switch (options.verb) {
    case CliVerb::Report:
        // The default is filled in before the checks, so "report --organization X a.tlv" counts as
        // png and is refused below.
        if (options.format.isEmpty())
            options.format = QStringLiteral("png");
        if (options.format != QLatin1String("png") && options.format != QLatin1String("pdf"))
            return usageError(QStringLiteral("Формат «%1» не поддерживается командой report; "
                                             "допустимые форматы: png, pdf.")
                                  .arg(options.format));
        // The image has no room for them: only a document prints the assessor's post.
        if (options.format == QLatin1String("png") &&
            (seen.contains(Option::Organization) || seen.contains(Option::Position)))
            return usageError(QStringLiteral("Организация и должность печатаются только в документе: "
                                             "добавьте --format pdf."));
        break;
    case CliVerb::Export: {
        // A name ending in .csv or .json decides, as it does in the window; the path itself is
        // kept as given, for scripts that read it back.
        const std::optional<ExportFormat> named = exportFormatOfName(options.output);
        // With "out.csv" and no --format this gives csv. A name that decides nothing falls back to
        // json, or keeps the --format given, and then skips the mismatch check below.
        if (options.format.isEmpty())
            options.format = exportExtension(named.value_or(ExportFormat::Json));
        if (options.format != QLatin1String("json") && options.format != QLatin1String("csv"))
            return usageError(QStringLiteral("Формат «%1» не поддерживается командой export; "
                                             "допустимые форматы: json, csv.")
                                  .arg(options.format));
        // A .json file holding CSV fails every program that opens it by its name.
        if (named && exportExtension(*named) != options.format)
            return usageError(QStringLiteral("Имя «%1» говорит о формате %2, а --format задает %3; "
                                             "уберите --format или измените имя.")
                                  .arg(options.output, exportExtension(*named), options.format));
        break;
    }
    case CliVerb::List:
        // Without --format: one line per file for a person to read.
        if (!options.format.isEmpty() && options.format != QLatin1String("json") &&
            options.format != QLatin1String("csv"))
            return usageError(QStringLiteral("Формат «%1» не поддерживается командой list; "
                                             "допустимые форматы: csv, json.")
                                  .arg(options.format));
        break;
    // The remaining verbs do not accept --format, so format stays empty for them.
    default:
        break;
    }

    if (options.verb == CliVerb::Compare) {
        if (options.files.size() != 2)
            return usageError(QStringLiteral("Команде compare нужны ровно два файла оценки."));
    } else if (options.verb == CliVerb::History) {
        if (options.files.size() < 2)
            return usageError(QStringLiteral("Команде history нужны хотя бы два файла оценки ребёнка."));
    } else if (options.verb == CliVerb::List && options.files.isEmpty()) {
        return usageError(QStringLiteral("Команде list нужна папка или хотя бы один файл оценки."));
    } else if (options.files.isEmpty()) {
        return usageError(QStringLiteral("Команде %1 нужен хотя бы один файл оценки.").arg(verb.name));
    }
    return options;
}

} // namespace

CliOptions parseCommandLine(const QStringList& arguments)
{
    // --help and --version win wherever they stand before "--", as in most tools.
    const qsizetype end = arguments.indexOf(EndOfOptions);
    const QStringList beforeEnd = end < 0 ? arguments : arguments.mid(0, end);
    CliOptions options;
    // The scan does not know which arguments are values, so "report --output --help" also asks for
    // help. Tested before version, so help wins when both are given.
    if (std::any_of(beforeEnd.begin(), beforeEnd.end(), isHelp)) {
        // Only the first argument can name the topic: "--help report" shows the usage of the whole
        // program.
        options.verb = CliVerb::Help;
        // "talvenor report --help": that verb's usage.
        if (const VerbSpec* verb = arguments.isEmpty() ? nullptr : findVerb(arguments.first()))
            options.helpTopic = verb->verb;
        return options;
    }
    if (std::any_of(beforeEnd.begin(), beforeEnd.end(), isVersion)) {
        options.verb = CliVerb::Version;
        return options;
    }
    if (arguments.isEmpty())
        return options;

    const QString& first = arguments.first();
    if (const VerbSpec* verb = findVerb(first))
        return parseVerb(*verb, arguments.mid(1));

    // No verb: the window, with at most one file. After "--" an argument is a file
    // whatever it looks like.
    QStringList files;
    // Remembers whether the first file stood after "--". Such a name skips the mistyped-verb
    // check, so "-- check" opens a file called check.
    bool firstIsLiteral = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& arg = arguments[i];
        if (i == end)
            continue;
        const bool literal = end >= 0 && i > end;
        if (!literal && looksLikeOption(arg)) {
            // A known option gets a hint that it belongs after a verb, an unknown one is reported
            // as such; "--jobs=4 a.tlv" gets the hint.
            const QString name = arg.section(QLatin1Char('='), 0, 0);
            if (findOption(name))
                return usageError(
                    QStringLiteral("Параметр «%1» указывается после команды (%2).").arg(name, verbNames()));
            return usageError(QStringLiteral("Неизвестный параметр «%1».").arg(name));
        }
        if (files.isEmpty())
            firstIsLiteral = literal;
        files.append(arg);
    }
    if (files.isEmpty())
        return options;
    // Has to precede the next check, which would report an empty name as an unknown command.
    if (files.first().isEmpty())
        return usageError(QStringLiteral("Пустое имя файла в командной строке."));
    // Comes before the count, so "chek a.tlv b.tlv" is reported as an unknown command and not as
    // too many files.
    if (!firstIsLiteral && !looksLikeAssessmentFile(files.first()))
        return usageError(
            QStringLiteral("Неизвестная команда «%1». Команды: %2.").arg(files.first(), verbNames()));
    if (files.size() > 1)
        return usageError(QStringLiteral("Окно открывает один файл оценки; чтобы обработать "
                                         "несколько, укажите команду (%1).")
                              .arg(verbNames()));
    options.files = files;
    return options;
}

QString versionText()
{
    return QStringLiteral("Talvenor ") + QLatin1String(TALVENOR_VERSION);
}
