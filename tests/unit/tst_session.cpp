// The assessment session on its own, without any widget: file commands and the file check,
// read-only opening that never changes a byte, the profile, the moves with their end marks and
// button states, the yes state and the rating view, ratings, comments and the teardown, field
// values, points, the report and the whole record. Every case works on files of its own in a
// temporary folder.
#include "assessmentsession.h"
#include "badassessmentfiles.h"
#include "fieldvalues.h"
#include "questionnairefixture.h"
#include "reportoracle.h"
#include "storeerror.h"
#include "testdb.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Question keys are strings because the same link columns also hold the end marks "A_" (before the
// first question) and "C!" (after the last).
const QString Q1 = QStringLiteral("1");
const QString Q2 = QStringLiteral("2");
const QString Q3 = QStringLiteral("3");

// A folder with a questionnaire and its template, and a session on them.
class Folder
{
    // Declared first, so that it goes last: the session's connections close before it.
    QTemporaryDir m_dir;

public:
    // Without a questionnaire, the shipped data files are copied.
    explicit Folder(const std::optional<FixtureQuestionnaire>& questionnaire = std::nullopt)
    {
        if (questionnaire) {
            questionnaire->writeInto(m_dir.path());
            // Kept for startNew. These values cannot go in with the rest, because a file that
            // already holds a rating outside the valid range is refused when it is opened.
            m_laterValues = *questionnaire;
        } else
            copyShippedDataFiles(m_dir.path());
        // The data files must be in the folder by now, so the session is made here in the body and
        // not in an initializer list.
        session = std::make_unique<AssessmentSession>(path(QStringLiteral("Talvenor.db")),
                                                      path(QStringLiteral("Template.dat")));
    }

    // Builds a name inside the folder without checking that it exists; createFromTemplate relies
    // on this for targets that are missing on purpose.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString dir() const { return m_dir.path(); }

    // A new assessment file made from the template and open for writing; the questionnaire's
    // later values are written into it once it is open.
    QString startNew(const QString& name = QStringLiteral("child.tlv"))
    {
        const QString file = path(name);
        // The order matters. Creating makes the file but leaves it closed, so it has to be opened
        // next; the later values follow the opening, which would refuse some of them; the
        // questionnaire starts last, on the finished contents. A StoreError from any step passes
        // through to the calling test.
        session->createFromTemplate(file);
        session->openFile(file, AssessmentSession::Origin::Created);
        m_laterValues.writeLaterValues(file);
        session->startQuestionnaire();
        return file;
    }

    // A session of its own that opens file read-only, as the command line does: no template,
    // and the questionnaire never started.
    std::unique_ptr<AssessmentSession> reader(const QString& file) const
    {
        // This local session hides the member of the same name, so the folder's own session stays
        // as it was. The caller owns the result and should declare it after the Folder, so that it
        // is destroyed before the temporary folder goes.
        auto session = std::make_unique<AssessmentSession>(path(QStringLiteral("Talvenor.db")), QString());
        session->openReadOnly(file);
        return session;
    }

    std::unique_ptr<AssessmentSession> session;

private:
    // Stays default-made when no questionnaire was given, so startNew can call writeLaterValues on
    // it without a special case.
    FixtureQuestionnaire m_laterValues;
};

// The message of the StoreError an action raised; empty when it raised none.
QString errorOf(const std::function<void()>& action)
{
    // Catches StoreError alone. Any other exception leaves this function and fails the running
    // test instead of being taken for an expected refusal.
    try {
        action();
    } catch (const StoreError& error) {
        return error.message().isEmpty() ? QStringLiteral("(empty message)") : error.message();
    }
    return {};
}

// Every file of a folder with a hash of its bytes, to show that nothing changed.
QMap<QString, QByteArray> snapshot(const QString& folder)
{
    // The map is keyed by file name, so comparing two snapshots shows an added or removed file,
    // such as a journal, as well as changed bytes. Subfolders are not entered.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        QFile file(it.next());
        // A file that cannot be opened is still listed, with a fixed marker where the hash would
        // be, so it does not drop out of the comparison.
        files.insert(it.fileName(), file.open(QIODevice::ReadOnly)
                                        ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                        : QByteArray("unreadable"));
    }
    return files;
}

QByteArray bytesOf(const QString& path)
{
    // A missing file gives the same empty array as an empty file, so a test that cares about the
    // difference has to check existence itself.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// "+" enabled, "-" disabled, for yes, no, next, previous.
QString buttonsOf(const AssessmentSession& session)
{
    // The order of the braces below fixes the order of the signs. With yes and previous disabled
    // and the other two enabled, the result is "- + + -".
    const QuestionButtons b = session.buttons();
    QStringList states;
    for (bool enabled : {b.yes, b.no, b.next, b.previous})
        states.append(enabled ? QStringLiteral("+") : QStringLiteral("-"));
    return states.join(QLatin1Char(' '));
}

// The chain of three questions, question 2 answered yes.
FixtureQuestionnaire chain()
{
    // From question 1, Next leads to 2 and No skips to 3; Previous leads from 3 to 2. Question 2
    // is marked as answered here, so that its yes state exists before any test presses a button.
    FixtureQuestionnaire q = chainFixture();
    q.answeredYes.insert(Q2);
    return q;
}

// Question 1: field 12 with categories 1 (skills 1, 2) and 2 (skill 3), then 1 again (skill 4),
// field 13 with category 4 (skill 5, without a rating row). Skill 2 is rated 2, skill 3 rated 7;
// field 13 has a comment.
FixtureQuestionnaire viewQuestionnaire()
{
    FixtureQuestionnaire q;
    // The arguments are the key, then the links followed by Next, No and Previous. Question 2 gets
    // no skills, which gives the view test a question with an empty rating view.
    q.question(Q1, Q2, Q2, QStringLiteral("A_")).question(Q2, QStringLiteral("C!"), QStringLiteral("C!"), Q1);
    // Skills take row ids 1 to 5 in the order of these calls, and the ratings below refer to them
    // by that id. Moving a call would shift the ratings to other skills.
    q.skill(Q1, 12, 1).skill(Q1, 12, 1).skill(Q1, 12, 2).skill(Q1, 12, 1).skill(Q1, 13, 4);
    q.storedValues = {{2, 2}};
    // A value no rating has, as another program may write it.
    q.laterValues = {{3, 7}};
    // Skill 5 gets no row in the User table. That is a different state from a stored 0: the
    // session then reports no rating at all.
    q.withoutUser = {5};
    q.storedComments = {{13, QStringLiteral("первая\r\nвторая")}};
    return q;
}

ProfileRecord sampleProfile(const QString& text = QStringLiteral("Иванова"))
{
    // One text fills all five names, three of the assessor and two of the child, while the dates
    // are fixed: the assessment on 1 October 2024 and the birth on 28 February 2019. The tests
    // compare against these dates, so changing them here means changing the expected "28.02.2019"
    // too.
    return {text, text, text, QDate(2024, 10, 1), text, text, QDate(2019, 2, 28)};
}

} // namespace

// Qt Test runs the private slots as test cases. A slot whose name ends in _data fills a table, and
// the slot without that ending then runs once per row, reading the row with QFETCH. The class has
// no data members, so no case depends on what another one left behind.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the cases. At 4 bytes a pixel the sheet takes 7016 x 4961 x 4 = 139,225,504
    // bytes, about 133 MB, while Qt 6 stops at 128 MB; without the higher limit the image would
    // not load. The setting is static and holds for the whole process.
    void initTestCase()
    {
        // The saved sheet is a 7016 x 4961 RGBA image, more than Qt reads by default.
        QImageReader::setAllocationLimit(512);
    }

    // ---- files ------------------------------------------------------------------------

    void createFromTemplate_data()
    {
        QTest::addColumn<QString>("situation");
        // Holds the beginning of the expected message, since the session may add details after it.
        // It is empty for the row that must succeed; that row is decided by the byte comparison at
        // the end of the test.
        QTest::addColumn<QString>("error");
        QTest::newRow("new name") << "new" << QString();
        QTest::newRow("existing file is never overwritten") << "existing"
                                                            << "Не удалось создать новую матрицу!";
        QTest::newRow("template missing") << "no template"
                                          << "Не удалось создать новую матрицу!";
        QTest::newRow("folder missing") << "no folder"
                                        << "Не удалось создать новую матрицу!";
        QTest::newRow("template is no assessment file")
            << "broken template"
            << "Шаблон Template.dat повреждён, новая матрица не создана.";
    }

    void createFromTemplate()
    {
        QFETCH(QString, situation);
        QFETCH(QString, error);
        Folder f;
        // The rows change one condition each and leave the rest intact. For "existing" a different
        // database is put at the target, so that an overwrite with the template would show in its
        // bytes. For "no folder" the folder "gone" is simply not created.
        QString target = f.path(QStringLiteral("child.tlv"));
        if (situation == QLatin1String("existing"))
            QVERIFY(QFile::copy(f.path(QStringLiteral("Talvenor.db")), target));
        else if (situation == QLatin1String("no template"))
            QVERIFY(QFile::remove(f.path(QStringLiteral("Template.dat"))));
        else if (situation == QLatin1String("no folder"))
            target = f.path(QStringLiteral("gone/child.tlv"));
        else if (situation == QLatin1String("broken template"))
            TestDb::exec(f.path(QStringLiteral("Template.dat")), QStringLiteral("DROP TABLE Yes"));
        // Compared later in the "existing" case; in the other cases the target does not exist yet
        // and this is empty.
        const QByteArray before = bytesOf(target);

        const QString message = errorOf([&] { f.session->createFromTemplate(target); });

        QVERIFY2(message.startsWith(error), qPrintable(message));
        // Creating leaves the file closed even when it succeeds, which is why startNew opens it in
        // a step of its own.
        QVERIFY(!f.session->isFileOpen());
        // A new file must be a byte-for-byte copy of the template. An existing target must keep
        // its old bytes, and in the remaining cases no file may appear, not even a partial one.
        if (situation == QLatin1String("new"))
            QCOMPARE(bytesOf(target), bytesOf(f.path(QStringLiteral("Template.dat"))));
        else if (situation == QLatin1String("existing"))
            QCOMPARE(bytesOf(target), before);
        else
            QVERIFY2(!QFile::exists(target), "a failed create left a file behind");
    }

    // Every damaged file of the corpus: refused for writing exactly when it must be, and
    // opened read-only it is refused, or read whole without a byte of the folder changing.
    void damagedFiles_data()
    {
        // The rows carry just an index into the corpus. The test calls all() again and picks by
        // that index, so all() has to return the same damages in the same order on both calls.
        QTest::addColumn<int>("index");
        const QVector<BadAssessmentFiles::Damage> damages = BadAssessmentFiles::all();
        for (int i = 0; i < damages.size(); ++i)
            QTest::newRow(qPrintable(damages.at(i).name)) << i;
    }

    void damagedFiles()
    {
        QFETCH(int, index);
        const BadAssessmentFiles::Damage damage = BadAssessmentFiles::all().at(index);
        Folder f;
        // The damaged file gets a folder apart from the session's data files, so the snapshots
        // cover nothing but this file and whatever lies beside it, such as a journal.
        QTemporaryDir files;
        const QString file = QDir(files.path()).filePath(QStringLiteral("damaged.tlv"));
        QVERIFY(QFile::copy(f.path(QStringLiteral("Template.dat")), file));
        damage.apply(file);

        const auto before = snapshot(files.path());
        // The check is asked first and the file opened afterwards, so that both answers can be
        // compared: the opening must fail with exactly the text the check returned.
        const QString readOnlyProblem = f.session->problemWith(file, AssessmentSession::Access::ReadOnly);
        // When the opening throws, record() is skipped. When it succeeds, record() reads the whole
        // file, so damage that the opening did not notice can still raise an error here.
        const QString opened = errorOf([&] {
            f.session->openReadOnly(file);
            f.session->record();
        });
        // The file counts as open exactly when the check found no problem. An error from record()
        // alone does not close it.
        QCOMPARE(f.session->isFileOpen(), readOnlyProblem.isEmpty());
        // Closed before the second snapshot, so that a change made while closing would be caught
        // as well.
        f.session->closeFile();
        QVERIFY2(snapshot(files.path()) == before, "reading the file read-only changed the folder");
        // A refused file must give the check's own message, and one marked Works must be read
        // without an error. A file that passes the check but has another outcome may do either, as
        // long as the folder stays unchanged.
        if (!readOnlyProblem.isEmpty())
            QCOMPARE(opened, readOnlyProblem);
        else if (damage.outcome == BadAssessmentFiles::Outcome::Works)
            QCOMPARE(opened, QString());

        // For writing, a file the window refuses is refused here.
        const QString problem = f.session->problemWith(file);
        // The check for writing comes last because it may alter the folder: with a hot journal it
        // plays the journal back and removes it. Asked earlier, it would spoil the snapshots and
        // repair the file before the read-only part saw it.
        QCOMPARE(problem.isEmpty(), damage.outcome != BadAssessmentFiles::Outcome::Refused);
    }

    void readOnlyRefusesEveryChange_data()
    {
        // The names select the branches in the test below; the last one, "teardown", is handled by
        // the final else, so a new row needs a branch of its own before that.
        QTest::addColumn<QString>("change");
        QTest::newRow("profile") << "profile";
        QTest::newRow("yes") << "yes";
        QTest::newRow("rating") << "rating";
        QTest::newRow("comment") << "comment";
        QTest::newRow("teardown") << "teardown";
    }

    void readOnlyRefusesEveryChange()
    {
        QFETCH(QString, change);
        FixtureQuestionnaire q = viewQuestionnaire();
        // A file holding a value no rating has is refused at open.
        q.laterValues.clear();
        Folder f(q);
        const QString file = f.startNew();
        // Saved while the file is still writable, so that the read-only attempt at another profile
        // meets an existing one.
        f.session->saveProfile(sampleProfile());
        f.session->closeFile();
        // Taken after closeFile, so the reference bytes include all that the writing session had
        // to put into the file.
        const QByteArray before = bytesOf(file);

        f.session->openReadOnly(file);
        QVERIFY(f.session->isReadOnly());
        // Starting the questionnaire is allowed on a read-only file, and it gives answerYes a
        // current question to act on. The refusal therefore comes from the change itself.
        f.session->startQuestionnaire();
        const QString message = errorOf([&] {
            if (change == QLatin1String("profile"))
                f.session->saveProfile(sampleProfile(QStringLiteral("Другая")));
            else if (change == QLatin1String("yes"))
                f.session->answerYes();
            else if (change == QLatin1String("rating"))
                f.session->setRating(1, 2);
            else if (change == QLatin1String("comment"))
                f.session->setFieldComment(12, QStringLiteral("нет"));
            else
                f.session->leaveView({{12, QStringLiteral("нет"), {2}}});
        });
        // The message has to state that the file is open read-only and also name it, in the path
        // style of the platform.
        QVERIFY2(message.contains(QStringLiteral("только для чтения")) &&
                     message.contains(QDir::toNativeSeparators(file)),
                 qPrintable(message));
        f.session->closeFile();
        QCOMPARE(bytesOf(file), before);
    }

    // A journal a crash left beside the file: the window plays it back, a reader may not.
    void readOnlyRefusesAFileWithAHotJournal()
    {
        Folder f;
        QTemporaryDir files;
        const QString file = QDir(files.path()).filePath(QStringLiteral("crashed.tlv"));
        QVERIFY(QFile::copy(f.path(QStringLiteral("Template.dat")), file));
        // Damages are picked by the beginning of their name. If the corpus renamed them, none
        // would be applied, and the check for the journal below would fail at once instead of
        // letting the test run on an intact file.
        for (const BadAssessmentFiles::Damage& damage : BadAssessmentFiles::all()) {
            if (damage.name.startsWith(QStringLiteral("hot journal")))
                damage.apply(file);
        }
        QVERIFY(QFile::exists(file + QStringLiteral("-journal")));
        // Includes the journal, so the final comparison shows that the reader neither played it
        // back nor deleted it. SQLite has to write to the database to roll back such a journal,
        // which a reader that changes nothing cannot do.
        const auto before = snapshot(files.path());

        const QString message = errorOf([&] { f.session->openReadOnly(file); });

        QVERIFY2(message.contains(QStringLiteral("не была завершена")), qPrintable(message));
        QVERIFY(!f.session->isFileOpen());
        QVERIFY(snapshot(files.path()) == before);
        // For writing the same file is recovered and passes.
        QCOMPARE(f.session->problemWith(file), QString());
        QVERIFY(!QFile::exists(file + QStringLiteral("-journal")));
    }

    void reconnectNamesAFileGoneSinceOpening()
    {
        Folder f;
        const QString file = f.startNew();
        QVERIFY(QFile::remove(file));
        const QString message = errorOf([&] { f.session->reconnect(); });
        QVERIFY2(message.contains(QDir::toNativeSeparators(file)) &&
                     message.contains(QStringLiteral("не найден")),
                 qPrintable(message));
        // SQLite creates a missing database by default when it opens one for writing. Reconnecting
        // must report the missing file and not leave a new empty one in its place.
        QVERIFY(!QFile::exists(file));
    }

    // ---- profile ----------------------------------------------------------------------

    void profileComplete_data()
    {
        // The position of the name to clear, or -1 to clear none.
        QTest::addColumn<int>("emptyName");
        QTest::addColumn<bool>("complete");
        QTest::newRow("all five given") << -1 << true;
        for (int i = 0; i < 5; ++i)
            QTest::newRow(qPrintable(QStringLiteral("name %1 empty").arg(i))) << i << false;
    }

    void profileComplete()
    {
        QFETCH(int, emptyName);
        QFETCH(bool, complete);
        // The names are a single space here, not a real text: a blank counts as given, and only an
        // empty string makes the profile incomplete.
        ProfileRecord profile = sampleProfile(QStringLiteral(" "));
        // Pointers into the local profile, in the order the row numbers refer to: "name 3 empty"
        // clears the child's surname, for example.
        QString* names[] = {&profile.assessorSurname, &profile.assessorName, &profile.assessorPatronymic,
                            &profile.childSurname, &profile.childName};
        if (emptyName >= 0)
            names[emptyName]->clear();
        QCOMPARE(AssessmentSession::profileComplete(profile), complete);
    }

    void profileRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("Cyrillic") << QStringLiteral("Иванова-Петрова");
        QTest::newRow("quotes, apostrophe, brackets, semicolon") << QStringLiteral("О'Нил \"Ёж\" (мл.); [2]");
        QTest::newRow("blanks") << QStringLiteral("   ");
        QTest::newRow("long text") << QStringLiteral("д").repeated(40000);
    }

    void profileRoundTrip()
    {
        QFETCH(QString, text);
        Folder f;
        const QString file = f.startNew();
        // A file fresh from the template has no profile, and reading it gives an empty optional,
        // not a record with empty names.
        QVERIFY(!f.session->readProfile());
        const ProfileRecord profile = sampleProfile(text);
        f.session->saveProfile(profile);

        // Opened again before reading, so that the values come from the file and not from anything
        // the session may still hold.
        f.session->openFile(file, AssessmentSession::Origin::Opened);
        const std::optional<ProfileRecord> read = f.session->readProfile();
        QVERIFY(read);
        QCOMPARE(read->assessorSurname, text);
        QCOMPARE(read->childName, text);
        QCOMPARE(read->assessmentDate, profile.assessmentDate);
        QCOMPARE(read->birthDate, profile.birthDate);
        // The date is stored as text in the form day.month.year, so 2019-02-28 must appear as
        // "28.02.2019". The file's format depends on it, and a round trip through the session
        // alone would not show a change.
        QCOMPARE(TestDb::value(file, QStringLiteral("SELECT AsBirthday FROM Profile")).toString(),
                 QStringLiteral("28.02.2019"));
    }

    // A created file gets its profile inserted; an opened one has row 1 updated, or one
    // inserted when it never got a profile.
    void profileInsertedOrUpdated_data()
    {
        QTest::addColumn<bool>("savedBefore");
        // The enum travels through the table as an int and is cast back in the test.
        QTest::addColumn<int>("origin");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("created") << false << int(AssessmentSession::Origin::Created)
                                 << QStringList{QStringLiteral("1|Второй")};
        QTest::newRow("opened, with a profile")
            << true << int(AssessmentSession::Origin::Opened) << QStringList{QStringLiteral("1|Второй")};
        QTest::newRow("opened, never got a profile")
            << false << int(AssessmentSession::Origin::Opened) << QStringList{QStringLiteral("1|Второй")};
    }

    void profileInsertedOrUpdated()
    {
        QFETCH(bool, savedBefore);
        QFETCH(int, origin);
        QFETCH(QStringList, rows);
        Folder f;
        const QString file = f.startNew();
        // Leaves "Первый" in row 1. The second save must replace it there; an insert would show up
        // as an additional row in the comparison below.
        if (savedBefore)
            f.session->saveProfile(sampleProfile(QStringLiteral("Первый")));
        f.session->openFile(file, AssessmentSession::Origin(origin));
        f.session->saveProfile(sampleProfile(QStringLiteral("Второй")));
        // The rowid is selected too, and the helper joins columns with "|". All three rows expect
        // the single line "1|Второй", whether it came about by an insert or an update.
        QCOMPARE(TestDb::rows(file, QStringLiteral("SELECT rowid, ResSurname FROM Profile")), rows);
    }

    // ---- moves ------------------------------------------------------------------------

    void moves_data()
    {
        QTest::addColumn<QStringList>("moves");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("buttons");
        // What move() returned for each step: true when the question changed, false when the link
        // was an end mark and the session stayed where it was.
        QTest::addColumn<QList<bool>>("moved");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("start") << QStringList() << Q1 << "+ + + -" << QList<bool>() << false;
        QTest::newRow("next") << QStringList{"next"} << Q2 << "+ + + +" << QList<bool>{true} << false;
        QTest::newRow("no skips a question")
            << QStringList{"no"} << Q3 << "+ + + +" << QList<bool>{true} << false;
        // Pressing Previous on question 1 finds "A_": the question stays, the move returns false,
        // and the previous button is disabled as it was at the start.
        QTest::newRow("previous at the first question stops at A_")
            << QStringList{"previous"} << Q1 << "+ + + -" << QList<bool>{false} << false;
        // No leads from 1 to 3, then Next finds "C!". The session stays on 3, disables next and
        // reports the end. Merely arriving at question 3 does neither; the mark has to be hit.
        QTest::newRow("next at the last question stops at C!")
            << QStringList{"no", "next"} << Q3 << "+ + - +" << QList<bool>{true, false} << true;
        QTest::newRow("no at the last question disables next")
            << QStringList{"no", "no"} << Q3 << "+ + - +" << QList<bool>{true, false} << true;
        // The previous button goes by the last move and not by the position: back on question 1 it
        // remains enabled until a further press runs into "A_", which the next row shows.
        QTest::newRow("back keeps previous enabled")
            << QStringList{"next", "previous"} << Q1 << "+ + + +" << QList<bool>{true, true} << false;
        QTest::newRow("back to the start, then the end mark")
            << QStringList{"next", "previous", "previous"} << Q1 << "+ + + -"
            << QList<bool>{true, true, false} << false;
        // Moving back from the end mark leads to a question that has a next one.
        QTest::newRow("moving back from C! enables next again")
            << QStringList{"no", "next", "previous"} << Q2 << "+ + + +" << QList<bool>{true, false, true}
            << false;
        // Question 3 is reached for the second time, and next is enabled again: the end state was
        // cleared by the move back and returns only when "C!" is hit once more.
        QTest::newRow("next works again after moving back from C!")
            << QStringList{"no", "next", "previous", "next"} << Q3 << "+ + + +"
            << QList<bool>{true, false, true, true} << false;
        QTest::newRow("the end mark reached again")
            << QStringList{"no", "no", "previous", "next", "next"} << Q3 << "+ + - +"
            << QList<bool>{true, false, true, true, false} << true;
    }

    void moves()
    {
        QFETCH(QStringList, moves);
        QFETCH(QString, question);
        QFETCH(QString, buttons);
        QFETCH(QList<bool>, moved);
        QFETCH(bool, atEnd);
        Folder f(chain());
        f.startNew();
        QList<bool> results;
        for (const QString& move : moves) {
            // A word other than "next" or "no" counts as Previous, so a misspelt step in the table
            // would go back silently.
            results.append(f.session->move(move == QLatin1String("next") ? AssessmentSession::Move::Next
                                           : move == QLatin1String("no")
                                               ? AssessmentSession::Move::No
                                               : AssessmentSession::Move::Previous));
        }
        QCOMPARE(results, moved);
        QCOMPARE(f.session->currentQuestion().QUID, question);
        // On question 2 the yes button shows as enabled although that question is answered. A move
        // does not look at the stored answer; checkYesState does, and this test does not call it.
        QCOMPARE(buttonsOf(*f.session), buttons);
        QCOMPARE(f.session->atEnd(), atEnd);
        // Moves write nothing.
        QCOMPARE(TestDb::rows(f.path(QStringLiteral("child.tlv")),
                              QStringLiteral("SELECT QUID FROM Yes WHERE State = 1")),
                 QStringList{Q2});
    }

    // The place follows the questions' stored order, not the links; a key listed twice is
    // the first row's place, as a move loads that row.
    void questionPlace()
    {
        // Question 3 is stored twice, in rows 2 and 4, with different Next links: question 2 in
        // the first row, "C!" in the second. The second Next below can therefore succeed only if
        // the first row was loaded.
        FixtureQuestionnaire q;
        q.question(Q1, Q3, Q2, QStringLiteral("A_"))
            .question(Q3, Q2, Q2, Q1)
            .question(Q2, QStringLiteral("нет такого"), QStringLiteral("C!"), Q3)
            .question(Q3, QStringLiteral("C!"), QStringLiteral("C!"), Q2);
        Folder f(q);
        f.startNew();
        QCOMPARE(f.session->questionPlace(), (QuestionPlace{1, 4}));
        QVERIFY(f.session->move(AssessmentSession::Move::Next));
        QCOMPARE(f.session->questionPlace(), (QuestionPlace{2, 4}));
        QVERIFY(f.session->move(AssessmentSession::Move::Next));
        QCOMPARE(f.session->questionPlace(), (QuestionPlace{3, 4}));
        // The link names a question that does not exist. The move still returns true, since only
        // end marks stop it, and the place becomes 0 of 4, with 0 standing for a question that was
        // not found.
        QVERIFY(f.session->move(AssessmentSession::Move::Next));
        QVERIFY(!f.session->currentQuestion().found);
        QCOMPARE(f.session->questionPlace(), (QuestionPlace{0, 4}));
    }

    void linkToNowhereGivesAnEmptyQuestion()
    {
        FixtureQuestionnaire q;
        q.question(Q1, QStringLiteral("нет такого"), Q1, QStringLiteral("A_"));
        Folder f(q);
        f.startNew();
        // A dead link is no end mark: the move counts as made, the current question turns empty,
        // and all four buttons are enabled, previous among them.
        QVERIFY(f.session->move(AssessmentSession::Move::Next));
        QCOMPARE(f.session->currentQuestion().found, false);
        QCOMPARE(f.session->currentQuestion().QUID, QString());
        QCOMPARE(buttonsOf(*f.session), QStringLiteral("+ + + +"));
    }

    // ---- yes state and the rating view ------------------------------------------------

    void yesState()
    {
        Folder f(chain());
        const QString file = f.startNew();
        // Question 1 has no stored yes, so the check returns false and leaves the yes button
        // enabled.
        QVERIFY(!f.session->checkYesState());
        QCOMPARE(buttonsOf(*f.session), QStringLiteral("+ + + -"));
        // Stores the answer at once and disables the yes button without a further checkYesState.
        // The session stays on question 1, and question 2 was already answered in the fixture, so
        // two rows are expected.
        f.session->answerYes();
        QCOMPARE(buttonsOf(*f.session), QStringLiteral("- + + -"));
        QCOMPARE(TestDb::rows(file, QStringLiteral("SELECT QUID FROM Yes WHERE State = 1 ORDER BY QUID")),
                 (QStringList{Q1, Q2}));
        f.session->move(AssessmentSession::Move::Next);
        // The check both returns the stored state and sets the yes button from it, so it has to be
        // called after a move. On question 3 it enables the button again.
        QVERIFY(f.session->checkYesState());
        QCOMPARE(buttonsOf(*f.session), QStringLiteral("- + + +"));
        f.session->move(AssessmentSession::Move::Next);
        QVERIFY(!f.session->checkYesState());
        QCOMPARE(buttonsOf(*f.session), QStringLiteral("+ + + +"));
    }

    void ratingViewGroupsAndShowsWhatIsStored()
    {
        Folder f(viewQuestionnaire());
        const QString file = f.startNew();
        // Recording starts after startNew, so the writes that set up the file are not counted
        // against the view.
        FixtureDb::recordWrites(file);
        const QVector<ViewField> view = f.session->ratingView();

        // Flattens the view into one string per field, in the form
        // number(category:skill=rating,... ...)[comment]. A wrong order, grouping or rating then
        // shows up in a single comparison.
        QStringList shape;
        for (const ViewField& field : view) {
            QStringList blocks;
            for (const ViewBlock& block : field.blocks) {
                QStringList skills;
                for (const ViewSkill& skill : block.skills)
                    skills.append(
                        QStringLiteral("%1=%2")
                            .arg(skill.rowId)
                            .arg(skill.rating ? QString::number(*skill.rating) : QStringLiteral("none")));
                blocks.append(QStringLiteral("%1:%2").arg(block.category).arg(skills.join(QLatin1Char(','))));
            }
            // The joined blocks and the comment go into one arg() call, which replaces both at
            // once. In separate calls a "%1" inside the first text would be taken for a
            // placeholder.
            shape.append(QStringLiteral("%1(%2)[%3]")
                             .arg(field.num)
                             .arg(blocks.join(QLatin1Char(' ')), field.comment));
        }
        // Category 1 comes back after 2 as a block of its own that lists all of the field's
        // category-1 skills; the comment comes with "\n" between its lines.
        QCOMPARE(shape, (QStringList{QStringLiteral("12(1:1=0,2=2,4=0 2:3=7 1:1=0,2=2,4=0)[]"),
                                     QStringLiteral("13(4:5=none)[первая\nвторая]")}));
        // The 10 equals the three blocks plus the 3 + 1 + 3 skills they list; the skills of the
        // repeated category 1 block count twice.
        QCOMPARE(view.first().rows(), 10);
        QCOMPARE(view.first().blocks.first().skills.first().text, QStringLiteral("Навык 1 (поле 12)"));
        // Reading the view writes nothing.
        QCOMPARE(FixtureDb::writes(file), QStringList());

        // Question 2 has no skills, so its view is empty and no error is raised.
        f.session->move(AssessmentSession::Move::Next);
        QVERIFY(f.session->ratingView().isEmpty());
    }

    // ---- ratings, comments and the teardown --------------------------------------------

    void setRating_data()
    {
        QTest::addColumn<int>("shown");
        // Skill 2 starts out with the rating 2, so the rows for 0 and 1 show a real change, while
        // the row for -1 shows that the old value survives.
        QTest::addColumn<int>("stored");
        QTest::newRow("Не используется") << 0 << 0;
        QTest::newRow("На стадии становления") << 1 << 1;
        QTest::newRow("Усвоено") << 2 << 2;
        // A selector showing no item is no rating: the stored one (2) stays.
        QTest::newRow("no item shown") << -1 << 2;
    }

    void setRating()
    {
        QFETCH(int, shown);
        QFETCH(int, stored);
        Folder f(viewQuestionnaire());
        const QString file = f.startNew();
        f.session->setRating(2, shown);
        QCOMPARE(TestDb::value(file, QStringLiteral("SELECT Value FROM User WHERE rowid = 2")).toInt(),
                 stored);
        QCOMPARE(f.session->rating(2), std::optional<int>(stored));
        // Skill 5 has no rating row. The result is an empty optional, which is distinct from the
        // rating 0.
        QCOMPARE(f.session->rating(5), std::optional<int>());
    }

    void commentsKeepTheirLines_data()
    {
        QTest::addColumn<QString>("typed");
        // Comments are stored with CR LF between lines and handed back with LF alone, so the three
        // columns differ as soon as a text has more than one line.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("one line") << "Тянется к чашке"
                                  << "Тянется к чашке"
                                  << "Тянется к чашке";
        QTest::newRow("two lines") << "раз\nдва"
                                   << "раз\r\nдва"
                                   << "раз\nдва";
        // Text that already has CR LF must not get a second CR when it is stored.
        QTest::newRow("lines already CR LF") << "раз\r\nдва"
                                             << "раз\r\nдва"
                                             << "раз\nдва";
        QTest::newRow("quotes and brackets") << "«мама»; \"папа\" (да)"
                                             << "«мама»; \"папа\" (да)"
                                             << "«мама»; \"папа\" (да)";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
    }

    void commentsKeepTheirLines()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Folder f(viewQuestionnaire());
        const QString file = f.startNew();
        f.session->setFieldComment(12, typed);
        QCOMPARE(TestDb::value(file, QStringLiteral("SELECT FieldComment FROM Fields WHERE FieldNum = 12"))
                     .toString(),
                 stored);
        QCOMPARE(f.session->fieldComment(12), shown);
    }

    // The teardown stores every comment; one that cannot be stored does not stop the others, and
    // is reported afterwards.
    void leaveViewStoresEveryCommentAndReportsTheFirstFailure()
    {
        Folder f(viewQuestionnaire());
        const QString file = f.startNew();
        // The trigger makes SQLite abort an update of field 12 alone, which imitates a write
        // failure in the middle of the teardown.
        TestDb::exec(file,
                     QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Fields WHEN NEW.FieldNum = 12 "
                                    "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        const QString message = errorOf([&] {
            // The failing field comes first on purpose: had the teardown stopped at the error,
            // field 13 would have kept its old comment. Field 14 passes no comment, so there is
            // nothing to store for it and it stays empty.
            f.session->leaveView({{12, QStringLiteral("не запишется"), {0, 2, 1}},
                                  {13, QStringLiteral("запишется"), {-1}},
                                  {14, std::nullopt, {7}}});
        });
        // The error still arrives, after the other comments were stored, and names the file
        // concerned.
        QVERIFY2(message.contains(QDir::toNativeSeparators(file)), qPrintable(message));
        QCOMPARE(TestDb::rows(file, QStringLiteral("SELECT FieldNum, FieldComment FROM Fields "
                                                   "WHERE FieldNum IN (12, 13, 14) ORDER BY FieldNum")),
                 (QStringList{QStringLiteral("12|"), QStringLiteral("13|запишется"), QStringLiteral("14|")}));
    }

    // ---- values, points, report and record ----------------------------------------------

    void fieldValuesAreComputedNotStored()
    {
        Folder f(reportFixture());
        const QString file = f.startNew();
        // Taken once the file is set up; computing the values must leave these bytes as they are,
        // in contrast to writeReport, which stores the values in a file open for writing.
        const QByteArray before = bytesOf(file);
        const QVector<int> values = f.session->fieldValues();
        QCOMPARE(values.size(), 80);
        const QMap<int, int> expected = reportFixtureValues();
        // Field numbers start at 1 and the vector at 0. A field the fixture does not mention is
        // expected to be 0.
        for (int field = 1; field <= 80; ++field)
            QCOMPARE(values.at(field - 1), expected.value(field, 0));
        QCOMPARE(FieldValues::pointsOf(values), qint64(reportFixturePoints()));
        QCOMPARE(bytesOf(file), before);
    }

    void report_data()
    {
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("file open for writing") << false;
        QTest::newRow("file open read-only") << true;
    }

    // The sheet is judged by the oracle with its own cell coordinates; the values are those
    // the fixture was written for. Read-only, the file keeps every byte.
    void report()
    {
        QFETCH(bool, readOnly);
        FixtureQuestionnaire q = reportFixture();
        // A rating no strip exists for comes in only while the file is open for writing: a file
        // holding one is refused at open.
        if (readOnly)
            q.laterValues.clear();
        Folder f(q);
        const QString file = f.startNew();
        std::unique_ptr<AssessmentSession> reader;
        if (readOnly) {
            // The writing session lets go of the file before the reader opens it, and the
            // reference bytes are taken only after that.
            f.session->closeFile();
            // The reader is declared after the folder and so is destroyed before it.
            reader = f.reader(file);
        }
        AssessmentSession& session = readOnly ? *reader : *f.session;
        const QByteArray before = bytesOf(file);
        QTemporaryDir out;
        // A folder of its own, so that its contents can be checked afterwards; the name has
        // Cyrillic letters and a space to show that such paths work.
        const QString sheet = QDir(out.path()).filePath(QStringLiteral("Отчёт ребёнка.png"));

        const ReportResult result = session.writeReport(sheet);

        // The flag says whether the later values are in the file, which is the case only in the
        // run that is open for writing. It must match the clearing above, or the expected values
        // and points would be wrong.
        const QMap<int, int> expected = reportFixtureValues(!readOnly);
        QCOMPARE(result.points, qint64(reportFixturePoints(!readOnly)));
        QCOMPARE(result.imagePath, sheet);
        QCOMPARE(result.values.size(), 80);
        // Maps a field's value to what the sheet can show: 1 and 2 stay, anything else becomes 0.
        // A value of 7 is thus drawn like 0, while result.values below must still contain the 7.
        const auto state = [&expected](int field) {
            const int value = expected.value(field, 0);
            return value == 1 || value == 2 ? value : 0;
        };
        for (int field = 1; field <= 80; ++field) {
            QCOMPARE(result.values.at(field - 1), expected.value(field, 0));
            QCOMPARE(int(result.fields[std::size_t(field - 1)].Val), state(field));
        }
        const QStringList problems = ReportOracle::sheetProblems(sheet, state);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        // The sheet must be the only file left, so no temporary file may remain beside it.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("Отчёт ребёнка.png")});

        const QStringList stored =
            TestDb::rows(file, QStringLiteral("SELECT FieldVal FROM Fields ORDER BY FieldNum"));
        // A report on a writable file stores the computed values in FieldVal. Read-only, the
        // column keeps the 2 that the fixture's files hold in all 80 rows, although the report
        // itself works with the computed values.
        if (readOnly) {
            QCOMPARE(bytesOf(file), before);
            QCOMPARE(stored, QStringList(80, QStringLiteral("2")));
        } else {
            for (int field = 1; field <= 80; ++field)
                QCOMPARE(stored.at(field - 1).toInt(), expected.value(field, 0));
        }
    }

    void recordHoldsTheWholeAssessment()
    {
        FixtureQuestionnaire q = reportFixture();
        // The reader refuses a file with a rating outside the valid range, so the later values
        // have to go before the file is made.
        q.laterValues.clear();
        // Comments sit on the first and the last field, which shows that both ends of the list are
        // matched to the right field.
        q.storedComments = {{1, QStringLiteral("первая\r\nвторая")}, {80, QStringLiteral("последнее")}};
        Folder f(q);
        const QString file = f.startNew();
        f.session->saveProfile(sampleProfile(QStringLiteral("Петрова")));
        f.session->closeFile();
        const QByteArray before = bytesOf(file);

        // The temporary reader is destroyed at the end of this statement, so the file is closed
        // before its bytes are compared. The record is a value and remains usable without the
        // session.
        const AssessmentRecord record = f.reader(file)->record();

        QCOMPARE(bytesOf(file), before);
        QCOMPARE(record.file, file);
        QCOMPARE(record.profile.childSurname, QStringLiteral("Петрова"));
        QCOMPARE(record.profile.birthDate, QDate(2019, 2, 28));
        QCOMPARE(record.profile.assessmentDate, QDate(2024, 10, 1));
        QCOMPARE(record.fields.size(), 80);
        const QMap<int, int> values = reportFixtureValues(false);
        // The fields must come in number order without gaps, so that index i holds field i + 1;
        // the checks by index further down build on that.
        for (int i = 0; i < 80; ++i) {
            QCOMPARE(record.fields.at(i).num, i + 1);
            QCOMPARE(record.fields.at(i).value, values.value(i + 1, 0));
        }
        QCOMPARE(record.points(), reportFixturePoints(false));
        // Stored with CR LF, the comment arrives with LF in the record as it does in the rating
        // view.
        QCOMPARE(record.fields.at(0).comment, QStringLiteral("первая\nвторая"));
        QCOMPARE(record.fields.at(79).comment, QStringLiteral("последнее"));
        QCOMPARE(record.fields.at(1).comment, QString());

        // Field 1: skills 1..3 of question 1а, categories 1, 1, 2, ratings 1, 2, 0.
        const QVector<RatedSkill>& first = record.fields.at(0).skills;
        // The three skills are listed one by one in stored order, not grouped by category as in
        // the rating view. Index 1 is therefore row id 2, and the skill rated 0 is included
        // because it has a rating row.
        QCOMPARE(first.size(), 3);
        QCOMPARE(first.at(1).rowId, 2);
        QCOMPARE(first.at(1).question, QStringLiteral("1а"));
        QCOMPARE(first.at(1).category, 1);
        QCOMPARE(first.at(1).text, QStringLiteral("Навык 2 (поле 1)"));
        QCOMPARE(first.at(1).rating, 2);
        QCOMPARE(first.at(2).category, 2);
        // Field 3's skills have no rating rows, field 4 has no skills, field 8 lists only the
        // skill that has one.
        QVERIFY(record.fields.at(2).skills.isEmpty());
        QVERIFY(record.fields.at(3).skills.isEmpty());
        // A skill without a rating row is left out of the record, unlike in the rating view, which
        // lists it with no rating.
        QCOMPARE(record.fields.at(7).skills.size(), 1);
        QCOMPARE(record.fields.at(7).skills.first().rating, 2);
    }
};

// Supplies main() with an application object and runs the class. The moc output is included below
// because a Q_OBJECT class defined in a .cpp file needs it in the same file.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
