// Opening a file of another questionnaire revision in the window: an older file is brought up
// to date when the assessor agrees (a copy first, ratings moved by key, asked once), or opened
// read-only; a newer one is never written; an unknown one opens with a warning.
#include "appfixture.h"
#include "assessmentcontroller.h"
#include "contentstore.h"
#include "datafilewriter.h"
#include "questionnaireparser.h"
#include "questionnairerevisions.h"
#include "revisionfiles.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// TALVENOR_SOURCE_DIR is a compile-time macro joined to the literal, so the text of revision 1
// comes from the source tree and not from the fixture's folder.
const QString revisionOneSource =
    QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/questionnaire-1.txt");

// Flattens the skills question by question in file order. The order matters:
// olderFileIsUpdatedOnce takes the skill of old row n from index n - 1.
QList<SourceSkill> revisionOneSkills()
{
    QList<SourceSkill> skills;
    for (const SourceQuestion& q : readQuestionnaireFile(revisionOneSource).questionnaire.questions)
        skills += q.skills;
    return skills;
}

// A file that cannot be opened gives an empty array, the same as a file with no bytes.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Adds the question flag of each recorded message as 0 or 1: three messages with one question
// among them give 1. Messages dropped by clearMessages no longer count.
int questionsAsked(const ScriptedPlatform& platform)
{
    int asked = 0;
    for (const ScriptedPlatform::Message& message : platform.messages)
        asked += message.question;
    return asked;
}

} // namespace

class TestRevisionOpen : public QObject
{
    Q_OBJECT

private slots:
    void olderFileIsUpdatedOnce();
    void olderFileKeptAsItIsOpensReadOnly();
    void olderFileKeptCanBeWalkedAndReported();
    void newerFileIsNotWritten();
    void unknownFileOpensWithAWarning();
};

void TestRevisionOpen::olderFileIsUpdatedOnce()
{
    AppFixture app;
    app.show();
    const QList<SourceSkill> one = revisionOneSkills();
    // Each pair is an old row and its rating: row 1 holds 2, row 100 holds 1, row 282 holds 2. The
    // same pairs are looked up again after the update.
    const QString path =
        RevisionFiles::revisionOneFile(app.path(QStringLiteral("Петя.tlv")), {{1, 2}, {100, 1}, {282, 2}});
    const QByteArray before = bytesOf(path);

    // The answer is queued before the file is opened, because the question comes up inside open.
    app.platform.answerNextQuestion(true);
    app.open(path);
    QCOMPARE(questionsAsked(app.platform), 1);
    QVERIFY(app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(!app.ui().controller()->isReadOnly());
    // The copy must equal the bytes read before opening, which holds only if it is made ahead of
    // the first change to the file.
    QCOMPARE(bytesOf(app.path(QStringLiteral("Петя (вопросник 1).tlv"))), before);
    const QString notice = app.platform.messages.constLast().text;
    QVERIFY2(notice.contains(QStringLiteral("Петя (вопросник 1).tlv")), qPrintable(notice));

    // Each rating under the row its key takes today.
    ContentStore content;
    // The revisions are read from the content database in the fixture's folder.
    content.connect(app.path(QStringLiteral("Talvenor.db")));
    const QuestionnaireRevisions revisions = QuestionnaireRevisions::read(content);
    for (const auto& [oldRow, value] : QList<std::pair<int, int>>{{1, 2}, {100, 1}, {282, 2}}) {
        // Old rows count from 1 and the list from 0, so old row 100 takes its key from index 99.
        // That key, not the number 100, then gives the row in the current revision.
        const int row = revisions.rowOf(revisions.current(), one.at(oldRow - 1).key);
        // A key without a positive row in the current revision has no rating to compare, so it is
        // passed over.
        if (row > 0)
            QCOMPARE(
                TestDb::value(path, QStringLiteral("SELECT Value FROM User WHERE rowid = ?"), {row}).toInt(),
                value);
    }
    QCOMPARE(app.ui().lineEdit(QStringLiteral("edAsName"))->text(), QStringLiteral("Петя"));

    // A second opening asks nothing.
    app.platform.clearMessages();
    // With the messages cleared and no answer queued, what is recorded from here on belongs to the
    // second opening alone.
    app.open(path);
    QCOMPARE(questionsAsked(app.platform), 0);
    QVERIFY(app.platform.messages.isEmpty());
    QVERIFY(!app.ui().controller()->isReadOnly());
    // The single yes queued at the start was used by the first opening.
    QVERIFY(app.platform.allAnswersUsed());
}

// The answer no leaves the file as it was: the window opens it read-only, says so in its last
// message, and still lets the assessor go on from the profile to the main screen.
void TestRevisionOpen::olderFileKeptAsItIsOpensReadOnly()
{
    AppFixture app;
    app.show();
    const QString path = RevisionFiles::revisionOneFile(app.path(QStringLiteral("Петя.tlv")), {{5, 2}});
    const QByteArray before = bytesOf(path);

    app.platform.answerNextQuestion(false);
    app.open(path);
    QVERIFY(app.ui().widget(QStringLiteral("pnlProfile"))->isVisible());
    QVERIFY(app.ui().controller()->isReadOnly());
    QVERIFY(app.platform.messages.constLast().text.contains(QStringLiteral("только для чтения")));
    // The profile as stored goes on: nothing is written.
    app.ui().click(QStringLiteral("btnNextToMain"));
    QVERIFY(app.ui().widget(QStringLiteral("pnlMain"))->isVisible());
    // The file is closed before its bytes are compared, so a write made on closing would show as
    // well.
    app.ui().controller()->closeFile();
    QCOMPARE(bytesOf(path), before);
    // Declining must not leave the copy that an agreed update makes.
    QVERIFY(!QFile::exists(app.path(QStringLiteral("Петя (вопросник 1).tlv"))));
    QVERIFY(app.platform.allAnswersUsed());
}

// An older file kept as it is: three questions answered yes are walked with their views, the
// report image and the report document are made, and not a byte of the file changes.
void TestRevisionOpen::olderFileKeptCanBeWalkedAndReported()
{
    AppFixture app;
    app.show();
    // The first three question numbers of revision 1 become the file's walk, and the loop below
    // expects them on screen in this order.
    const QStringList questions = RevisionFiles::revisionOneQuestions().mid(0, 3);
    const QString path = RevisionFiles::revisionOneFile(app.path(QStringLiteral("Петя.tlv")),
                                                        {{1, 2}, {5, 1}, {9, 2}}, questions);
    // Only the digest is kept, so a mismatch prints a short value instead of the whole file.
    const QByteArray before = QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256);

    app.platform.answerNextQuestion(false);
    app.open(path);
    QVERIFY(app.ui().controller()->isReadOnly());
    // Drops the question and what was said on opening, so that the check after the walk sees only
    // messages raised by the walk.
    app.platform.clearMessages();
    app.ui().click(QStringLiteral("btnNextToMain"));
    for (int i = 0; i < questions.size(); ++i) {
        // The button before the loop already shows the first question, so three questions need two
        // clicks on the next button.
        if (i > 0)
            app.ui().click(QStringLiteral("btnNext"));
        QCOMPARE(app.ui().label(QStringLiteral("lblQUID"))->text(), questions.at(i));
        QVERIFY2(!app.ui().FieldHolders().isEmpty(), qPrintable(questions.at(i)));
        // In a read-only file the answer cannot be changed, so the yes button stays disabled on
        // every question walked.
        QVERIFY(!app.ui().button(QStringLiteral("btnYes"))->isEnabled());
    }
    QVERIFY2(app.platform.messages.isEmpty(), qPrintable(app.platform.messageTexts().join('\n')));

    app.ui().click(QStringLiteral("btnReport"));
    // The list was empty just before the click, so both messages come from making the report.
    QCOMPARE(app.platform.messages.size(), 2);
    QVERIFY(QFile::exists(app.path(QStringLiteral("Report.png"))));
    const QString document = app.path(QStringLiteral("Петя.pdf"));
    // The dialog opens inside the menu command, so its answer has to be queued first.
    app.platform.answerNextFileDialog(document);
    app.ui().choose(QStringLiteral("mnuFileSaveReport"));
    // A PDF starts with this signature; a missing or unreadable document gives an empty array and
    // fails here too.
    QVERIFY(bytesOf(document).startsWith("%PDF"));

    app.ui().controller()->closeFile();
    QCOMPARE(QCryptographicHash::hash(bytesOf(path), QCryptographicHash::Sha256), before);
}

// A copy of the template is stamped with a user_version of 1000 to make it newer than the program.
// It opens read-only with no question, and the message tells the assessor to update the program.
void TestRevisionOpen::newerFileIsNotWritten()
{
    AppFixture app;
    app.show();
    const QString path = app.path(QStringLiteral("new.tlv"));
    QVERIFY(QFile::copy(app.path(QStringLiteral("Template.dat")), path));
    // QFile::copy carries over the permissions of the template, so the right to write is set
    // explicitly before the database is changed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The inner block ends the connection before the bytes are read and the window opens the
        // file.
        TestDb::Connection db(path);
        db.exec(QStringLiteral("PRAGMA user_version = 1000"));
    }
    const QByteArray before = bytesOf(path);
    app.open(path);
    QCOMPARE(questionsAsked(app.platform), 0);
    QVERIFY(app.ui().controller()->isReadOnly());
    const QString refusal = app.platform.messages.constLast().text;
    QVERIFY2(refusal.contains(QStringLiteral("обновите программу")), qPrintable(refusal));
    app.ui().controller()->closeFile();
    QCOMPARE(bytesOf(path), before);
}

// Without its application_id and with the rows above 250 gone from User, the copy matches no known
// questionnaire. It still opens for writing, with a warning and no question.
void TestRevisionOpen::unknownFileOpensWithAWarning()
{
    AppFixture app;
    app.show();
    const QString path = app.path(QStringLiteral("odd.tlv"));
    QVERIFY(QFile::copy(app.path(QStringLiteral("Template.dat")), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        TestDb::Connection db(path);
        db.exec(QStringLiteral("PRAGMA application_id = 0"));
        db.exec(QStringLiteral("DELETE FROM User WHERE rowid > 250"));
    }
    app.open(path);
    QCOMPARE(questionsAsked(app.platform), 0);
    QVERIFY(!app.ui().controller()->isReadOnly());
    bool warned = false;
    // The warning may stand anywhere among the messages, so all of them are searched for one with
    // both the warning icon and the wording.
    for (const ScriptedPlatform::Message& message : app.platform.messages)
        warned = warned || (message.icon == Platform::Icon::Warning &&
                            message.text.contains(QStringLiteral("вопросник неизвестен")));
    QVERIFY(warned);
}

// The class with Q_OBJECT is defined in this .cpp, so its moc output has to be included here after
// it.
QTEST_MAIN(TestRevisionOpen)
#include "tst_revisionopen.moc"
