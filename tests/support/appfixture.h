#pragma once

#include "scriptedplatform.h"
#include "unMain.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>
#include <memory>
#include <stdexcept>

// Runs body with a connection of its own to the SQLite file at dbPath, so tests check
// what was really written, and removes the connection afterwards.
template <typename Body> auto withTestConnection(const QString& dbPath, Body&& body)
{
    static int counter = 0;
    const QString name = QStringLiteral("test-connection-%1").arg(++counter);
    struct Remover
    {
        QString name;
        ~Remover() { QSqlDatabase::removeDatabase(name); }
    } remover{name};
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(dbPath);
    if (!db.open())
        throw std::runtime_error(db.lastError().text().toStdString());
    auto result = body(db);
    db.close();
    return result;
}

// A fresh program in a temporary folder: the shipped Talvenor.db and Template.dat are
// copied beside a scripted platform that plays the folder of the executable, so no test
// ever writes into build/bin.
class AppFixture
{
    // Declared first: the platform below is made with its path.
    QTemporaryDir m_dir;

public:
    // copyContent false leaves the folder without data files, for tests that bring
    // their own.
    explicit AppFixture(bool copyContent = true);
    ~AppFixture();

    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString dir() const { return m_dir.path(); }

    // Shows the window: the show step runs, as at program start.
    void show();
    // The program started again, shown, on a machine whose short date format is format (the
    // format is read once, at start).
    void restartWithDateFormat(const QString& format);
    // Runs the create command with the dialog answering path (a name in the folder).
    void create(const QString& fileName);
    // Runs the open command with the dialog answering path.
    void open(const QString& filePath);
    // Fills the five texts of the profile.
    void fillProfile(const QString& text = QStringLiteral("Иванова"));
    // Create a file, fill the profile and press "Далее": the question screen on question 1.
    QString startNewAssessment(const QString& fileName = QStringLiteral("child.tlv"));

    // Reads one value from an assessment or content file through a connection of its own.
    static QVariant readValue(const QString& dbPath, const QString& sql, const QVariantList& values = {});
    static void execSql(const QString& dbPath, const QString& sql, const QVariantList& values = {});

    ScriptedPlatform platform;
    std::unique_ptr<TfrmMain> form;
};
