#pragma once

#include "appfixture.h"
#include "questionnairefixture.h"

#include <QObject>

#include <memory>

// What the window test suites share: each case gets a fresh program in a folder without data
// files, and ends with a check that every dialog answer it queued was used.
class WindowTestCase : public QObject
{
    Q_OBJECT

protected:
    // Called by init() once the program exists: a suite's own preparation.
    virtual void prepare() {}
    // Writes the questionnaire beside the program and starts a new assessment in fileName:
    // the question screen on question 1, without a message box.
    void start(const FixtureQuestionnaire& questionnaire,
               const QString& fileName = QStringLiteral("child.tlv"));

    std::unique_ptr<AppFixture> app;
    // The assessment file start() made.
    QString file;

private slots:
    void init();
    void cleanup();
};
