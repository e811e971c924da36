// Checks the questionnaire source and builds Talvenor.db and Template.dat from it.
// Every problem is printed as "source:line: message"; with any problem nothing is written.

#include "datafilewriter.h"
#include "questionnaireparser.h"
#include "questionnairevalidator.h"
#include "skillkeycheck.h"
#include "textfitcheck.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

namespace {

// One stream serves the whole run. Each message ends with Qt::endl, which flushes it, so nothing
// waits in the buffer when main returns.
QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

// Works as a chain of gates: arguments, reading, checks, then writing. Returns 2 for unusable
// arguments, 1 for content problems or a failed write, and 0 when the check passed or both files
// were written.
int main(int argc, char* argv[])
{
    // Text widths are measured in the window font, which needs a GUI application; the build
    // never needs a display for it.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("contentbuild"));

    QCommandLineParser options;
    options.setApplicationDescription(
        QStringLiteral("Проверяет исходный текст анкеты и строит из него Talvenor.db и "
                       "Template.dat."));
    options.addHelpOption();
    const QCommandLineOption outOption(QStringLiteral("out"), QStringLiteral("Папка, куда записать файлы."),
                                       QStringLiteral("папка"));
    const QCommandLineOption draftOption(
        QStringLiteral("draft"),
        QStringLiteral("Черновик: не требовать охвата всех 80 полей и всех категорий."));
    const QCommandLineOption checkOnlyOption(QStringLiteral("check"),
                                             QStringLiteral("Только проверить, ничего не писать."));
    const QCommandLineOption revisionsOption(
        QStringLiteral("revisions"),
        QStringLiteral("Папка опубликованных редакций (questionnaire-N.txt); по умолчанию revisions "
                       "рядом с исходным файлом."),
        QStringLiteral("папка"));
    options.addOption(outOption);
    options.addOption(revisionsOption);
    options.addOption(draftOption);
    options.addOption(checkOnlyOption);
    options.addPositionalArgument(QStringLiteral("source"), QStringLiteral("Исходный текст анкеты (UTF-8)."));
    // Ends the program itself on --help or an unknown option, so the code below sees only options
    // declared above.
    options.process(app);

    const QStringList sources = options.positionalArguments();
    const bool checkOnly = options.isSet(checkOnlyOption);
    // --out may be missing only with --check. When both are given, --check wins and nothing is
    // written.
    if (sources.size() != 1 || (!checkOnly && !options.isSet(outOption))) {
        err() << "Укажите один исходный файл анкеты и папку --out (или --check)." << Qt::endl;
        return 2;
    }
    const QString source = sources.first();

    const ParsedQuestionnaire parsed = readQuestionnaireFile(source);
    // The default folder is resolved against the source file, not the working directory:
    // content/q.txt gives content/revisions wherever the build is started.
    const QString revisionsFolder =
        options.isSet(revisionsOption)
            ? options.value(revisionsOption)
            : QFileInfo(source).absoluteDir().filePath(QStringLiteral("revisions"));
    // Published revisions are read for their keys only: their texts predate today's checks.
    const PublishedRevisions published = readPublishedRevisions(revisionsFolder);
    ContentProblems problems = parsed.problems + published.problems;
    // The checks below need a questionnaire and revisions that were read without a problem. One
    // unreadable line therefore holds back their findings until it is corrected, and a later run
    // may report more.
    if (problems.isEmpty()) {
        const ValidationScope scope =
            options.isSet(draftOption) ? ValidationScope::Draft : ValidationScope::Complete;
        problems += checkSkillKeys(parsed.questionnaire, published.revisions, scope);
        problems += validateQuestionnaire(parsed.questionnaire, scope);
        problems += checkTextFits(parsed.questionnaire);
    }
    for (const ContentProblem& problem : problems)
        err() << formatProblem(source, problem) << Qt::endl;
    if (!problems.isEmpty()) {
        err() << "Анкета не прошла проверку (ошибок: " << problems.size() << "); файлы не записаны."
              << Qt::endl;
        return 1;
    }
    // Must come before the output folder is read, since --out may be unset here.
    if (checkOnly)
        return 0;

    const QString folder = options.value(outOption);
    QString error;
    QList<Questionnaire> earlier;
    // All published revisions can be passed on, because writeContent() skips those not below the
    // source's own. With a source at revision 3 and revisions 1, 2 and 3 published, only the
    // skills of 1 and 2 are stored.
    for (const PublishedRevision& revision : published.revisions)
        earlier.append(revision.questionnaire);
    // The folder has to exist first, as SQLite creates a file but not its directory.
    // writeDataFiles() fills temporary files and renames them once both are complete, so a failure
    // while filling them leaves earlier data files untouched.
    if (!QDir().mkpath(folder) || !writeDataFiles(parsed.questionnaire, folder, &error, earlier)) {
        err() << "Не удалось записать файлы в " << folder << ": " << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "Анкета, редакция " << parsed.questionnaire.revision << ": вопросов "
                        << parsed.questionnaire.questions.size() << ", навыков "
                        << parsed.questionnaire.skillCount() << "; записаны " << ContentDatabaseFileName
                        << " и " << TemplateFileName << " в " << QDir::toNativeSeparators(folder) << Qt::endl;
    return 0;
}
