// Prints how long the rating view takes to build and tear down for a question with 50
// skills over 10 fields, on the offscreen platform, with the program's own routines.
//
// Usage: talvenor_bench_view [--runs N]    (TALVENOR_BENCH_QUICK=1: two runs)
#include "benchmode.h"
#include "questionnairefixture.h"
#include "questionscreen.h"
#include "scriptedplatform.h"
#include "unMain.h"
#include "windowdriver.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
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
    fiftySkillQuestionnaire().writeInto(folder.path());

    // The bench file is remembered in a folder of its own, not in the user's recent files.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       folder.filePath(QStringLiteral("settings")));
    ScriptedPlatform platform(folder.path());
    TfrmMain form(platform);
    const WindowDriver ui(&form);
    form.show();
    platform.answerNextFileDialog(folder.filePath(QStringLiteral("bench.tlv")));
    ui.click(QStringLiteral("btnCreateMatrix"));
    for (const char* name : {"edResSurname", "edResName", "edResPatronymic", "edAsSurname", "edAsName"})
        ui.type(QLatin1String(name), QStringLiteral("Тест"));
    // A birth date other than today's, which a new profile starts with and is asked about.
    ui.type(QStringLiteral("dtAsBirthday"), QStringLiteral("05.03.2018"));
    ui.click(QStringLiteral("btnNextToMain"));
    if (!platform.messages.isEmpty()) {
        std::fprintf(stderr, "the assessment could not start: %s\n",
                     qPrintable(platform.messages.constFirst().text));
        return 1;
    }

    // The question screen's own routines, as the yes answer and a move run them, once the
    // question was answered yes.
    ui.click(QStringLiteral("btnYes"));
    QuestionScreen* questions = ui.find<QuestionScreen>(QStringLiteral("pnlMain"));
    questions->ClearSkillsAway();
    std::vector<double> build;
    std::vector<double> teardown;
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        timer.start();
        questions->ShowSkills();
        QCoreApplication::processEvents();
        build.push_back(timer.nsecsElapsed() / 1e6);
        if (ui.FieldHolders().size() != Fields) {
            std::fprintf(stderr, "expected %d field panels, got %d\n", Fields, int(ui.FieldHolders().size()));
            return 1;
        }
        timer.start();
        questions->ClearSkillsAway();
        QCoreApplication::processEvents();
        teardown.push_back(timer.nsecsElapsed() / 1e6);
    }
    std::printf("\nRating view, %d skills over %d fields, offscreen, %d runs (median)%s:\n",
                Fields * SkillsPerField, Fields, runs, benchmode::label());
    std::printf("  build     %8.1f ms (min %.1f)\n", median(build),
                *std::min_element(build.begin(), build.end()));
    std::printf("  teardown  %8.1f ms (min %.1f)\n", median(teardown),
                *std::min_element(teardown.begin(), teardown.end()));
    std::printf("  together  %8.1f ms\n", median(build) + median(teardown));
    return 0;
}
