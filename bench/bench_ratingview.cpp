// Prints how long each rating view (the design's field panels and the compact list) takes to
// build and tear down, on the offscreen platform, with the program's own routines: for the
// largest question of the shipped questionnaire (3а, 30 skills over 6 fields) and for a question
// with 50 skills over 10 fields.
//
// Usage: talvenor_bench_view [--runs N]    (TALVENOR_BENCH_QUICK=1: two runs)
#include "benchmode.h"
#include "questionnairefixture.h"
#include "questionscreen.h"
#include "scriptedplatform.h"
#include "unMain.h"
#include "windowdriver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSettings>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr int Fields = 10;
constexpr int SkillsPerField = 5;

// One question whose 50 skills lie in fields 13..22, five each, two categories per field.
FixtureQuestionnaire fiftySkillQuestionnaire()
{
    FixtureQuestionnaire questionnaire;
    questionnaire.question(QStringLiteral("1"), QStringLiteral("C!"), QStringLiteral("C!"),
                           QStringLiteral("A_"), QStringLiteral("Просьбы"));
    for (int field = 0; field < Fields; ++field) {
        for (int i = 0; i < SkillsPerField; ++i)
            questionnaire.skill(
                QStringLiteral("1"), 13 + field, i < 3 ? 5 : 6,
                QStringLiteral("Навык %1 поля %2: тянет руку к предмету").arg(i + 1).arg(13 + field));
    }
    return questionnaire;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Builds and tears down the view of the question on screen runs times, in the design's view and
// in the compact list; prints the medians. Returns false when a build shows another number of
// skills than expected.
bool measureViews(const WindowDriver& ui, const char* what, int skills, int runs)
{
    QuestionScreen* questions = ui.find<QuestionScreen>(QStringLiteral("pnlMain"));
    std::printf("\n%s, offscreen, %d runs (median)%s:\n", what, runs, benchmode::label());
    for (const bool compact : {false, true}) {
        ui.useCompactView(compact);
        questions->ClearSkillsAway();
        std::vector<double> build;
        std::vector<double> teardown;
        QElapsedTimer timer;
        for (int i = 0; i < runs; ++i) {
            timer.start();
            questions->ShowSkills();
            QCoreApplication::processEvents();
            build.push_back(timer.nsecsElapsed() / 1e6);
            if (ui.ratingControls().size() != skills) {
                std::fprintf(stderr, "expected %d skills, the view shows %d\n", skills,
                             int(ui.ratingControls().size()));
                return false;
            }
            timer.start();
            questions->ClearSkillsAway();
            QCoreApplication::processEvents();
            teardown.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::printf("  %-14s build %6.1f ms (min %.1f), teardown %5.1f ms (min %.1f)\n",
                    compact ? "compact list" : "design's view", median(build),
                    *std::min_element(build.begin(), build.end()), median(teardown),
                    *std::min_element(teardown.begin(), teardown.end()));
    }
    ui.useCompactView(false);
    return true;
}

// A window on question 1 of the questionnaire in folder, in a new assessment file.
bool startAssessment(const QString& folder, ScriptedPlatform& platform, TfrmMain& form)
{
    const WindowDriver ui(&form);
    form.show();
    platform.answerNextFileDialog(QDir(folder).filePath(QStringLiteral("bench.tlv")));
    ui.click(QStringLiteral("btnCreateMatrix"));
    for (const char* name : {"edResSurname", "edResName", "edResPatronymic", "edAsSurname", "edAsName"})
        ui.type(QLatin1String(name), QStringLiteral("Тест"));
    // A birth date other than today's, which a new profile starts with and is asked about.
    ui.type(QStringLiteral("dtAsBirthday"), QStringLiteral("05.03.2018"));
    ui.click(QStringLiteral("btnNextToMain"));
    if (!platform.messages.isEmpty()) {
        std::fprintf(stderr, "the assessment could not start: %s\n",
                     qPrintable(platform.messages.constFirst().text));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int runs = benchmode::runs(argc, argv, 20, 2);
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "cannot prepare a folder for the data files\n");
        return 1;
    }
    // The bench file is remembered in a folder of its own, not in the user's recent files.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       folder.filePath(QStringLiteral("settings")));

    // The shipped questionnaire, walked by «Следующий» to its largest question and answered yes.
    {
        const QString shipped = folder.filePath(QStringLiteral("shipped"));
        QDir().mkpath(shipped);
        try {
            copyShippedDataFiles(shipped);
        } catch (const std::exception& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
        ScriptedPlatform platform(shipped);
        TfrmMain form(platform);
        const WindowDriver ui(&form);
        if (!startAssessment(shipped, platform, form))
            return 1;
        for (int guard = 0; ui.label(QStringLiteral("lblQUID"))->text() != QStringLiteral("3а"); ++guard) {
            if (guard > 100) {
                std::fprintf(stderr, "the questionnaire has no question 3а\n");
                return 1;
            }
            ui.click(QStringLiteral("btnNext"));
        }
        ui.click(QStringLiteral("btnYes"));
        if (!measureViews(ui, "Question 3а, 30 skills over 6 fields", 30, runs))
            return 1;
    }

    const QString fifty = folder.filePath(QStringLiteral("fifty"));
    QDir().mkpath(fifty);
    fiftySkillQuestionnaire().writeInto(fifty);
    ScriptedPlatform platform(fifty);
    TfrmMain form(platform);
    const WindowDriver ui(&form);
    if (!startAssessment(fifty, platform, form))
        return 1;
    ui.click(QStringLiteral("btnYes"));
    if (!measureViews(ui, "50 skills over 10 fields", Fields * SkillsPerField, runs))
        return 1;
    return 0;
}
