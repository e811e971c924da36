// A rating never set: a file made from the template holds no value for it, the rating view marks
// it so, and the count of rated skills leaves it out; every reader takes it as 0, so the report,
// the record and the exports of a fresh file are those of a file holding 0 everywhere, as files
// of earlier builds do (and there every skill counts as rated: a 0 written once cannot be told
// from a 0 chosen).
#include "assessmentsession.h"
#include "csvexport.h"
#include "jsonexport.h"
#include "questionnairefixture.h"
#include "recordreader.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every skill of the view, in the order shown.
QVector<ViewSkill> skillsOf(const QVector<ViewField>& view)
{
    QVector<ViewSkill> skills;
    for (const ViewField& field : view)
        for (const ViewBlock& block : field.blocks)
            skills += block.skills;
    return skills;
}

} // namespace

class TestRatedState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshFileRatesNothingAndCountsEachSetRating();
    void ratingViewMarksSkillsNeverRated();
    void olderFileOfZerosCountsEveryRatingRow_data();
    void olderFileOfZerosCountsEveryRatingRow();
    void readersTakeNoValueAsZero();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // A new file made from the shipped template, open for writing, at question 1.
    QString startNew(AssessmentSession& session, const QString& name = QStringLiteral("child.tlv"));
    std::unique_ptr<AssessmentSession> newSession() const
    {
        return std::make_unique<AssessmentSession>(path(QStringLiteral("Talvenor.db")),
                                                   path(QStringLiteral("Template.dat")));
    }
    int shippedSkillCount() const
    {
        return TestDb::value(path(QStringLiteral("Talvenor.db")),
                             QStringLiteral("SELECT count(*) FROM Skills"))
            .toInt();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestRatedState::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    copyShippedDataFiles(m_dir->path());
}

void TestRatedState::cleanup()
{
    m_dir.reset();
}

QString TestRatedState::startNew(AssessmentSession& session, const QString& name)
{
    const QString file = path(name);
    session.createFromTemplate(file);
    session.openFile(file, AssessmentSession::Origin::Created);
    session.startQuestionnaire();
    return file;
}

void TestRatedState::freshFileRatesNothingAndCountsEachSetRating()
{
    const auto session = newSession();
    const QString file = startNew(*session);
    const int total = shippedSkillCount();
    QVERIFY(total > 80); // more rows than one read takes
    QCOMPARE(session->ratedCount(), (RatedCount{0, total}));

    const QVector<ViewSkill> skills = skillsOf(session->ratingView());
    QVERIFY(skills.size() >= 2);
    const int first = skills.at(0).rowId;
    const int second = skills.at(1).rowId;
    // «Не используется» is a rating like any other.
    session->setRating(first, 0);
    QCOMPARE(session->ratedCount(), (RatedCount{1, total}));
    QVERIFY(session->isRated(first));
    QVERIFY(!session->isRated(second));
    session->setRating(first, 2);
    session->setRating(second, 1);
    QCOMPARE(session->ratedCount(), (RatedCount{2, total}));
    // A selector showing no item stores nothing and rates nothing.
    session->setRating(skills.at(2 % skills.size()).rowId, -1);
    QCOMPARE(session->ratedCount(), (RatedCount{2, total}));

    // The last row of the file, beyond the first read of 80 rows, counts as well.
    const int lastRow = TestDb::value(file, QStringLiteral("SELECT max(rowid) FROM User")).toInt();
    QVERIFY(lastRow > 80);
    session->setRating(lastRow, 1);
    QCOMPARE(session->ratedCount(), (RatedCount{3, total}));

    // Another session reading the file read-only counts the same.
    session->closeFile();
    AssessmentSession reader(path(QStringLiteral("Talvenor.db")), QString());
    reader.openReadOnly(file);
    QCOMPARE(reader.ratedCount(), (RatedCount{3, total}));
}

void TestRatedState::ratingViewMarksSkillsNeverRated()
{
    const auto session = newSession();
    startNew(*session);
    const QVector<ViewSkill> fresh = skillsOf(session->ratingView());
    QVERIFY(!fresh.isEmpty());
    for (const ViewSkill& skill : fresh) {
        QVERIFY(skill.unrated);
        // Shown as 0 until set, as before.
        QCOMPARE(skill.rating, std::optional<int>(0));
    }

    session->setRating(fresh.constFirst().rowId, 0);
    const QVector<ViewSkill> after = skillsOf(session->ratingView());
    QCOMPARE(after.size(), fresh.size());
    QVERIFY(!after.constFirst().unrated);
    QCOMPARE(after.constFirst().rating, std::optional<int>(0));
    for (qsizetype i = 1; i < after.size(); ++i)
        QVERIFY(after.at(i).unrated);
}

void TestRatedState::olderFileOfZerosCountsEveryRatingRow_data()
{
    QTest::addColumn<QString>("statement"); // run on a fresh file
    QTest::addColumn<int>("unrated");       // skills left unrated afterwards

    // Earlier builds wrote 0 into every row.
    QTest::newRow("every row 0") << "UPDATE User SET Value = 0" << 0;
    QTest::newRow("0 as a whole REAL") << "UPDATE User SET Value = 0.0" << 0;
    QTest::newRow("two rows without a value") << "UPDATE User SET Value = 0 WHERE rowid > 2" << 2;
    // A skill without a rating row cannot be rated.
    QTest::newRow("every row 0, one row missing")
        << "UPDATE User SET Value = 0; DELETE FROM User WHERE rowid = 7" << 1;
}

void TestRatedState::olderFileOfZerosCountsEveryRatingRow()
{
    QFETCH(QString, statement);
    QFETCH(int, unrated);
    const auto session = newSession();
    const QString file = startNew(*session);
    session->closeFile();
    TestDb::execAll(file, statement.split(QStringLiteral("; ")));
    session->openFile(file, AssessmentSession::Origin::Opened);
    const int total = shippedSkillCount();
    QCOMPARE(session->ratedCount(), (RatedCount{total - unrated, total}));
}

void TestRatedState::readersTakeNoValueAsZero()
{
    const auto session = newSession();
    const QString file = startNew(*session);
    const QString zerosFile = path(QStringLiteral("zeros/child.tlv"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("zeros"))));

    // The same assessment twice: once as the template leaves it, once with 0 in every row.
    const auto outputsOf = [&](AssessmentSession& open, const QString& assessment, const QString& tag) {
        const ReportResult report = open.writeReport(path(tag + QStringLiteral(".png")));
        const AssessmentRecord record = readAssessmentRecord(path(QStringLiteral("Talvenor.db")), assessment,
                                                             QStringLiteral("dd.MM.yyyy"));
        return std::tuple{report.values,
                          report.points,
                          bytesOf(path(tag + QStringLiteral(".png"))),
                          assessmentsToCsv({record}),
                          assessmentsToJson({record}),
                          record.fields.size()};
    };
    ProfileRecord profile{QStringLiteral("Иванова"), QStringLiteral("Мария"),   QStringLiteral("Петровна"),
                          QDate(2024, 5, 6),         QStringLiteral("Сидоров"), QStringLiteral("Петя"),
                          QDate(2019, 7, 8)};
    session->saveProfile(profile);
    session->closeFile();
    QVERIFY(QFile::copy(file, zerosFile));
    TestDb::exec(zerosFile, QStringLiteral("UPDATE User SET Value = 0"));

    session->openFile(file, AssessmentSession::Origin::Opened);
    const auto fresh = outputsOf(*session, file, QStringLiteral("fresh"));
    session->closeFile();
    session->openFile(zerosFile, AssessmentSession::Origin::Opened);
    const auto zeros = outputsOf(*session, zerosFile, QStringLiteral("zeros"));
    session->closeFile();

    QCOMPARE(std::get<0>(fresh), std::get<0>(zeros));
    QCOMPARE(std::get<1>(fresh), qint64(0));
    QCOMPARE(std::get<1>(fresh), std::get<1>(zeros));
    QVERIFY(!std::get<2>(fresh).isEmpty());
    QVERIFY(std::get<2>(fresh) == std::get<2>(zeros));
    QCOMPARE(std::get<5>(fresh), qsizetype(80));
    // The exports name the file by its path, which differs; everything else is the same.
    QByteArray freshCsv = std::get<3>(fresh);
    QByteArray zerosCsv = std::get<3>(zeros);
    freshCsv.replace(file.toUtf8(), "FILE");
    zerosCsv.replace(zerosFile.toUtf8(), "FILE");
    QVERIFY(freshCsv.contains("FILE"));
    QCOMPARE(freshCsv, zerosCsv);
    QByteArray freshJson = std::get<4>(fresh);
    QByteArray zerosJson = std::get<4>(zeros);
    freshJson.replace(file.toUtf8(), "FILE");
    zerosJson.replace(zerosFile.toUtf8(), "FILE");
    QCOMPARE(freshJson, zerosJson);
    // Every skill has its rating in the record, as 0.
    const AssessmentRecord record =
        readAssessmentRecord(path(QStringLiteral("Talvenor.db")), file, QStringLiteral("dd.MM.yyyy"));
    int skills = 0;
    for (const FieldRecord& field : record.fields)
        for (const auto& skill : field.skills) {
            QCOMPARE(skill.rating, 0);
            ++skills;
        }
    QVERIFY(skills > 0);
}

QTEST_GUILESS_MAIN(TestRatedState)
#include "tst_ratedstate.moc"
