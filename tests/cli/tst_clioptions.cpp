/*
 * Drives the command-line layer as plain functions: an argument list without the program name goes
 * into parseCommandLine, and the fields or the usageError of the resulting CliOptions are compared
 * with a table row. Further tests pass the parsed options on to runCommandLine with buffers for
 * streams, or check the help, manual page, point wording and wildcard expansion that surround
 * parsing. The class has no data members, so a slot builds what it needs, and the link between a
 * table and its test is the shared name plus the column names.
 */
#include "clihelp.h"
#include "clioptions.h"
#include "commandline.h"
#include "wildcards.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QtTest>

// Test columns keep their values in QVariant, so the enum has to be a known metatype. The
// declaration must come before the first addColumn or QFETCH that uses CliVerb.
Q_DECLARE_METATYPE(CliVerb)

// The command line as scripts will call it: verbs, options in either form, what is refused.
class TestCliOptions : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds these slots through moc. For a slot X it first runs X_data, if there is one,
    // then calls X once for each row; renaming one without the other leaves the test without its
    // data.
    void parses_data();
    void parses();
    void assessorPost_data();
    void assessorPost();
    void refuses_data();
    void refuses();
    void loneExistingFileOpensWindow();
    void exitStatusAndStreams_data();
    void exitStatusAndStreams();
    void usageNamesEveryVerbAndOption();
    void helpOfOneVerb_data();
    void helpOfOneVerb();
    void manualPageSaysWhatHelpSays();
    void pointsAgreeInNumber_data();
    void pointsAgreeInNumber();
    void wildcardsExpandToFiles_data();
    void wildcardsExpandToFiles();
};

// Values are streamed in the order of the addColumn calls and must match the column types, so a
// new column needs a value in every row here. The expected format is the one after defaults are
// applied: png for report, json for export, empty for the verbs that state none. Jobs of 0 stands
// for an absent --jobs, as the smallest value a user may give is 1.
void TestCliOptions::parses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CliVerb>("verb");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("jobs");
    QTest::addColumn<bool>("force");

    // A typed null string, so that it fits the QString columns. QString compares null and empty as
    // equal, so these rows do not tell the two apart.
    const QString none;
    QTest::newRow("no arguments: the window")
        << QStringList() << CliVerb::Window << QStringList() << none << none << 0 << false;
    // The extension alone makes a lone argument a file for the window: no such file is created
    // here, and none has to exist for parsing to succeed.
    QTest::newRow("one .tlv file: the window with it")
        << QStringList{"Иванов Петя.tlv"} << CliVerb::Window << QStringList{"Иванов Петя.tlv"} << none << none
        << 0 << false;
    QTest::newRow("upper-case extension") << QStringList{"/data/A.TLV"} << CliVerb::Window
                                          << QStringList{"/data/A.TLV"} << none << none << 0 << false;
    // Without the "--" this name would be read as an option because of its dash. It has no .tlv
    // ending either, so the separator alone makes it a file.
    QTest::newRow("file after -- whatever it looks like")
        << QStringList{"--", "-странный"} << CliVerb::Window << QStringList{"-странный"} << none << none << 0
        << false;
    QTest::newRow("--help") << QStringList{"--help"} << CliVerb::Help << QStringList() << none << none << 0
                            << false;
    QTest::newRow("-h") << QStringList{"-h"} << CliVerb::Help << QStringList() << none << none << 0 << false;
    // Asking for help drops what was gathered so far: a.tlv does not appear in the expected files.
    QTest::newRow("help after a verb") << QStringList{"report", "a.tlv", "--help"} << CliVerb::Help
                                       << QStringList() << none << none << 0 << false;
    // Help outranks a usage error. The same unknown option without -h is refused, as the "unknown
    // option" row of refuses_data shows with --colour.
    QTest::newRow("help beside a wrong option") << QStringList{"report", "--bogus", "-h"} << CliVerb::Help
                                                << QStringList() << none << none << 0 << false;
    QTest::newRow("--version") << QStringList{"--version"} << CliVerb::Version << QStringList() << none
                               << none << 0 << false;
    QTest::newRow("-v") << QStringList{"-v"} << CliVerb::Version << QStringList() << none << none << 0
                        << false;
    // Precedence does not depend on position: -v comes first, yet the verb is Help.
    QTest::newRow("help wins over version")
        << QStringList{"-v", "-h"} << CliVerb::Help << QStringList() << none << none << 0 << false;
    QTest::newRow("-h after -- is a file") << QStringList{"check", "--", "-h"} << CliVerb::Check
                                           << QStringList{"-h"} << none << none << 0 << false;

    QTest::newRow("check many files")
        << QStringList{"check", "a.tlv", "b c.tlv", "д.tlv"} << CliVerb::Check
        << QStringList{"a.tlv", "b c.tlv", "д.tlv"} << none << none << 0 << false;
    // Once a verb is given, its file names need no .tlv ending; the extension matters for choosing
    // the window when there is no verb.
    QTest::newRow("check any file name") << QStringList{"check", "x.dat"} << CliVerb::Check
                                         << QStringList{"x.dat"} << none << none << 0 << false;

    QTest::newRow("report: defaults") << QStringList{"report", "a.tlv"} << CliVerb::Report
                                      << QStringList{"a.tlv"} << none << "png" << 0 << false;
    // Files may stand on both sides of the options and keep their order. The word after --jobs is
    // consumed as its value, so "3" is not a file while the following "b.tlv" is.
    QTest::newRow("report: every option, separate values")
        << QStringList{"report", "a.tlv",  "--output", "Отчеты 2024", "--format",
                       "png",    "--jobs", "3",        "b.tlv"}
        << CliVerb::Report << QStringList{"a.tlv", "b.tlv"} << "Отчеты 2024"
        << "png" << 3 << false;
    // The format is stored in lower case whatever was typed, PNG becoming "png", so later code can
    // compare it directly.
    QTest::newRow("report: options with =, before the files")
        << QStringList{"report", "--output=/tmp/out", "--format=PNG", "--jobs=1", "a.tlv"} << CliVerb::Report
        << QStringList{"a.tlv"} << "/tmp/out"
        << "png" << 1 << false;
    QTest::newRow("report: the document") << QStringList{"report", "a.tlv", "--format=PDF"} << CliVerb::Report
                                          << QStringList{"a.tlv"} << none << "pdf" << 0 << false;
    // The first --jobs takes 2 as its value; the second stands after "--" and is a file name, so
    // it does not count as a repeated option.
    QTest::newRow("report: a file after -- that starts with a dash")
        << QStringList{"report", "--jobs", "2", "--", "--jobs"} << CliVerb::Report << QStringList{"--jobs"}
        << none << "png" << 2 << false;

    QTest::newRow("export: json by default") << QStringList{"export", "a.tlv"} << CliVerb::Export
                                             << QStringList{"a.tlv"} << none << "json" << 0 << false;
    QTest::newRow("export: csv asked for")
        << QStringList{"export", "a.tlv", "--format", "csv"} << CliVerb::Export << QStringList{"a.tlv"}
        << none << "csv" << 0 << false;
    // With no --format, the ending of the output name replaces the json default. The ending is
    // matched without regard to case, while the output keeps the user's spelling.
    QTest::newRow("export: csv from the output's name")
        << QStringList{"export", "a.tlv", "b.tlv", "--output", "все.CSV"} << CliVerb::Export
        << QStringList{"a.tlv", "b.tlv"} << "все.CSV"
        << "csv" << 0 << false;
    // The ending .txt stands for neither json nor csv, so there is nothing for --format to
    // contradict and it decides alone.
    QTest::newRow("export: --format for a name of another kind")
        << QStringList{"export", "a.tlv", "--output", "x.txt", "--format", "csv"} << CliVerb::Export
        << QStringList{"a.tlv"} << "x.txt"
        << "csv" << 0 << false;
    QTest::newRow("export: --format agreeing with the name")
        << QStringList{"export", "a.tlv", "--output", "x.JSON", "--format", "json"} << CliVerb::Export
        << QStringList{"a.tlv"} << "x.JSON"
        << "json" << 0 << false;

    QTest::newRow("compare two files") << QStringList{"compare", "a.tlv", "b.tlv"} << CliVerb::Compare
                                       << QStringList{"a.tlv", "b.tlv"} << none << none << 0 << false;
    // --force is a flag and takes no value, so the "b.tlv" after it remains a file. Were it
    // swallowed, compare would be left with one file and be refused.
    QTest::newRow("compare: output and force")
        << QStringList{"compare", "a.tlv", "--force", "b.tlv", "--output", "diff.pdf"} << CliVerb::Compare
        << QStringList{"a.tlv", "b.tlv"} << "diff.pdf" << none << 0 << true;

    // A folder is accepted in place of a file, and the empty format means plain lines; unlike
    // export, list does not fall back to json.
    QTest::newRow("list a folder as lines") << QStringList{"list", "Оценки"} << CliVerb::List
                                            << QStringList{"Оценки"} << none << none << 0 << false;
    QTest::newRow("list: json, two jobs")
        << QStringList{"list", "Оценки", "a.tlv", "--format", "JSON", "--jobs", "2"} << CliVerb::List
        << QStringList{"Оценки", "a.tlv"} << none << "json" << 2 << false;
    QTest::newRow("history of three, forced")
        << QStringList{"history", "a.tlv", "b.tlv", "c.tlv", "--force", "--output", "h.pdf"}
        << CliVerb::History << QStringList{"a.tlv", "b.tlv", "c.tlv"} << "h.pdf" << none << 0 << true;
}

void TestCliOptions::assessorPost_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("organisation");
    QTest::addColumn<QString>("position");
    // Free text is tidied before it is stored: blanks at the ends go and inner runs shrink to one
    // space, so "  ГБОУ   «Школа № 12» " becomes "ГБОУ «Школа № 12»". Report takes these options
    // only together with the pdf format, hence --format in this row.
    QTest::newRow("report document") << QStringList{"report",
                                                    "a.tlv",
                                                    "--format",
                                                    "pdf",
                                                    "--organization",
                                                    "  ГБОУ   «Школа № 12» ",
                                                    "--position=учитель-логопед"}
                                     << "ГБОУ «Школа № 12»"
                                     << "учитель-логопед";
    QTest::newRow("compare, position only")
        << QStringList{"compare", "a.tlv", "b.tlv", "--position", "дефектолог"} << QString() << "дефектолог";
    QTest::newRow("none") << QStringList{"compare", "a.tlv", "b.tlv"} << QString() << QString();
}

void TestCliOptions::assessorPost()
{
    QFETCH(QStringList, arguments);
    const CliOptions options = parseCommandLine(arguments);
    // Checked before the fields, so that a refused command line fails with the parser's own
    // message instead of a puzzling mismatch in an empty field.
    QVERIFY2(!options.isUsageError(), qPrintable(options.usageError));
    QTEST(options.organisation, "organisation");
    QTEST(options.position, "position");
}

void TestCliOptions::parses()
{
    QFETCH(QStringList, arguments);
    const CliOptions options = parseCommandLine(arguments);
    QVERIFY2(!options.isUsageError(), qPrintable(options.usageError));
    QTEST(options.verb, "verb");
    QTEST(options.files, "files");
    QTEST(options.output, "output");
    QTEST(options.format, "format");
    QTEST(options.jobs, "jobs");
    QTEST(options.force, "force");
    // The window and document predicates are checked against the parsed fields in every row, not
    // against a column. A report with --format=PDF must say it draws documents, while the same
    // report with the default png must not; compare and history do so whatever their format.
    QCOMPARE(options.opensWindow(), options.verb == CliVerb::Window);
    // Only the documents need Qt's font database, and so a GUI application.
    QCOMPARE(options.drawsDocuments(), options.verb == CliVerb::Compare || options.verb == CliVerb::History ||
                                           options.format == QLatin1String("pdf"));
}

// Messages are compared in full, so any change of wording must be made here too. A new verb alters
// several rows at once, since the list of verbs is spelled out in the texts for an unknown verb, a
// second window file and a misplaced option.
void TestCliOptions::refuses_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    QTest::newRow("unknown verb")
        << QStringList{"repotr", "a.tlv"}
        << "Неизвестная команда «repotr». Команды: check, report, export, compare, list, history.";
    // This relies on the working folder holding no file called "chek": a lone word that names an
    // existing file opens the window instead of being refused.
    QTest::newRow("lone mistyped verb")
        << QStringList{"chek"}
        << "Неизвестная команда «chek». Команды: check, report, export, compare, list, history.";
    // Verbs are matched exactly, unlike format names and file extensions, where case is ignored.
    QTest::newRow("verbs are lower case")
        << QStringList{"Check", "a.tlv"}
        << "Неизвестная команда «Check». Команды: check, report, export, compare, list, history.";
    QTest::newRow("window with two files")
        << QStringList{"a.tlv", "b.tlv"}
        << "Окно открывает один файл оценки; чтобы обработать несколько, "
           "укажите команду (check, report, export, compare, list, history).";
    QTest::newRow("unknown option without verb")
        << QStringList{"--frobnicate"} << "Неизвестный параметр «--frobnicate».";
    // A known option is told where it belongs, while an unknown one, as in the row above, is
    // simply called unknown. The parser therefore has to recognise option names even before it has
    // a verb.
    QTest::newRow("option before the verb")
        << QStringList{"--output", "d", "report", "a.tlv"}
        << "Параметр «--output» указывается после команды (check, report, export, compare, list, history).";
    QTest::newRow("check without files")
        << QStringList{"check"} << "Команде check нужен хотя бы один файл оценки.";
    // The "2" belongs to --jobs, so no file is left and the count check fails.
    QTest::newRow("report with options only")
        << QStringList{"report", "--jobs", "2"} << "Команде report нужен хотя бы один файл оценки.";
    QTest::newRow("export without files")
        << QStringList{"export", "--format", "csv"} << "Команде export нужен хотя бы один файл оценки.";
    QTest::newRow("compare with one file")
        << QStringList{"compare", "a.tlv"} << "Команде compare нужны ровно два файла оценки.";
    QTest::newRow("compare with three files") << QStringList{"compare", "a.tlv", "b.tlv", "c.tlv"}
                                              << "Команде compare нужны ровно два файла оценки.";
    QTest::newRow("history of one file")
        << QStringList{"history", "a.tlv"} << "Команде history нужны хотя бы два файла оценки ребёнка.";
    // Two files satisfy history, so the option is the sole reason for refusal. An option that
    // exists but does not suit the verb gets a message naming that verb, unlike an unknown option.
    QTest::newRow("history has no --format") << QStringList{"history", "a.tlv", "b.tlv", "--format", "csv"}
                                             << "Команда history не принимает параметр «--format».";
    QTest::newRow("list has no --output") << QStringList{"list", "Оценки", "--output", "x.csv"}
                                          << "Команда list не принимает параметр «--output».";
    QTest::newRow("unknown option") << QStringList{"report", "a.tlv", "--colour"}
                                    << "Неизвестный параметр «--colour».";
    QTest::newRow("short options are not ours")
        << QStringList{"report", "a.tlv", "-o", "d"} << "Неизвестный параметр «-o».";
    QTest::newRow("check takes no options") << QStringList{"check", "a.tlv", "--output", "d"}
                                            << "Команда check не принимает параметр «--output».";
    QTest::newRow("export has no --jobs")
        << QStringList{"export", "a.tlv", "--jobs", "2"} << "Команда export не принимает параметр «--jobs».";
    // No --format is given, so report falls back to png, and an image has no place for the post.
    // The message points to the way out instead of dropping the text silently.
    QTest::newRow("the image has no post")
        << QStringList{"report", "a.tlv", "--organization", "Школа"}
        << "Организация и должность печатаются только в документе: добавьте --format pdf.";
    QTest::newRow("export has no post") << QStringList{"export", "a.tlv", "--position", "логопед"}
                                        << "Команда export не принимает параметр «--position».";
    QTest::newRow("report has no --force")
        << QStringList{"report", "a.tlv", "--force"} << "Команда report не принимает параметр «--force».";
    // Both spellings count as the same option: "--output a" followed by "--output=b" is a repeat,
    // and neither value wins.
    QTest::newRow("option twice") << QStringList{"report", "a.tlv", "--output", "a", "--output=b"}
                                  << "Параметр «--output» указан дважды.";
    QTest::newRow("value missing at the end")
        << QStringList{"report", "a.tlv", "--output"} << "После параметра «--output» нужно указать значение.";
    // The next word is itself an option, so it is not taken as the value. Otherwise --output would
    // become "--jobs" and "2" would turn into a file.
    QTest::newRow("value missing before an option")
        << QStringList{"report", "a.tlv", "--output", "--jobs", "2"}
        << "После параметра «--output» нужно указать значение.";
    // An empty value after "=" is told apart from a missing one, with a message of its own.
    QTest::newRow("empty value") << QStringList{"export", "a.tlv", "--output="}
                                 << "У параметра «--output» пустое значение.";
    QTest::newRow("flag with a value") << QStringList{"compare", "a.tlv", "b.tlv", "--force=yes"}
                                       << "Параметр «--force» указывается без значения.";
    QTest::newRow("jobs zero") << QStringList{"report", "a.tlv", "--jobs", "0"}
                               << "Значение «--jobs» должно быть целым числом не меньше 1, а не «0».";
    // Written with "=", the value is taken as it stands despite its dash, so it reaches the range
    // check.
    QTest::newRow("jobs negative") << QStringList{"report", "a.tlv", "--jobs=-2"}
                                   << "Значение «--jobs» должно быть целым числом не меньше 1, а не «-2».";
    QTest::newRow("jobs not a number")
        << QStringList{"report", "a.tlv", "--jobs", "два"}
        << "Значение «--jobs» должно быть целым числом не меньше 1, а не «два».";
    // Permitted formats depend on the verb: the message lists png and pdf for report, json and csv
    // for export in the next row.
    QTest::newRow("report as docx")
        << QStringList{"report", "a.tlv", "--format", "docx"}
        << "Формат «docx» не поддерживается командой report; допустимые форматы: png, pdf.";
    QTest::newRow("export as xml")
        << QStringList{"export", "a.tlv", "--format", "xml"}
        << "Формат «xml» не поддерживается командой export; допустимые форматы: json, csv.";
    // A .csv file holding JSON, or the reverse, fails the program that opens it by its name.
    QTest::newRow("export: --format against the name")
        << QStringList{"export", "a.tlv", "--output", "x.csv", "--format", "json"}
        << "Имя «x.csv» говорит о формате csv, а --format задает json; уберите --format или измените имя.";
    // Here --format comes before --output, the reverse of the row above, so the two must be
    // compared whatever their order. The message keeps the name as typed but gives its format in
    // lower case.
    QTest::newRow("export: --format against a capital name")
        << QStringList{"export", "a.tlv", "--format=csv", "--output", "Иванов Пётр.JSON"}
        << "Имя «Иванов Пётр.JSON» говорит о формате json, а --format задает csv; уберите --format или "
           "измените имя.";
    // An empty argument is refused even beside a good file. A script that passes an unset variable
    // in quotes gets an error instead of having the gap skipped.
    QTest::newRow("empty file name") << QStringList{"check", "a.tlv", ""}
                                     << "Пустое имя файла в командной строке.";
}

void TestCliOptions::refuses()
{
    QFETCH(QStringList, arguments);
    const CliOptions options = parseCommandLine(arguments);
    QVERIFY(options.isUsageError());
    QTEST(options.usageError, "message");
    // An error must not leave options that would still open the window, for example when two files
    // are given without a verb.
    QVERIFY(!options.opensWindow());
}

// A file the assessor renamed (no .tlv) still opens in the window when it exists, while an
// unknown word that names no file is reported as a mistyped verb.
void TestCliOptions::loneExistingFileOpensWindow()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("оценка копия"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // An empty file is enough: the choice of the window rests on the file's existence, not on its
    // contents.
    file.close();

    const CliOptions options = parseCommandLine({path});
    QVERIFY2(options.opensWindow(), qPrintable(options.usageError));
    QCOMPARE(options.files, QStringList{path});
    // Same folder and same kind of name, but nothing on disk, so this shows that existence makes
    // the difference.
    QVERIFY(parseCommandLine({dir.filePath(QStringLiteral("нет такого"))}).isUsageError());
}

// What reaches which stream, and the exit status, for the verbs that need no assessment.
void TestCliOptions::exitStatusAndStreams_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("out");
    // Despite its name, this column holds the whole expected error text; the test compares it for
    // equality, not as a prefix.
    QTest::addColumn<QString>("errStart");

    QTest::newRow("help on stdout") << QStringList{"-h"} << 0 << usageText() << QString();
    // The format xml would be refused by export, but help wins: status 0, the text on stdout and
    // nothing on stderr.
    QTest::newRow("a verb's help on stdout")
        << QStringList{"export", "--format", "xml", "--help"} << 0 << usageText(CliVerb::Export) << QString();
    QTest::newRow("version on stdout") << QStringList{"--version"} << 0 << "Talvenor 3.1.0a\n" << QString();
    // A usage error gives status 2 and leaves stdout empty, so a script that redirects the output
    // does not find the message among its data.
    QTest::newRow("usage error: the reason, then where to read more")
        << QStringList{"report"} << 2 << QString()
        << "talvenor: Команде report нужен хотя бы один файл оценки.\nПодробнее: talvenor --help\n";
    // The arguments parse correctly; the refusal comes from runCommandLine, because the
    // default-constructed CliServices offers nothing to carry out a comparison. It is reported in
    // the same form and with the same status as a usage error.
    QTest::newRow("compare without a session behind it")
        << QStringList{"compare", "a.tlv", "b.tlv"} << 2 << QString()
        << "talvenor: Команда compare в этой версии недоступна.\nПодробнее: talvenor --help\n";
}

void TestCliOptions::exitStatusAndStreams()
{
    QFETCH(QStringList, arguments);
    // The buffers stand in for stdout and stderr. They are handed over by pointer and read after
    // the call, so they must outlive it.
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    const int status = runCommandLine(parseCommandLine(arguments), CliServices(), {&out, &err, false});
    QTEST(status, "status");
    // Decoding as UTF-8 also fixes the encoding that runCommandLine has to write, since the
    // expected texts are largely Cyrillic.
    QTEST(QString::fromUtf8(out.data()), "out");
    QTEST(QString::fromUtf8(err.data()), "errStart");
}

void TestCliOptions::usageNamesEveryVerbAndOption()
{
    const QString usage = usageText();
    // These are UTF-8 literals, so they are decoded before the search, while QVERIFY2 takes the
    // raw bytes as its failure message.
    for (const char* word : {"talvenor check ФАЙЛ...", "talvenor report ФАЙЛ...", "talvenor export ФАЙЛ...",
                             "talvenor compare ФАЙЛ1 ФАЙЛ2", "talvenor ФАЙЛ.tlv", "--output", "--format",
                             "--jobs N", "--force", "--help, -h", "--version, -v", "json|csv", "png|pdf"})
        QVERIFY2(usage.contains(QString::fromUtf8(word)), word);
    // The assessor's post is an option of the two verbs that make documents, told in their help.
    for (const CliVerb verb : {CliVerb::Report, CliVerb::Compare}) {
        for (const char* word : {"--organization ТЕКСТ", "--position ТЕКСТ"})
            QVERIFY2(usageText(verb).contains(QString::fromUtf8(word)), word);
    }
    QCOMPARE(versionText(), QStringLiteral("Talvenor 3.1.0a"));
    // Laid out for an 80-column terminal.
    for (const QString& line : usage.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

// "talvenor VERB --help": that verb's call, its options and nothing of the other verbs.
void TestCliOptions::helpOfOneVerb_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CliVerb>("verb");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("check") << QStringList{"check", "--help"} << CliVerb::Check
                           << QStringList{"talvenor check ФАЙЛ...", "целостность"};
    // The call is searched for as one unbroken string, so these three options must stay on the
    // first line. With its indent of two it takes 72 columns, within the limit of 80 checked
    // below.
    QTest::newRow("report, -h after a file")
        << QStringList{"report", "a.tlv", "-h"} << CliVerb::Report
        << QStringList{"talvenor report ФАЙЛ... [--output ПАПКА] [--format png|pdf] [--jobs N]",
                       "--output ПАПКА", "--format png|pdf", "--jobs N", "«имя (2).pdf»"};
    QTest::newRow("export, beside a wrong option")
        << QStringList{"export", "--bogus", "--help"} << CliVerb::Export
        << QStringList{"talvenor export ФАЙЛ...", "--format json|csv", "--output ПУТЬ", "стандартный вывод"};
    QTest::newRow("compare") << QStringList{"compare", "--help"} << CliVerb::Compare
                             << QStringList{"talvenor compare ФАЙЛ1 ФАЙЛ2", "--output ПУТЬ", "--force",
                                            "разные дети"};
}

void TestCliOptions::helpOfOneVerb()
{
    QFETCH(QStringList, arguments);
    QFETCH(CliVerb, verb);
    QFETCH(QStringList, words);
    const CliOptions options = parseCommandLine(arguments);
    // On a help request the verb field turns into Help and the verb that was typed moves to
    // helpTopic, which then selects the text.
    QCOMPARE(options.verb, CliVerb::Help);
    QCOMPARE(options.helpTopic, verb);

    const QString help = usageText(options.helpTopic);
    // Fixes the layout that manualPageSaysWhatHelpSays relies on: a heading line first, then the
    // indented call. The closing space makes sure the whole verb is matched.
    QVERIFY(help.startsWith(QStringLiteral("Использование:\n  talvenor ") + arguments.first() +
                            QLatin1Char(' ')));
    for (const QString& word : words)
        QVERIFY2(help.contains(word), qPrintable(word));
    // The program name is part of the search, so the text may use another verb's name in prose as
    // long as it does not show that verb's call.
    for (const char* other : {"check", "report", "export", "compare"}) {
        if (arguments.first() != QLatin1String(other))
            QVERIFY2(!help.contains(QStringLiteral("talvenor ") + QLatin1String(other)), other);
    }
    QVERIFY(help.contains(QStringLiteral("--help, -h")));
    QVERIFY(help.contains(QStringLiteral("Код завершения: 0")));
    // QString::size counts UTF-16 units, not bytes, so a Cyrillic letter counts as one column here
    // although it takes two bytes in UTF-8.
    for (const QString& line : help.split(QLatin1Char('\n')))
        QVERIFY2(line.size() <= 80, qPrintable(line));
}

// The manual page is made from the same texts: each verb's call and its description as --help
// prints them, once roff's markup is taken off.
void TestCliOptions::manualPageSaysWhatHelpSays()
{
    const QString page = manualPageText();
    QVERIFY(page.contains(QStringLiteral(".TH TALVENOR 1 \"\" \"Talvenor 3.1.0a\"")));
    QVERIFY(page.contains(QStringLiteral("\n.SH ИМЯ\ntalvenor \\- ")));
    // Every line a request or text: none that roff would take for a request by mistake.
    for (const QString& line : page.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        // roff reads a line that begins with a dot as a request, so text wrapped just before
        // ".tlv" would vanish from the printed page. The pattern wants a listed request followed
        // by a space or the end of the line, which such text fails.
        if (line.startsWith(QLatin1Char('.')))
            QVERIFY2(QRegularExpression(QStringLiteral("^\\.(\\\\\"|TH|SH|SS|PP|TP|RS|RE|nf|fi|nh)( |$)"))
                         .match(line)
                         .hasMatch(),
                     qPrintable(line));
    }

    QString plain = page;
    // The order matters: "\e" is turned into a backslash last. Done first, "\efB", which prints as
    // a literal \fB, would become a font escape and be removed, and "\e-" would lose its
    // backslash.
    plain.remove(QRegularExpression(QStringLiteral("\\\\f[BIR]")));
    plain.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    plain.replace(QStringLiteral("\\e"), QStringLiteral("\\"));
    // Collapses line breaks and indents into single spaces, so that the page and the help may wrap
    // the same sentence at different places.
    const auto words = [](const QString& text) { return text.simplified(); };
    const QString pageWords = words(plain);
    for (CliVerb verb : {CliVerb::Check, CliVerb::Report, CliVerb::Export, CliVerb::Compare, CliVerb::List,
                         CliVerb::History}) {
        const QStringList paragraphs = usageText(verb).split(QStringLiteral("\n\n"));
        const QString synopsis = words(paragraphs.value(0).section(QLatin1Char('\n'), 1));
        const QString description = words(paragraphs.value(1));
        QVERIFY2(pageWords.contains(synopsis), qPrintable(synopsis));
        QVERIFY2(pageWords.contains(description), qPrintable(description));
    }
    // The last paragraph of the general help must be on the page as well.
    QVERIFY(pageWords.contains(words(usageText().section(QStringLiteral("\n\n"), -1))));
}

// Russian picks the noun form by the last digit: 1 takes "балл", 2 to 4 take "балла", the rest
// "баллов". Endings 11 to 14 are the exception and take "баллов", so 111 differs from 21 while 104
// follows 4. The sign must not affect the choice: in C++ -22 % 10 is -2, yet the text has to be
// "-22 балла".
void TestCliOptions::pointsAgreeInNumber_data()
{
    QTest::addColumn<qint64>("points");
    QTest::addColumn<QString>("text");
    // The casts are needed because a streamed value must have exactly the column's type; a bare
    // int would be rejected at run time.
    QTest::newRow("0") << qint64(0) << "0 баллов";
    QTest::newRow("1") << qint64(1) << "1 балл";
    QTest::newRow("2") << qint64(2) << "2 балла";
    QTest::newRow("4") << qint64(4) << "4 балла";
    QTest::newRow("5") << qint64(5) << "5 баллов";
    QTest::newRow("11") << qint64(11) << "11 баллов";
    QTest::newRow("12") << qint64(12) << "12 баллов";
    QTest::newRow("21") << qint64(21) << "21 балл";
    QTest::newRow("104") << qint64(104) << "104 балла";
    QTest::newRow("111") << qint64(111) << "111 баллов";
    QTest::newRow("160") << qint64(160) << "160 баллов";
    // Files changed by other means may hold values the program never writes.
    QTest::newRow("-22") << qint64(-22) << "-22 балла";
    // 80 times 2147483647 is 171798691760, which does not fit in 32 bits, so the count has to stay
    // qint64 all the way to the text. It ends in 60, hence "баллов".
    QTest::newRow("80 of the largest int") << qint64(171798691760) << "171798691760 баллов";
}

void TestCliOptions::pointsAgreeInNumber()
{
    QFETCH(qint64, points);
    QTEST(pointsText(points), "text");
}

// What a Windows shell leaves to the program; "@" stands for the test's own folder.
void TestCliOptions::wildcardsExpandToFiles_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");
    // Matches come out sorted and take the pattern's place, with the words around them unmoved.
    // The folder "папка.tlv" fits the pattern too and is left out because it is not a file.
    QTest::newRow("every .tlv, by name, folders left out")
        << QStringList{"report", "@/*.tlv", "--jobs", "2"}
        << QStringList{"report", "@/а.tlv", "@/б б.tlv", "--jobs", "2"};
    // "?" stands for exactly one character: "а" fits, the three characters of "б б" do not.
    QTest::newRow("one character") << QStringList{"@/?.tlv"} << QStringList{"@/а.tlv"};
    QTest::newRow("no match stays, to be reported missing")
        << QStringList{"@/*.xyz"} << QStringList{"@/*.xyz"};
    // One of these exists and the other does not; without a wildcard neither is looked up or
    // dropped.
    QTest::newRow("plain names stay")
        << QStringList{"@/в.dat", "@/нет.tlv"} << QStringList{"@/в.dat", "@/нет.tlv"};
    // The pattern would match real files, but a word that starts with a dash is passed on
    // untouched.
    QTest::newRow("options stay") << QStringList{"--output=@/*.tlv"} << QStringList{"--output=@/*.tlv"};
}

void TestCliOptions::wildcardsExpandToFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Created with "б б" before "а", so the order expected above cannot come from the order of
    // creation. Each file is left empty and closes when its QFile goes out of scope.
    for (const char* name : {"б б.tlv", "а.tlv", "в.dat"}) {
        QFile file(dir.filePath(QString::fromUtf8(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("папка.tlv")));
    // Takes its list by value, so the replacement works on a copy. Arguments and expected words go
    // through the same substitution, which keeps the random folder name out of the tables.
    auto rooted = [&](QStringList list) {
        list.replaceInStrings(QStringLiteral("@"), dir.path());
        return list;
    };
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    QCOMPARE(expandFileWildcards(rooted(arguments)), rooted(expected));
}

// Runs under QCoreApplication, so these tests need no display, and the code they call must work
// without a GUI application. The .moc include that follows is required because a Q_OBJECT class is
// defined in a source file, and it must come after that class.
QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_clioptions.moc"
