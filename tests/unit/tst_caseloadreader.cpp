// The reader behind the list of a folder: what it reads of a file of each questionnaire revision
// must be what the session reads of it (points, revision, profile), and the assessments of one
// child are found among the entries by name and birth date as the comparison matches them.
#include "caseload.h"
#include "datafilewriter.h"
#include "questionnairefixture.h"
#include "questionnaireparser.h"
#include "recordreader.h"
#include "skillkeycheck.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QtTest>

class TestCaseloadReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsWhatTheSessionReads_data();
    void readsWhatTheSessionReads();
    void findsTheAssessmentsOfOneChild();

private:
    // Shared by all cases: the data files copied once by initTestCase and the assessment files
    // made per data row. The folder goes with the test object.
    QTemporaryDir m_dir;
};

void TestCaseloadReader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    copyShippedDataFiles(m_dir.path());
}

void TestCaseloadReader::readsWhatTheSessionReads_data()
{
    // Each row names a questionnaire revision and the ratings to put in its file, so full, partial
    // and empty assessments are all covered.
    QTest::addColumn<int>("revision");
    QTest::addColumn<QString>("ratings"); // an expression of rowid: the value of every row, NULL unrated
    QTest::newRow("revision 1, every row") << 1 << "rowid % 3";
    // SQLite divides integers without remainder: row 5 gets 5 / 3 = 1, row 7 gets 2, row 9 gets 3
    // % 3 = 0, and row 8 stays NULL. Zeros and NULLs therefore stand side by side, which shows
    // whether a rating of 0 is taken for no rating.
    QTest::newRow("revision 2, some rows")
        << 2 << "CASE WHEN rowid % 4 = 0 THEN NULL ELSE (rowid / 3) % 3 END";
    QTest::newRow("revision 3, a few") << 3 << "CASE WHEN rowid % 17 = 0 THEN 2 ELSE NULL END";
    QTest::newRow("revision 3, none") << 3 << "NULL";
}

void TestCaseloadReader::readsWhatTheSessionReads()
{
    QFETCH(int, revision);
    QFETCH(QString, ratings);
    // The data tag is part of the name because two rows use revision 3; each row thus writes a
    // file of its own.
    const QString path =
        m_dir.filePath(QStringLiteral("r%1 %2.tlv").arg(revision).arg(QTest::currentDataTag()));
    const ParsedQuestionnaire parsed = readQuestionnaireFile(
        QStringLiteral(TALVENOR_SOURCE_DIR "/content/revisions/") + publishedRevisionFileName(revision));
    QString error;
    QVERIFY2(writeAssessmentTemplate(parsed.questionnaire, path, &error), qPrintable(error));
    // The expression is joined in unquoted and without WHERE, so SQLite evaluates it for each row
    // of User. The profile row is what the name and date comparisons below read back.
    TestDb::execAll(path, {QStringLiteral("UPDATE User SET Value = ") + ratings,
                           QStringLiteral("INSERT INTO Profile VALUES ('Иванова', 'Мария', 'Петровна', "
                                          "'10.09.2023', 'Сидоров', 'Петя', '01.04.2018')")});
    const QString content = m_dir.filePath(QStringLiteral("Talvenor.db"));

    // The same file is read twice, once by the folder's reader and once as a full record, with the
    // same content database and date format. The two results must agree field by field.
    const CaseloadEntry entry = CaseloadReader(content, QStringLiteral("dd.MM.yyyy")).read(path);
    QVERIFY2(entry.readable(), qPrintable(entry.problem));
    const AssessmentRecord record = readAssessmentRecord(content, path, QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(entry.points, record.points());
    QCOMPARE(entry.revision, revision);
    QCOMPARE(entry.revision, record.revision);
    QCOMPARE(entry.assessmentDate, record.profile.assessmentDate);
    QCOMPARE(entry.birthDate, record.profile.birthDate);
    QCOMPARE(entry.childSurname, record.profile.childSurname);
    // Counted from the parsed questionnaire rather than the database, so the expected number does
    // not depend on the reader under test.
    int asked = 0;
    for (const SourceQuestion& question : parsed.questionnaire.questions)
        asked += int(question.skills.size());
    QCOMPARE(entry.askedSkills, asked);
    // A rating of 0 is not NULL and counts as rated; for the row with no ratings the count is 0.
    QCOMPARE(
        entry.ratedSkills,
        TestDb::value(path, QStringLiteral("SELECT count(*) FROM User WHERE Value IS NOT NULL")).toInt());
}

void TestCaseloadReader::findsTheAssessmentsOfOneChild()
{
    const auto entry = [](const QString& file, const QString& surname, const QString& name,
                          const QDate& birth, const QDate& date) {
        CaseloadEntry made;
        made.file = file;
        made.hasProfile = true;
        made.childSurname = surname;
        made.childName = name;
        made.birthDate = birth;
        made.assessmentDate = date;
        return made;
    };
    const QDate birth(2018, 4, 1);
    // Name and birth date match the child sought, so only the problem text set below can keep this
    // entry out of the result.
    CaseloadEntry unread = entry(QStringLiteral("unread"), QStringLiteral("Сёмин"), QStringLiteral("Петя"),
                                 birth, QDate(2024, 1, 1));
    unread.problem = QStringLiteral("повреждён");
    // An entry with neither profile nor names, which must be passed over.
    CaseloadEntry blank;
    blank.file = QStringLiteral("blank");
    // The later assessment comes first on purpose: the result has to be put in order of date, not
    // left in list order. The near misses differ from the child in one thing each, the birth date
    // by a day or the first name by a letter.
    const QList<CaseloadEntry> entries = {
        entry(QStringLiteral("later"), QStringLiteral("Семин"), QStringLiteral("Петя"), birth,
              QDate(2024, 6, 1)),
        entry(QStringLiteral("other birth"), QStringLiteral("Сёмин"), QStringLiteral("Петя"),
              birth.addDays(1), QDate(2023, 6, 1)),
        entry(QStringLiteral("spelled otherwise"), QStringLiteral(" сёмин "), QStringLiteral("ПЕТЯ"), birth,
              QDate(2023, 1, 1)),
        entry(QStringLiteral("other name"), QStringLiteral("Сёмин"), QStringLiteral("Петр"), birth,
              QDate(2022, 1, 1)),
        // A Latin "e" is another name, however alike it looks.
        entry(QStringLiteral("latin"), QStringLiteral("Сёмин"),
              QStringLiteral("П") + QLatin1Char('e') + QStringLiteral("тя"), birth, QDate(2022, 6, 1)),
        unread,
        blank,
    };
    QStringList found;
    for (const CaseloadEntry& each :
         assessmentsOfChild(entries, QStringLiteral("Сёмин"), QStringLiteral("Петя"), birth))
        found << each.file;
    // Case, outer spaces and ё against е do not separate names, so two entries match; 01.01.2023
    // comes before 01.06.2024.
    QCOMPARE(found, (QStringList{QStringLiteral("spelled otherwise"), QStringLiteral("later")}));
}

// No window system is needed here: this main creates a QCoreApplication only.
QTEST_GUILESS_MAIN(TestCaseloadReader)
#include "tst_caseloadreader.moc"
