/*
 * Gives each test case its own program: Qt Test runs init before and cleanup after every case, and
 * cleanup checks the queued answers before the reset destroys the fixture holding them.
 */
#include "windowtestcase.h"

#include <QTest>

void WindowTestCase::init()
{
    app = std::make_unique<AppFixture>(false);
    file.clear();
    prepare();
}

void WindowTestCase::cleanup()
{
    QVERIFY2(app->platform.allAnswersUsed(), "a queued dialog answer was not used");
    app.reset();
}

void WindowTestCase::start(const FixtureQuestionnaire& questionnaire, const QString& fileName)
{
    questionnaire.writeInto(app->dir());
    file = app->startNewAssessment(fileName);
    QVERIFY(app->platform.messages.isEmpty());
}
