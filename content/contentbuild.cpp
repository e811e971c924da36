// Checks the questionnaire source and builds Talvenor.db and Template.dat from it.
// Every problem is printed as "source:line: message"; with any problem nothing is written.

#include "datafilewriter.h"
#include "questionnaireparser.h"
#include "questionnairevalidator.h"
#include "textfitcheck.h"

#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTextStream>

namespace {

QTextStream& err()
{
    static QTextStream stream(stderr);
    return stream;
}

} // namespace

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
    options.addOption(outOption);
    options.addOption(draftOption);
    options.addOption(checkOnlyOption);
    options.addPositionalArgument(QStringLiteral("source"), QStringLiteral("Исходный текст анкеты (UTF-8)."));
    options.process(app);

    const QStringList sources = options.positionalArguments();
    const bool checkOnly = options.isSet(checkOnlyOption);
    if (sources.size() != 1 || (!checkOnly && !options.isSet(outOption))) {
        err() << "Укажите один исходный файл анкеты и папку --out (или --check)." << Qt::endl;
        return 2;
    }
    const QString source = sources.first();

    const ParsedQuestionnaire parsed = readQuestionnaireFile(source);
    ContentProblems problems = parsed.problems;
    if (problems.isEmpty()) {
        const ValidationScope scope =
            options.isSet(draftOption) ? ValidationScope::Draft : ValidationScope::Complete;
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
    if (checkOnly)
        return 0;

    const QString folder = options.value(outOption);
    QString error;
    if (!QDir().mkpath(folder) || !writeDataFiles(parsed.questionnaire, folder, &error)) {
        err() << "Не удалось записать файлы в " << folder << ": " << error << Qt::endl;
        return 1;
    }
    QTextStream(stdout) << "Анкета: вопросов " << parsed.questionnaire.questions.size() << ", навыков "
                        << parsed.questionnaire.skillCount() << "; записаны " << ContentDatabaseFileName
                        << " и " << TemplateFileName << " в " << QDir::toNativeSeparators(folder) << Qt::endl;
    return 0;
}
