#pragma once

#include "scriptedplatform.h"
#include "testdb.h"
#include "unMain.h"
#include "windowdriver.h"

#include <QDir>
#include <QTemporaryDir>
#include <memory>

// A fresh program in a temporary folder: the shipped Talvenor.db and Template.dat are
// copied beside a scripted platform that plays the folder of the executable, so no test
// ever writes into build/bin. The user's settings (last folder, recent files) live in a
// temporary folder of their own for as long as the fixture, also across restart().
class AppFixture
{
    // Declared first: the platform below is made with its path.
    QTemporaryDir m_dir;
    QTemporaryDir m_settingsDir;

public:
    // copyContent false leaves the folder without data files, for tests that bring
    // their own.
    explicit AppFixture(bool copyContent = true);
    ~AppFixture();

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString dir() const { return m_dir.path(); }
    QString settingsDir() const { return m_settingsDir.path(); }
    // The user's documents folder the platform names: a temporary one.
    QString documentsDir() const { return m_settingsDir.filePath(QStringLiteral("Documents")); }
    // Where the file dialogs open while no folder is remembered: Talvenor/ in it.
    QString firstFolder() const
    {
        return QDir::toNativeSeparators(QDir(documentsDir()).filePath(QStringLiteral("Talvenor")));
    }

    // Shows the window: the show step runs, as at program start.
    void show();
    // The program started again, shown, on a machine whose short date format is format (the
    // format is read once, at start).
    void restartWithDateFormat(const QString& format);
    // The program started again, shown: what it remembers comes from the settings.
    void restart();
    // Runs the create command with the dialog answering path (a name in the folder): the button
    // of the file choice screen while it shows, the menu item after.
    void create(const QString& fileName);
    // Runs the open command with the dialog answering path.
    void open(const QString& filePath);
    // A step of the question screen by name: "yes", "no", "next" or "previous" clicks its
    // button; "reopen" opens filePath again and passes its profile. False for any other name.
    bool step(const QString& action, const QString& filePath);
    // The birth date fillProfile() types, as the editor shows it.
    static constexpr const char* BirthDate = "05.03.2018";

    // Types the five texts of the profile and the birth date.
    void fillProfile(const QString& text = QStringLiteral("Иванова"));
    // Create a file, fill the profile and press "Далее": the question screen on question 1.
    QString startNewAssessment(const QString& fileName = QStringLiteral("child.tlv"));

    // The window as the assessor sees it: widgets by their names.
    WindowDriver ui() const { return WindowDriver(form.get()); }

    ScriptedPlatform platform;
    std::unique_ptr<TfrmMain> form;
};
