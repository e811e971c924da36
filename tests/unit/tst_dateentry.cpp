// Dates typed into the profile: what the editor reads as a date and why it refuses the rest,
// what the line edit lets the assessor type, and the two dates checked together before the
// profile is stored.
#include "dateentry.h"
#include "profiledatecheck.h"

#include <QtTest>

namespace {

// A fixed today, so that the range (1900 to the end of next year) does not move under the cases.
const QDate Today(2026, 12, 16);

} // namespace

// The tests pass the fixed Today into the reader, the validator and the birth date check, so no
// expected result depends on the clock of the machine.
class TestDateEntry : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one fills a table
    // first, then the test runs once for each row and fetches its columns by name. The names must
    // stay in step.
    void readsDatesTypedAsShown_data();
    void readsDatesTypedAsShown();
    void refusesWithTheReason_data();
    void refusesWithTheReason();
    void validatorLetsOnlyDateTextIn_data();
    void validatorLetsOnlyDateTextIn();
    void validatorFixupShowsTheDateAsTheEditorDoes();
    void birthAfterAssessmentIsRefusedNamingBoth_data();
    void birthAfterAssessmentIsRefusedNamingBoth();
    void birthDateOfTodayIsAskedAboutOnce();
};

void TestDateEntry::readsDatesTypedAsShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("date");

    // Day and month are both valid as either, so a reader that swapped them would give 3 May and
    // fail the row instead of passing by luck.
    const QDate march5(2022, 3, 5);
    QTest::newRow("as shown") << "05.03.2022" << march5;
    QTest::newRow("without leading zeros") << "5.3.2022" << march5;
    QTest::newRow("eight digits") << "05032022" << march5;
    QTest::newRow("comma of the number pad") << "05,03,2022" << march5;
    QTest::newRow("slashes") << "5/3/2022" << march5;
    QTest::newRow("spaces around") << "  05.03.2022 " << march5;
    // The year comes first here, so the order of the groups has to be told from the text:
    // 2022-03-05 is still 5 March.
    QTest::newRow("yyyy-MM-dd") << "2022-03-05" << march5;
    QTest::newRow("29 February of a leap year") << "29.02.2024" << QDate(2024, 2, 29);
    // Both ends belong to the range. With Today in 2026 the end of next year is 31.12.2027; the
    // refusal table holds the days just outside, 31.12.1899 and 01.01.2028.
    QTest::newRow("first day of the range") << "01.01.1900" << QDate(1900, 1, 1);
    QTest::newRow("last day of the range") << "31.12.2027" << QDate(2027, 12, 31);
}

void TestDateEntry::readsDatesTypedAsShown()
{
    QFETCH(QString, typed);
    QFETCH(QDate, date);
    const DateEntry::Reading reading = DateEntry::read(typed, Today);
    // The problem text is the failure message, so a row that is wrongly refused prints the reason
    // it was given.
    QVERIFY2(reading.isDate(), qPrintable(reading.problem));
    QCOMPARE(reading.date, date);
    QVERIFY(reading.problem.isEmpty());
}

void TestDateEntry::refusesWithTheReason_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named"); // a part of the sentence that says why

    QTest::newRow("empty") << ""
                           << "Дата не указана";
    QTest::newRow("only spaces") << "   "
                                 << "Дата не указана";
    // This row pins the quoted input together with the reason; the rows after it look for the
    // reason alone.
    QTest::newRow("31 February") << "31.02.2023"
                                 << "«31.02.2023» — такой даты нет: в феврале 2023 года 28 дней";
    QTest::newRow("29 February of a common year") << "29.02.2023"
                                                  << "в феврале 2023 года 28 дней";
    QTest::newRow("31 April") << "31.04.2022"
                              << "в апреле 2022 года 30 дней";
    // A day below the range gets the same kind of answer as one above it: the length of the month,
    // 31 for March.
    QTest::newRow("day 0") << "00.03.2022"
                           << "в марте 2022 года 31 день";
    QTest::newRow("month 13") << "05.13.2022"
                              << "месяца 13 не бывает";
    // Eight digits are split as 05, 00 and 2022, so the month is checked without separators too.
    QTest::newRow("month 0") << "05002022"
                             << "месяца 0 не бывает";
    QTest::newRow("letters") << "5 марта 2022"
                             << "«5 марта 2022» — не дата";
    // These are Arabic-Indic digits. QChar::isDigit() accepts them, so a reader relying on it
    // would let this row through.
    QTest::newRow("digits of another script") << QStringLiteral("٠٥.٠٣.٢٠٢٢") << "не дата";
    QTest::newRow("two-digit year") << "5.3.22"
                                    << "четырьмя цифрами";
    // Six digits are understood as a date with a short year, 05 03 22, and get the same advice as
    // 5.3.22. Seven digits do not divide into two, two and four, so the next row gets the general
    // reason.
    QTest::newRow("six digits") << "050322"
                                << "четырьмя цифрами";
    QTest::newRow("seven digits") << "5032022"
                                  << "нужны день, месяц и год";
    QTest::newRow("day and month only") << "05.03"
                                        << "нужны день, месяц и год";
    QTest::newRow("four groups") << "05.03.20.22"
                                 << "нужны день, месяц и год";
    QTest::newRow("three-digit day") << "005.03.2022"
                                     << "нужны день, месяц и год";
    QTest::newRow("five-digit year") << "05.03.20222"
                                     << "нужны день, месяц и год";
    // The editors once reached back to 14.09.1752; a profile holds 1900 to the end of next year.
    QTest::newRow("before 1900") << "31.12.1899"
                                 << "с 01.01.1900 по 31.12.2027";
    QTest::newRow("1752") << "14.09.1752"
                          << "невозможная дата";
    QTest::newRow("year 0") << "01.01.0000"
                            << "невозможная дата";
    QTest::newRow("after next year") << "01.01.2028"
                                     << "с 01.01.1900 по 31.12.2027";
    // Out of range outweighs the missing day: the expected reason is the one 1752 gets, not the
    // number of days in February that 31.02.2023 gets.
    QTest::newRow("31 February of a far year") << "31.02.1800"
                                               << "невозможная дата";
}

void TestDateEntry::refusesWithTheReason()
{
    QFETCH(QString, typed);
    QFETCH(QString, named);
    const DateEntry::Reading reading = DateEntry::read(typed, Today);
    QVERIFY(!reading.isDate());
    // A part of the sentence is looked for, so the wording around it may change without touching
    // the table.
    QVERIFY2(reading.problem.contains(named), qPrintable(reading.problem));
    QVERIFY(reading.problem.endsWith(QLatin1Char('.')));
}

void TestDateEntry::validatorLetsOnlyDateTextIn_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");

    // The states are held as int to match the column type; the test casts the validator's answer
    // to int before comparing.
    const int invalid = QValidator::Invalid;
    const int intermediate = QValidator::Intermediate;
    const int acceptable = QValidator::Acceptable;
    // Typed key by key, every step of a date is let in.
    QTest::newRow("empty") << "" << intermediate;
    QTest::newRow("day") << "05" << intermediate;
    QTest::newRow("day and dot") << "05." << intermediate;
    QTest::newRow("day and month") << "05.03." << intermediate;
    // The reader would refuse this text for its two-digit year, but here two more keys may follow,
    // so it has to stay Intermediate.
    QTest::newRow("year begun") << "05.03.20" << intermediate;
    QTest::newRow("whole date") << "05.03.2022" << acceptable;
    QTest::newRow("short date") << "5.3.2022" << acceptable;
    QTest::newRow("digits") << "05032022" << acceptable;
    // Impossible dates can be typed, so that the editor can say what is wrong with them.
    QTest::newRow("31 February") << "31.02.2023" << intermediate;
    QTest::newRow("before 1900") << "01.01.1800" << intermediate;
    // What never belongs in a date is not let in at all.
    QTest::newRow("a letter") << "05.0a" << invalid;
    // Eight digits already make a whole ddMMyyyy, so no further key can turn nine of them into a
    // date.
    QTest::newRow("a ninth digit") << "050320221" << invalid;
    // Each character here may occur in a date; it is the length that rules it out, 14 characters
    // against 10 for 05.03.2022.
    QTest::newRow("far too long") << "05 . 03 . 2022" << invalid;
}

void TestDateEntry::validatorLetsOnlyDateTextIn()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    TypedDateValidator validator;
    validator.setToday(Today);
    // The cursor stands at the end, as it does after typing. validate() takes the text and the
    // position by reference, so the copy below shows whether the text was changed under the
    // assessor's hands.
    int pos = int(input.size());
    const QString before = input;
    QCOMPARE(int(validator.validate(input, pos)), state);
    QCOMPARE(input, before);
}

void TestDateEntry::validatorFixupShowsTheDateAsTheEditorDoes()
{
    TypedDateValidator validator;
    validator.setToday(Today);
    QString typed = QStringLiteral("5.3.2022");
    // fixup() rewrites its argument in place; both accepted forms, short and digits only, must
    // come out as dd.MM.yyyy.
    validator.fixup(typed);
    QCOMPARE(typed, QStringLiteral("05.03.2022"));
    QString digits = QStringLiteral("05032022");
    validator.fixup(digits);
    QCOMPARE(digits, QStringLiteral("05.03.2022"));
    // What is not a date stays as typed, for the assessor to correct.
    QString impossible = QStringLiteral("31.02.2023");
    validator.fixup(impossible);
    QCOMPARE(impossible, QStringLiteral("31.02.2023"));
}

void TestDateEntry::birthAfterAssessmentIsRefusedNamingBoth_data()
{
    QTest::addColumn<QDate>("assessment");
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<bool>("refused");

    // One day makes the difference: birth on 02.02.2023 is refused for an assessment on
    // 01.02.2023, while birth on the day itself is allowed two rows down.
    QTest::newRow("born a day after") << QDate(2023, 2, 1) << QDate(2023, 2, 2) << true;
    QTest::newRow("years swapped") << QDate(2019, 5, 6) << QDate(2024, 5, 6) << true;
    QTest::newRow("born the same day") << QDate(2023, 2, 1) << QDate(2023, 2, 1) << false;
    QTest::newRow("born before") << QDate(2024, 5, 6) << QDate(2019, 7, 8) << false;
}

void TestDateEntry::birthAfterAssessmentIsRefusedNamingBoth()
{
    QFETCH(QDate, assessment);
    QFETCH(QDate, birth);
    QFETCH(bool, refused);
    // The assessment date comes first. Both parameters are dates, so swapping them would compile
    // and turn the answers round. An empty string means that the pair is accepted.
    const QString problem = ProfileDateCheck::problem(assessment, birth);
    QCOMPARE(!problem.isEmpty(), refused);
    if (refused) {
        QVERIFY2(problem.contains(birth.toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(problem));
        QVERIFY2(problem.contains(assessment.toString(QStringLiteral("dd.MM.yyyy"))), qPrintable(problem));
        // The sentence has to mention the birth date before the assessment date, so that the two
        // dates cannot be read the wrong way round.
        QVERIFY2(problem.indexOf(QStringLiteral("рождения")) < problem.indexOf(QStringLiteral("оценки")),
                 qPrintable(problem));
    }
}

void TestDateEntry::birthDateOfTodayIsAskedAboutOnce()
{
    // The question depends on the birth date being today itself: today gives a text that shows the
    // date, the day before gives an empty string.
    const QString question = ProfileDateCheck::birthDateQuestion(Today, Today);
    QVERIFY2(question.contains(QStringLiteral("16.12.2026")), qPrintable(question));
    QVERIFY(ProfileDateCheck::birthDateQuestion(Today.addDays(-1), Today).isEmpty());

    BirthDateConfirmation confirmation;
    // A fresh object has nothing confirmed, so today needs asking, while an ordinary past date
    // never reaches that point.
    QVERIFY(confirmation.needsAsking(Today, Today));
    QVERIFY(!confirmation.needsAsking(QDate(2019, 3, 5), Today));
    confirmation.confirm(Today);
    QVERIFY(!confirmation.needsAsking(Today, Today));
    // The next day the same date is not today any more; a confirmation of another date counts
    // for nothing.
    confirmation.confirm(QDate(2019, 3, 5));
    // Today was confirmed a few steps earlier and is asked about again, since confirming
    // 05.03.2019 took its place: one date is remembered at a time.
    QVERIFY(confirmation.needsAsking(Today, Today));
    // Today is confirmed again first; otherwise it would need asking anyway and the last check
    // would say nothing about reset().
    confirmation.confirm(Today);
    confirmation.reset();
    QVERIFY(confirmation.needsAsking(Today, Today));
}

QTEST_GUILESS_MAIN(TestDateEntry)
#include "tst_dateentry.moc"
