#pragma once

// Small questionnaires made inside a test: a content database and its template with
// exactly the questions, skills, links and stored answers a case needs, written into
// the program's folder as Talvenor.db and Template.dat.

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class QComboBox;
class QWidget;
class TfrmMain;

struct FixtureQuestion
{
    QString QUID;
    QString Statement;
    QString Question;
    QString Next;
    QString NoJump;
    QString Previous;
};

struct FixtureSkill
{
    qint64 rowid = 0;
    QString QUID;
    int FieldNum = 0;
    int Skill = 0;
    QString Text;
    int Level = 1;
};

class FixtureQuestionnaire
{
public:
    // A question; its statement and wording name its key unless given.
    FixtureQuestionnaire& question(const QString& quid, const QString& next, const QString& noJump,
                                   const QString& previous, const QString& statement = {});
    // A skill row; its rowid is one past the last one unless given, its text names both.
    FixtureQuestionnaire& skill(const QString& quid, int fieldNum, int category, const QString& text = {},
                                qint64 rowid = 0);

    // Template rows to leave out, to model a template that does not match its questionnaire.
    QSet<QString> withoutYes;
    QSet<qint64> withoutUser;
    QSet<int> withoutFields;
    // Answers already stored in the template (and so in every file made from it).
    QSet<QString> answeredYes;
    QMap<qint64, QVariant> storedValues;
    QMap<int, QString> storedComments;

    QVector<FixtureQuestion> questions;
    QVector<FixtureSkill> skills;

    void writeContent(const QString& path) const;
    void writeTemplate(const QString& path) const;
    // Both files into a folder, under the names the program looks for.
    void writeInto(const QString& folder) const;
};

namespace FixtureDb {

// Every row of a statement, each as its columns joined by "|", through a connection of
// its own that is closed again before returning.
QStringList rows(const QString& dbPath, const QString& sql, const QVariantList& values = {});
void exec(const QString& dbPath, const QStringList& statements);
// Records every insert and update of the four assessment tables in a table WriteLog
// (one row per changed row: table name and rowid), so a test can see writes that
// leave values as they were.
void recordWrites(const QString& dbPath);
QStringList writes(const QString& dbPath);

} // namespace FixtureDb

// Types text key by key into a widget, as a person would; also letters beyond Latin-1,
// which QTest::keyClicks cannot send.
void typeText(QWidget* widget, const QString& text);

// The rating view on screen, read through the records that describe it.
namespace ViewOnScreen {

QVector<QComboBox*> selectors(const TfrmMain& form);
// The selector of a skill, by the key it carries; nullptr when none shows it.
QComboBox* selectorOf(const TfrmMain& form, int rowId);
// Field panels that are children of the scroll box, whether or not a record refers to them.
int panelsInScrollBox(const TfrmMain& form);

} // namespace ViewOnScreen
