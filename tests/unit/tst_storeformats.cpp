// How the store spells what leaves the program: profile dates, read back from files of any
// machine and written alike on all of them, and the URI by which SQLite opens a file, for
// every kind of path an assessor's file may lie at.

#include "assessmentstore.h"
#include "profiledates.h"
#include "sqliteuri.h"
#include "storeerror.h"

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// Checks text conversions by tables of input and expected output, and then checks the paths and
// URIs against real SQLite files. The date tests pass 1 June 2025 as today and the machine's date
// format as an argument, so their results depend neither on the day nor on the machine. The tests
// that open files copy Template.dat into a temporary folder of their own, so no data row sees what
// another left behind. Qt Test runs a slot once for each row of the _data slot of the same name,
// so the column names and types in QFETCH must match those added there.
class TestStoreFormats : public QObject
{
    Q_OBJECT

private slots:
    // 9 July has one digit in both day and month, so lost zero padding shows as "9.7.1948". 31
    // December shows a swapped day and month, since 12.31 is no date.
    void datesAreWrittenAsDayMonthYear()
    {
        QCOMPARE(ProfileDates::format(QDate(1948, 7, 9)), QStringLiteral("09.07.1948"));
        QCOMPARE(ProfileDates::format(QDate(2024, 12, 31)), QStringLiteral("31.12.2024"));
    }

    // Each row gives the stored text, the short date format of the machine that reads it, and the
    // date that must come out. A null QDate stands for text that must be refused.
    void storedDatesAreRead_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("localeFormat");
        QTest::addColumn<QDate>("expected");

        // Day 1 and month 2 are both valid as a month, so a reading with the two swapped gives 2
        // January 2024, a real but wrong date, and the comparison shows it.
        const QDate february1(2024, 2, 1);
        QTest::newRow("as written now, any machine") << "01.02.2024"
                                                     << "M/d/yy" << february1;
        QTest::newRow("ISO") << "2024-02-01"
                             << "dd.MM.yyyy" << february1;
        QTest::newRow("one-digit day and month with dots") << "1.2.2024"
                                                           << "dd.MM.yyyy" << february1;
        QTest::newRow("German two-digit year") << "01.02.24"
                                               << "dd.MM.yy" << february1;
        // What earlier builds wrote under the C locale and English locales, read on a Russian machine.
        QTest::newRow("C locale on a Russian machine") << "1 Feb 2024"
                                                       << "dd.MM.yyyy" << february1;
        QTest::newRow("C locale, lower case") << "1 feb 2024"
                                              << "dd.MM.yyyy" << february1;
        // Without zero padding the slashed form is read month first: 2/1/2024 is 1 February,
        // although the machine's own format is dotted and puts the day first.
        QTest::newRow("en_US on a Russian machine") << "2/1/2024"
                                                    << "dd.MM.yyyy" << february1;
        QTest::newRow("en_US two-digit year on a Russian machine") << "2/1/24"
                                                                   << "dd.MM.yyyy" << february1;
        // The padded zeros turn the order round: 01/02/2024 is read day first, which is again 1
        // February.
        QTest::newRow("en_GB on a Russian machine") << "01/02/2024"
                                                    << "dd.MM.yyyy" << february1;
        // Moved between English machines: zero padding tells en_GB from en_US.
        QTest::newRow("en_GB read on an en_US machine") << "01/02/2024"
                                                        << "M/d/yy" << february1;
        QTest::newRow("en_US read on an en_GB machine") << "2/1/2024"
                                                        << "dd/MM/yyyy" << february1;
        // Neither tells: read the same way on every machine, whatever its own format says.
        QTest::newRow("12/11/2024 on an en_GB machine") << "12/11/2024"
                                                        << "dd/MM/yyyy" << QDate(2024, 12, 11);
        // Both numbers have two digits, so padding says nothing. The month comes first, and this
        // row and the one before it must give the same 11 December.
        QTest::newRow("12/11/2024 on an en_US machine") << "12/11/2024"
                                                        << "M/d/yy" << QDate(2024, 12, 11);
        // The machine's d/M/yy would make this 1 February. The fixed month-first rule wins, so a
        // file moved between machines keeps its date.
        QTest::newRow("1/2/2024 on an Australian machine") << "1/2/2024"
                                                           << "d/M/yy" << QDate(2024, 1, 2);
        QTest::newRow("1/2/2024 on a Spanish machine") << "1/2/2024"
                                                       << "d/M/yy" << QDate(2024, 1, 2);
        QTest::newRow("1/2/2024 on a Russian machine") << "1/2/2024"
                                                       << "dd.MM.yyyy" << QDate(2024, 1, 2);
        // A form only the machine's own format reads.
        QTest::newRow("the machine's own format, Korean") << "2024. 2. 1."
                                                          << "yyyy. M. d." << february1;
        // A two-digit year lies within the hundred years up to today (1 June 2025 here).
        QTest::newRow("two-digit year of last century") << "7/9/48"
                                                        << "M/d/yy" << QDate(1948, 7, 9);
        // 31 May 2025 is the day before the fixed today, so 25 stays in this century.
        QTest::newRow("two-digit year of this year") << "5/31/25"
                                                     << "M/d/yy" << QDate(2025, 5, 31);
        // 2 June 2025 would lie one day ahead of today, so the year goes back by a hundred to
        // 1925.
        QTest::newRow("two-digit year just ahead of today") << "6/2/25"
                                                            << "M/d/yy" << QDate(1925, 6, 2);
        QTest::newRow("blanks around") << "  01.02.2024 "
                                       << "dd.MM.yyyy" << february1;
        // The text has the right shape, but February has no 31st. The result is a null date, not
        // one rolled over into March.
        QTest::newRow("no such day") << "31.02.2024"
                                     << "dd.MM.yyyy" << QDate();
        QTest::newRow("words") << "вчера"
                               << "dd.MM.yyyy" << QDate();
        QTest::newRow("empty") << ""
                               << "dd.MM.yyyy" << QDate();
        // Separators and order match the machine's own format, so the fallback to that format must
        // refuse month 13 and day 45 too.
        QTest::newRow("month 13") << "2015/13/45"
                                  << "yyyy/MM/dd" << QDate();
    }

    // The third argument stands in for today and decides the century of two-digit years. Two null
    // dates compare equal, so refused texts need no branch of their own.
    void storedDatesAreRead()
    {
        QFETCH(QString, stored);
        QFETCH(QString, localeFormat);
        QFETCH(QDate, expected);
        QCOMPARE(ProfileDates::parse(stored, localeFormat, QDate(2025, 6, 1)), expected);
    }

    // The range runs from 1 January 1900 to the last day of the year after today, both ends
    // included. With today at 1 June 2025 the last good day is 31 December 2026, and each end has
    // a row on either side of it.
    void plausibleDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("plausible");
        QTest::newRow("first day") << QDate(1900, 1, 1) << true;
        QTest::newRow("day before") << QDate(1899, 12, 31) << false;
        QTest::newRow("before the Gregorian switch") << QDate(1500, 1, 1) << false;
        // QDate accepts negative years, so this is a valid date that the lower limit has to
        // refuse; a check of validity alone would let it through.
        QTest::newRow("negative year") << QDate(-5, 1, 1) << false;
        QTest::newRow("today") << QDate(2025, 6, 1) << true;
        QTest::newRow("end of next year") << QDate(2026, 12, 31) << true;
        QTest::newRow("the year after") << QDate(2027, 1, 1) << false;
        QTest::newRow("no date") << QDate() << false;
    }

    // The text of the range is checked with the same today as the test of the range, so the limits
    // told to the user and the limits applied cannot drift apart unnoticed.
    void plausibleDates()
    {
        QFETCH(QDate, date);
        QFETCH(bool, plausible);
        QCOMPARE(ProfileDates::inRange(date, QDate(2025, 6, 1)), plausible);
        QCOMPARE(ProfileDates::rangeText(QDate(2025, 6, 1)), QStringLiteral("с 01.01.1900 по 31.12.2026"));
    }

    void uriOfPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("uri");

        QTest::newRow("POSIX") << "/home/anna/child.tlv"
                               << "file:///home/anna/child.tlv";
        // A drive path has no leading slash of its own, so one is added to make three after
        // "file:". The colon after the drive letter stays as it is.
        QTest::newRow("drive letter") << "C:/Users/anna/child.tlv"
                                      << "file:///C:/Users/anna/child.tlv";
        // Escapes are made from the UTF-8 bytes, two for each Cyrillic letter: м becomes %D0%BC.
        // The blank becomes %20, while the slashes between folders stay.
        QTest::newRow("lower-case drive, blank")
            << "d:/мои файлы/x.tlv"
            << "file:///d:/%D0%BC%D0%BE%D0%B8%20%D1%84%D0%B0%D0%B9%D0%BB%D1%8B/"
               "x.tlv";
        // No authority: SQLite refuses any host name.
        QTest::newRow("UNC") << "//server/share/child.tlv"
                             << "file:////server/share/child.tlv";
        QTest::newRow("UNC, Cyrillic") << "//школа/логопед/Иванов.tlv"
                                       << "file:////%D1%88%D0%BA%D0%BE%D0%BB%D0%B0/"
                                          "%D0%BB%D0%BE%D0%B3%D0%BE%D0%BF%D0%B5%D0%B4/"
                                          "%D0%98%D0%B2%D0%B0%D0%BD%D0%BE%D0%B2.tlv";
        QTest::newRow("UNC with an IP address") << "//192.168.0.5/d$/a.tlv"
                                                << "file:////192.168.0.5/d%24/a.tlv";
        // Marks that would end the path or start an escape in a URI.
        QTest::newRow("question mark, hash, percent") << "/tmp/a?b#c%d.tlv"
                                                      << "file:///tmp/a%3Fb%23c%25d.tlv";
        QTest::newRow("what looks like a parameter") << "C:/x&mode=ro=y.tlv"
                                                     << "file:///C:/x%26mode%3Dro%3Dy.tlv";
        // Outside the drive letter a colon is escaped, unlike the one in "C:/" above.
        QTest::newRow("colon inside a POSIX name") << "/tmp/a:b.tlv"
                                                   << "file:///tmp/a%3Ab.tlv";
    }

    void uriOfPath()
    {
        QFETCH(QString, path);
        QFETCH(QString, uri);
        QCOMPARE(SqliteUri::fromAbsolutePath(path), uri);
    }

    // Each name would lead to another file if it went into the URI unescaped. "100%25.tlv" would
    // be decoded to "100%.tlv", and "a?mode=ro&b=1.tlv" would end at "a", with the rest taken as
    // parameters.
    void namesThatNeedEscapingOpenTheRightFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("Cyrillic and blank") << QStringLiteral("Иванов Пётр.tlv");
        QTest::newRow("question mark") << QStringLiteral("who?.tlv");
        QTest::newRow("hash") << QStringLiteral("#2.tlv");
        QTest::newRow("percent") << QStringLiteral("100%25.tlv");
        QTest::newRow("parameter-like") << QStringLiteral("a?mode=ro&b=1.tlv");
    }

    // The write reaches exactly the file chosen, and no file of a shorter or decoded name appears.
    void namesThatNeedEscapingOpenTheRightFile()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const QString path = dir.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
        {
            // The block ends the store's life before the folder is listed, so that files SQLite
            // may keep beside an open database do not get into the list.
            AssessmentStore store;
            store.connect(path);
            store.setFieldComment(3, QStringLiteral("записано"));
            QCOMPARE(store.readFieldComment(3), QStringLiteral("записано"));
        }
        // The whole folder is compared, hidden files included, so a file created under a wrong
        // name fails the test even when the comment was read back correctly.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }

    // The URI of a network path, four slashes and no authority, is one SQLite accepts: on POSIX
    // it names the same file as the path with one leading slash. A URI with an authority
    // ("file://tmp/...", as a network path used to become) is refused.
    void uriWithoutAuthorityIsAccepted_data()
    {
        QTest::addColumn<bool>("withAuthority");
        QTest::newRow("four slashes") << false;
        QTest::newRow("authority") << true;
    }

    void uriWithoutAuthorityIsAccepted()
    {
        QFETCH(bool, withAuthority);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("child.tlv"));
        QVERIFY(QFile::copy(QStringLiteral(TALVENOR_BIN_DIR "/Template.dat"), path));
        const QString uri = withAuthority ? QStringLiteral("file:/") + path
                                          : SqliteUri::fromAbsolutePath(QLatin1Char('/') + path);
        // Makes sure each row really tests the form it is named after, before the outcome of
        // opening is judged.
        QCOMPARE(uri.startsWith(QLatin1String("file:////")), !withAuthority);
        bool opened = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("uri"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
            db.setDatabaseName(uri + QStringLiteral("?mode=rw"));
            // SQLite may put off reading a file until the first statement, so a successful open()
            // proves little. Counting the rows of Fields shows that the URI led to the copied
            // template.
            opened = db.open() && db.exec(QStringLiteral("SELECT count(*) FROM Fields")).next();
            db.close();
        }
        // Qt wants no QSqlDatabase or query object of a connection alive when it is removed, hence
        // the block around db above.
        QSqlDatabase::removeDatabase(QStringLiteral("uri"));
        QCOMPARE(opened, !withAuthority);
    }
};

QTEST_GUILESS_MAIN(TestStoreFormats)
#include "tst_storeformats.moc"
