// The assessment controller without any widget: opening files (and what it asks), comment
// drafts held until every command that needs the stored comments stores them, and a read-only
// file walked and reported on without a byte changing. Everything is read back from disk.
#include "assessmentcontroller.h"
#include "assessmentfilelock.h"
#include "assessormessages.h"
#include "badassessmentfiles.h"
#include "filesizelimit.h"
#include "questionnairefixture.h"
#include "reportdocument.h"
#include "revisionfiles.h"
#include "testdb.h"
#include "usererror.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

// Answers the controller's questions from a queue (declined when it is empty) and keeps what
// it was told.
class ScriptedMessages : public AssessorMessages
{
public:
    // Taken from the front, one per question. A test that queues nothing gets "no" to whatever is
    // asked, which the read-only tests use to decline the update of an older file.
    QList<bool> answers;
    QStringList asked;
    QStringList told;

    void ShowMessage(const QString& text, const QString&, Platform::Icon) override { told.append(text); }
    // The question is recorded before it is answered, so asked counts declined questions too.
    bool AskToProceed(const QString& text, const QString&, const QString&) override
    {
        asked.append(text);
        return answers.isEmpty() ? false : answers.takeFirst();
    }
};

// An unreadable file gives an empty array, which can't equal the 32-byte digest of a file that was
// read.
QByteArray sha256Of(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Works from the path and not through the controller, so it shows what reached the file. A field
// without a comment comes back as an empty string, which is what the tests compare with when
// nothing may have been stored.
QString storedComment(const QString& path, int field)
{
    return TestDb::value(path, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = ?"), {field})
        .toString();
}

ProfileRecord sampleProfile()
{
    ProfileRecord profile;
    profile.assessorSurname = QStringLiteral("Иванова");
    profile.assessorName = QStringLiteral("Мария");
    profile.assessorPatronymic = QStringLiteral("Петровна");
    profile.assessmentDate = QDate(2024, 6, 20);
    profile.childSurname = QStringLiteral("Сидоров");
    profile.childName = QStringLiteral("Петя");
    profile.birthDate = QDate(2019, 4, 1);
    return profile;
}

// A lock that says another program on this machine has path open: its process is this test's
// parent, which lives as long as the test.
void lockedByAnotherWindow(const QString& path)
{
    QFile lock(AssessmentFileLock::lockPathOf(path));
    // A QVERIFY that fails in a helper only returns from the helper. The failure is recorded, but
    // the calling test carries on.
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // The machine name comes from this process so that the lock names the same machine, while the
    // pid below belongs to a different, living process.
    const AssessmentFileLock::Owner me = AssessmentFileLock::thisProcess();
    // The text is flushed when the local QFile is destroyed at the end of the function, so the
    // lock is complete on disk before the caller opens the assessment.
    lock.write("Talvenor\nuser=ivanova\nmachine=" + me.machine.toUtf8() +
               "\npid=" + QByteArray::number(qint64(::getppid())) + "\nsince=2024-06-20T10:00:00.000\n");
}

// The shipped questionnaire in a folder of its own, with a controller on it.
struct Folder
{
    // Members are destroyed in reverse order: the controller goes first, while the messages it was
    // given and the folder holding its files still exist. Keep dir and messages declared above it.
    QTemporaryDir dir;
    ScriptedMessages messages;
    std::unique_ptr<AssessmentController> controller;

    Folder()
    {
        // The copy has to come first, because the controller is given paths to the files that it
        // puts in the folder.
        copyShippedDataFiles(dir.path());
        controller = std::make_unique<AssessmentController>(path(QStringLiteral("Talvenor.db")),
                                                            path(QStringLiteral("Template.dat")),
                                                            QStringLiteral("dd.MM.yyyy"), messages);
    }
    QString path(const QString& name) const { return dir.filePath(name); }

    // A new assessment with its profile, on question 1 answered yes: its view shows.
    QString startAnswered(const QString& name = QStringLiteral("child.tlv"))
    {
        // The order matters: the file must exist before its profile is saved, and the
        // questionnaire must be started before there is a question to answer. Answering yes is
        // what gives ratingView() the content that firstField() needs.
        const QString file = path(name);
        controller->createFile(file);
        controller->saveProfile(sampleProfile());
        controller->startQuestionnaire();
        controller->answerYes();
        return file;
    }
    // The same file opened again later, as it is stored.
    void reopen(const QString& file)
    {
        // Whatever is open is closed first, which may be a different file from the one named here.
        controller->closeFile();
        // The result is an optional, so this checks only that the file opened. An empty list of
        // warnings still counts as true.
        QVERIFY(controller->openFile(file));
        controller->startQuestionnaire();
    }
    // Needs a question answered yes, since constFirst() must not be called on an empty list. The
    // number returned serves both as the controller's field argument and as FieldNum in
    // storedComment().
    int firstField() const { return controller->ratingView().constFirst().num; }
};

// A copy of the shipped template stamped with a revision later than the program's.
QString newerFile(const Folder& f, const QString& name)
{
    const QString file = f.path(name);
    QFile::copy(f.path(QStringLiteral("Template.dat")), file);
    // QFile::copy carries the permissions over from the source, so a write-protected template
    // would give a copy that the two statements below could not change.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    // SQLite keeps user_version in the database header, so this changes the revision without
    // touching any table.
    TestDb::exec(file, QStringLiteral("PRAGMA user_version = 1000"));
    // The values go in by column position. The dates are text in the same dd.MM.yyyy form that
    // Folder gives the controller.
    TestDb::exec(file, QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', "
                                      "'05.03.2022', 'Сидоров', 'Петя', '01.04.2018')"));
    return file;
}

} // namespace

// Qt Test runs each slot once per row of its _data slot. Each run builds its own Folder, so no
// file, queued answer or open assessment passes from one row to the next.
class TestController : public QObject
{
    Q_OBJECT

private slots:
    // ---- opening -------------------------------------------------------------------------

    void opening_data()
    {
        // Values in the rows below follow the order of these columns. The columns questions and
        // warnings are counts, and sameBytes compares the file before opening with the file after
        // closing.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<bool>("readOnly");
        QTest::addColumn<bool>("sameBytes");
        QTest::addColumn<int>("warnings");

        QTest::newRow("sound file") << "sound" << QList<bool>{} << 0 << true << false << true << 0;
        QTest::newRow("held by another window, opened")
            << "held" << QList<bool>{true} << 1 << true << false << true << 0;
        // Declining leaves nothing open, so the readOnly and warnings values of this row are not
        // checked.
        QTest::newRow("held by another window, left")
            << "held" << QList<bool>{false} << 1 << false << false << true << 0;
        // The same file and the same single question as in the next row; only the answer differs.
        // Yes gives a writable file with changed bytes, no gives a read-only file with the bytes
        // kept. Both return one warning.
        QTest::newRow("older revision updated")
            << "older" << QList<bool>{true} << 1 << true << false << false << 1;
        QTest::newRow("older revision kept")
            << "older" << QList<bool>{false} << 1 << true << true << true << 1;
        QTest::newRow("newer revision") << "newer" << QList<bool>{} << 0 << true << true << true << 1;
        // The bytes differ here although the user changed nothing: opening rolls the hot journal
        // back, which undoes the pages already written to the file.
        QTest::newRow("interrupted write")
            << "interrupted" << QList<bool>{} << 0 << true << false << false << 1;
    }

    void opening()
    {
        QFETCH(QString, kind);
        QFETCH(QList<bool>, answers);
        QFETCH(int, questions);
        QFETCH(bool, opened);
        QFETCH(bool, readOnly);
        QFETCH(bool, sameBytes);
        QFETCH(int, warnings);
        Folder f;
        QString file;
        if (kind == QLatin1String("older")) {
            file = RevisionFiles::revisionOneFile(f.path(QStringLiteral("older.tlv")), {{1, 2}});
        } else if (kind == QLatin1String("newer")) {
            file = newerFile(f, QStringLiteral("newer.tlv"));
        } else {
            file = f.startAnswered();
            // Closed before the lock or the broken write is set up, so that what the row meets on
            // opening comes from that setup and not from this controller still holding the file.
            f.controller->closeFile();
            if (kind == QLatin1String("held"))
                lockedByAnotherWindow(file);
            if (kind == QLatin1String("interrupted"))
                // Large enough to spill into the file before the commit: the journal is hot.
                BadAssessmentFiles::cutOffMidWrite(
                    file, {}, {QStringLiteral("UPDATE Fields SET FieldComment = hex(randomblob(600))")});
        }
        // Taken after the setup, so for the interrupted row this is the digest of the half-written
        // file, not of the sound one.
        const QByteArray before = sha256Of(file);
        // Queued only now, so that nothing asked during the setup can use up an answer.
        f.messages.answers = answers;

        // No value means the file was not opened. A value holds the warnings, which may be an
        // empty list.
        const std::optional<QStringList> result = f.controller->openFile(file);

        QCOMPARE(f.messages.asked.size(), questions);
        QCOMPARE(result.has_value(), opened);
        QCOMPARE(f.controller->isFileOpen(), opened);
        // Warnings come back in the result, so nothing may have been shown as a message, even in
        // the rows that expect a warning.
        QVERIFY2(f.messages.told.isEmpty(), qPrintable(f.messages.told.join('\n')));
        if (opened) {
            QCOMPARE(f.controller->filePath(), file);
            QCOMPARE(f.controller->isReadOnly(), readOnly);
            QCOMPARE(result->size(), warnings);
            // Walking the file and closing it writes nothing of its own.
            f.controller->startQuestionnaire();
            f.controller->move(AssessmentController::Move::Next);
            f.controller->closeFile();
        }
        // Compared after closing, so a write made while walking or closing would show as well as
        // one made on opening.
        QCOMPARE(sha256Of(file) == before, sameBytes);
        // Keeping the old revision must not leave a second file beside the original either.
        if (readOnly && kind == QLatin1String("older"))
            QVERIFY(!QFile::exists(f.path(QStringLiteral("older (вопросник 1).tlv"))));
    }

    // ---- drafts --------------------------------------------------------------------------

    void drafts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<bool>("stored");
        // These names are the keys of the run map in drafts(). A name added here without an entry
        // there makes run.at() throw.
        const QStringList commands = {QStringLiteral("move"),       QStringLiteral("report"),
                                      QStringLiteral("document"),   QStringLiteral("compare"),
                                      QStringLiteral("open other"), QStringLiteral("close"),
                                      QStringLiteral("store")};
        // Seven commands with three faults each make 21 rows, and the seven without a fault expect
        // the draft to be stored.
        for (const QString& command : commands) {
            for (const QString& fault :
                 {QStringLiteral("none"), QStringLiteral("moved away"), QStringLiteral("full disk")})
                QTest::addRow("%s, %s", qPrintable(command), qPrintable(fault))
                    << command << fault << (fault == QLatin1String("none"));
        }
    }

    // What the assessor typed is held the moment it changes; each command stores it first, and
    // when that fails the command does not run and the draft stays for another try.
    void drafts()
    {
        QFETCH(QString, command);
        QFETCH(QString, fault);
        QFETCH(bool, stored);
        Folder f;
        const QString file = f.startAnswered();
        // Creating the second file leaves it as the open one, so the first is reopened below. The
        // second serves the "compare" and "open other" commands.
        const QString other = f.startAnswered(QStringLiteral("other.tlv"));
        f.reopen(file);
        const int field = f.firstField();
        const QString typed = QStringLiteral("смотрит на чашку\nи тянется");
        f.controller->editComment(field, typed);
        QVERIFY(f.controller->hasDrafts());
        // Remembered so that a move that ran can be told from one that was refused.
        const QString question = f.controller->question().QUID;

        // The limit lasts as long as this object does. It is created only after the files and the
        // draft are ready, so the setup itself can't run into it.
        std::unique_ptr<FileSizeLimit> fullDisk;
        const QString movedTo = f.path(QStringLiteral("moved.tlv"));
        // The file is renamed while the controller has it open, so the path the controller knows
        // no longer leads to it.
        if (fault == QLatin1String("moved away"))
            QVERIFY(QFile::rename(file, movedTo));
        if (fault == QLatin1String("full disk"))
            fullDisk = std::make_unique<FileSizeLimit>(0);

        const QString report = f.path(QStringLiteral("Report.png"));
        // The commands differ in how they reach the store: some store as part of their own work,
        // while "compare" calls storeDrafts() first, and a throw there keeps readOtherAssessment()
        // from running.
        const std::map<QString, std::function<void()>> run = {
            {QStringLiteral("move"), [&] { f.controller->move(AssessmentController::Move::Next); }},
            {QStringLiteral("report"), [&] { f.controller->writeReport(report); }},
            {QStringLiteral("document"),
             [&] { f.controller->record(QStringLiteral("Документ не составлен. ")); }},
            {QStringLiteral("compare"),
             [&] {
                 f.controller->storeDrafts(QStringLiteral("Сравнение не выполнено. "));
                 f.controller->readOtherAssessment(other);
             }},
            {QStringLiteral("open other"), [&] { f.controller->openFile(other); }},
            {QStringLiteral("close"), [&] { f.controller->closeFile(); }},
            {QStringLiteral("store"), [&] { f.controller->storeDrafts(); }},
        };
        QString refusal;
        // A refusal arrives as a UserError. The text stays empty when the command ran, and any
        // other exception is left to fail the test.
        try {
            run.at(command)();
        } catch (const UserError& error) {
            refusal = error.message();
        }
        // Lifted before the checks, so that the retry at the end can write again.
        fullDisk.reset();
        // After the rename the stored data is found under the new name, so that is where the check
        // has to look.
        const QString onDisk = fault == QLatin1String("moved away") ? movedTo : file;

        if (stored) {
            QCOMPARE(refusal, QString());
            // The draft was typed with a bare \n, and the file holds \r\n.
            QCOMPARE(storedComment(onDisk, field), QStringLiteral("смотрит на чашку\r\nи тянется"));
            QVERIFY(!f.controller->hasDrafts());
            // The command ran.
            if (command == QLatin1String("move"))
                QVERIFY(f.controller->question().QUID != question);
            if (command == QLatin1String("report"))
                QVERIFY(QFile::exists(report));
            if (command == QLatin1String("open other"))
                QCOMPARE(f.controller->filePath(), other);
            if (command == QLatin1String("close"))
                QVERIFY(!f.controller->isFileOpen());
            return;
        }
        // The message has to say both that the comment was not saved and that it is still on the
        // screen.
        QVERIFY2(refusal.contains(QStringLiteral("не сохранен")), qPrintable(refusal));
        QVERIFY2(refusal.contains(QStringLiteral("остался на экране")), qPrintable(refusal));
        QCOMPARE(storedComment(onDisk, field), QString());
        // The draft stays, and the command did not run.
        QVERIFY(f.controller->hasDrafts());
        // The draft comes back exactly as typed, still with the bare \n.
        QCOMPARE(f.controller->commentOf(field), typed);
        // The checks from here on run for every command: an unchanged question rules out a move, a
        // missing image a report, an open file a close, and the same path the opening of the other
        // file.
        QCOMPARE(f.controller->question().QUID, question);
        QVERIFY(!QFile::exists(report));
        QVERIFY(f.controller->isFileOpen());
        QCOMPARE(f.controller->filePath(), file);
        // Once the cause is gone, the same draft is stored.
        if (fault == QLatin1String("moved away"))
            QVERIFY(QFile::rename(movedTo, file));
        // No new edit is made before this call, so what reaches the file can only be the draft
        // kept from the refused command.
        f.controller->storeDrafts();
        QCOMPARE(storedComment(file, field), QStringLiteral("смотрит на чашку\r\nи тянется"));
    }

    // A file that takes no changes holds no draft: the edit is refused at once with the reason,
    // and every command runs.
    void readOnlyFileRefusesTheEditNotTheCommand()
    {
        Folder f;
        // Only the first question is answered yes, which is enough for the view that firstField()
        // reads.
        const QString file = RevisionFiles::revisionOneFile(f.path(QStringLiteral("older.tlv")), {{1, 2}},
                                                            RevisionFiles::revisionOneQuestions().mid(0, 1));
        const QByteArray before = sha256Of(file);
        // No answer is queued, so the offer to update the older file is declined and it opens
        // read-only.
        QVERIFY(f.controller->openFile(file));
        QVERIFY(f.controller->isReadOnly());
        f.controller->startQuestionnaire();
        QVERIFY(f.controller->isAnsweredYes());
        const int field = f.firstField();

        f.controller->editComment(field, QStringLiteral("не запишется"));
        // The refusal is shown as a message and not thrown, one for each attempt: the comment
        // makes one, the rating below makes two.
        QCOMPARE(f.messages.told.size(), 1);
        QVERIFY2(f.messages.told.first().contains(QStringLiteral("только для чтения")),
                 qPrintable(f.messages.told.first()));
        QVERIFY(!f.controller->hasDrafts());
        f.controller->setRating(f.controller->ratingView().first().blocks.first().skills.first().rowId, 1);
        QCOMPARE(f.messages.told.size(), 2);

        // With no draft held, none of these has anything to store. An exception from any of them
        // would fail the test.
        f.controller->move(AssessmentController::Move::Next);
        f.controller->record(QStringLiteral("Документ не составлен. "));
        f.controller->closeFile();
        QCOMPARE(sha256Of(file), before);
    }

    // ---- a read-only walk ------------------------------------------------------------------

    void readOnlyWalk_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("answeredYes");
        // Two ways for a file to be read-only: an older one whose update was declined, and a newer
        // one opened without a question. Each is walked with and without yes answers, four rows in
        // all.
        for (const QString& kind : {QStringLiteral("older kept"), QStringLiteral("newer")}) {
            QTest::addRow("%s, answered yes", qPrintable(kind)) << kind << true;
            QTest::addRow("%s, not answered", qPrintable(kind)) << kind << false;
        }
    }

    // Showing a question answered yes, its view, the report image and the document: all only
    // read the file.
    void readOnlyWalk()
    {
        QFETCH(QString, kind);
        QFETCH(bool, answeredYes);
        Folder f;
        QString file;
        if (kind == QLatin1String("newer")) {
            file = newerFile(f, QStringLiteral("newer.tlv"));
            // There is no WHERE, so every row is set, and the question reached by moving on is
            // answered yes as well as the first.
            if (answeredYes)
                TestDb::exec(file, QStringLiteral("UPDATE Yes SET State = 1"));
        } else {
            file = RevisionFiles::revisionOneFile(f.path(QStringLiteral("older.tlv")), {{1, 2}, {2, 1}},
                                                  answeredYes ? RevisionFiles::revisionOneQuestions()
                                                              : QStringList());
        }
        const QByteArray before = sha256Of(file);
        // The queue of answers is empty, so for the older file the update is declined here.
        QVERIFY(f.controller->openFile(file));
        QVERIFY(f.controller->isReadOnly());
        f.controller->startQuestionnaire();

        QCOMPARE(f.controller->isAnsweredYes(), answeredYes);
        // The view has content exactly when the question is answered yes; the same is checked
        // again on the next question.
        QCOMPARE(!f.controller->ratingView().isEmpty(), answeredYes);
        f.controller->move(AssessmentController::Move::Next);
        QCOMPARE(!f.controller->ratingView().isEmpty(), answeredYes);
        f.controller->move(AssessmentController::Move::Previous);
        QVERIFY2(f.messages.told.isEmpty(), qPrintable(f.messages.told.join('\n')));

        // The image goes to a file of its own in the folder, so writing it need not touch the
        // assessment.
        const ReportResult report = f.controller->writeReport(f.path(QStringLiteral("Report.png")));
        QFile image(report.imagePath);
        QVERIFY(image.open(QIODevice::ReadOnly));
        // A PNG file begins with the byte 0x89 followed by the letters PNG. The hex escape ends at
        // the P, which is not a hex digit.
        QVERIFY(image.read(8).startsWith("\x89PNG"));
        const AssessmentRecord record = f.controller->record();
        QCOMPARE(record.profile.childName, QStringLiteral("Петя"));
        QVERIFY(reportDocumentPdf(record).startsWith("%PDF"));
        f.controller->closeFile();
        // Hashed after closing, so that a write made on close would be caught too.
        QCOMPARE(sha256Of(file), before);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the definition, for the test to link.
QTEST_MAIN(TestController)
#include "tst_controller.moc"
