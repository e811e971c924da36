// The plain functions behind the report documents: Russian plurals and ages, proposed file
// names, whether two assessments belong together, the points of each level, and the atomic
// file writer (its refused case run as an unprivileged user, since root writes anywhere).
#include "age.h"
#include "comparisoncheck.h"
#include "comparisondocument.h"
#include "documenterror.h"
#include "documentfilename.h"
#include "documentfixture.h"
#include "documentparts.h"
#include "documentstyle.h"
#include "levelpoints.h"
#include "outputfile.h"
#include "recordcomparison.h"
#include "russianplural.h"
#include "textbox.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QPicture>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextLayout>
#include <QtTest>

#include <unistd.h>

// Checks the report helpers on records taken from documentfixture, which child() and assessedOn()
// alter only where a test needs it, so that each test differs from a known record in what it is
// about. The program has two roles: main() normally runs the tests, but with --write it goes to
// writeHelper() and saves one file. refusedWriteKeepsPreviousFile() uses the second role by
// starting this same executable again as a separate process. ProfileRecord is registered as a
// metatype because sameChild_data() puts whole profiles into a table column.
Q_DECLARE_METATYPE(ProfileRecord)

namespace {

// What the documents do with their PDF: the file module writes it, a refusal becomes the
// document's error.
void writeDocumentFile(const QByteArray& bytes, const QString& path)
{
    // Files::replace() reports failure by returning false and filling in the reason, which is then
    // the whole message of the exception; the tests below look for the path and the cause in it.
    QString reason;
    if (!Files::replace(path, bytes, &reason))
        throw DocumentError(reason);
}

// Run as `tst_documentfunctions --write PATH TEXT`: writes TEXT to PATH with the document
// writer; exit code 0 on success, 1 with the error message on standard error.
int writeHelper(const char* path, const char* text)
{
    // The exception has to be caught here: leaving main() it would end the process abnormally, and
    // the parent test expects exit code 1 with the message on standard error.
    try {
        // The path is decoded with the local encoding because it comes from the command line,
        // while the text is written as the bytes it arrived in.
        writeDocumentFile(QByteArray(text), QString::fromLocal8Bit(path));
        return 0;
    } catch (const DocumentError& error) {
        fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so comparing the result with non-empty contents
    // fails instead of passing unnoticed.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ProfileRecord child(const QString& surname, const QString& name, const QDate& birth)
{
    // The rest of the profile stays as in the fixture, including its assessment date of
    // 20.06.2024, which longNameKeepsDateAndFitsFileSystems() expects without setting it.
    ProfileRecord profile = documentfixture::profile();
    profile.childSurname = surname;
    profile.childName = name;
    profile.birthDate = birth;
    return profile;
}

AssessmentRecord assessedOn(const QDate& date)
{
    AssessmentRecord record = documentfixture::mixed();
    record.profile.assessmentDate = date;
    return record;
}

} // namespace

// Several slots carry the name of the function they test. Inside the class the plain name finds
// the slot, so the tests call the function as ::ageAt(), ::sameChild() and so on; dropping the ::
// would not reach it.
class TestDocumentFunctions : public QObject
{
    Q_OBJECT

private slots:
    void textBoxBreaksLongRunsAnywhere_data();
    void textBoxBreaksLongRunsAnywhere();
    void plurals_data();
    void plurals();
    void ageAt_data();
    void ageAt();
    void ageText_data();
    void ageText();
    void ageOfImpossibleDates();

    void reportFileName_data();
    void reportFileName();
    void longNameKeepsDateAndFitsFileSystems();
    void comparisonFileNameByDates();

    void namePartsKeepTheirDirection_data();
    void namePartsKeepTheirDirection();
    void sameChild_data();
    void sameChild();
    void sameQuestionnaire();
    void otherQuestionnaireNamesTheField();
    void otherFieldCountIsRefused();
    void dateOrder();
    void comparisonCheck_data();
    void comparisonCheck();
    void compareAssessmentsRefusesOrMakesTheDocument();
    void pointsChange_data();
    void pointsChange();
    void levelPointsAndMaximums();

    void writerReplacesWholeFile();
    void writerIntoMissingFolderNamesIt();
    void refusedWriteKeepsPreviousFile();
};

void TestDocumentFunctions::textBoxBreaksLongRunsAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("anywhere");
    const QString words = QStringLiteral("Говорит «мама», тянется к игрушке. ").repeated(40);
    QTest::newRow("words") << words << false;
    QTest::newRow("a long address among words")
        << words + QStringLiteral("https://example.org/") + QString(300, QLatin1Char('a')) + words << false;
    // This row and the next are the two sides of the limit: a run of exactly LongestRun characters
    // still wraps at words, one character more switches the text to breaking anywhere.
    QTest::newRow("a run just within the limit") << QString(TextBox::LongestRun, QLatin1Char('x')) << false;
    QTest::newRow("a run past the limit") << QString(TextBox::LongestRun + 1, QLatin1Char('x')) << true;
    // One long run is enough to change the mode for the whole text, ordinary words included.
    QTest::newRow("words, then a run without spaces") << words + QString(2000, QChar(0x0436)) << true;
    QTest::newRow("a megabyte without spaces") << QString(1 << 20, QChar(0x0436)) << true;
    // The text has 15,000 letters, but a line feed ends each run at 300, so the length of a run
    // counts and not that of the text.
    QTest::newRow("many lines of a short run each")
        << (QString(300, QLatin1Char('x')) + QLatin1Char('\n')).repeated(50) << false;
}

// A run without break opportunities is broken anywhere: laid out word by word it took time
// that grows with the square of its length (minutes for a comment of a few megabytes).
void TestDocumentFunctions::textBoxBreaksLongRunsAnywhere()
{
    QFETCH(QString, text);
    QFETCH(bool, anywhere);
    const QTextOption::WrapMode expected =
        anywhere ? QTextOption::WrapAnywhere : QTextOption::WrapAtWordBoundaryOrAnywhere;
    // The mode is asked for the printable form of the text, and the box built from the raw text
    // must arrive at the same one.
    QCOMPARE(TextBox::wrapModeFor(TextBox::printable(text)), expected);

    const DocumentStyle& style = documentStyle();
    const qreal width = 2000;
    const TextBox box(text, style.body, width, style.ink);
    QCOMPARE(box.wrapMode(), expected);
    // With a single line the width check below would prove nothing about breaking, so each text
    // has to be long enough to wrap at this width.
    QVERIFY(box.lineCount() > 1);
    // No line runs past the width: what the box draws stays within it.
    QPicture drawn;
    // A QPicture records the drawing and knows the rectangle it covers. The painter has to end
    // before that rectangle is read, so that the recording is complete.
    QPainter painter(&drawn);
    box.draw(painter, QPointF(0, 0));
    painter.end();
    // The bounding rectangle is in whole units while the width is a real number, hence one unit of
    // tolerance.
    QVERIFY2(drawn.boundingRect().width() <= width + 1,
             qPrintable(QString::number(drawn.boundingRect().width())));
}

void TestDocumentFunctions::plurals_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("years");
    QTest::addColumn<QString>("months");
    // The last digit picks the form, except that 11 to 14 take the third one: 21 is «21 год», but
    // 11 is «11 лет». 111 and 112 show that the last two digits decide this, and 101 that a
    // hundred in front changes nothing.
    const QList<std::tuple<int, const char*, const char*>> rows = {
        {0, "0 лет", "0 месяцев"},       {1, "1 год", "1 месяц"},         {2, "2 года", "2 месяца"},
        {4, "4 года", "4 месяца"},       {5, "5 лет", "5 месяцев"},       {11, "11 лет", "11 месяцев"},
        {12, "12 лет", "12 месяцев"},    {14, "14 лет", "14 месяцев"},    {21, "21 год", "21 месяц"},
        {22, "22 года", "22 месяца"},    {25, "25 лет", "25 месяцев"},    {101, "101 год", "101 месяц"},
        {111, "111 лет", "111 месяцев"}, {112, "112 лет", "112 месяцев"},
    };
    for (const auto& [n, years, months] : rows)
        QTest::addRow("%d", n) << n << QString::fromUtf8(years) << QString::fromUtf8(months);
}

void TestDocumentFunctions::plurals()
{
    QFETCH(int, n);
    QFETCH(QString, years);
    QFETCH(QString, months);
    // The forms are passed in the order for 1, for 2 to 4 and for 5 and more.
    QCOMPARE(countOf(n, "год", "года", "лет"), years);
    QCOMPARE(countOf(n, "месяц", "месяца", "месяцев"), months);
}

void TestDocumentFunctions::ageAt_data()
{
    QTest::addColumn<QDate>("birth");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("months");
    QTest::newRow("born that day") << QDate(2020, 5, 10) << QDate(2020, 5, 10) << 0 << 0;
    // Five years are full on 12.03.2024 and three more months on 12.06.2024; the eight days left
    // over are dropped.
    QTest::newRow("fixture child") << QDate(2019, 3, 12) << QDate(2024, 6, 20) << 5 << 3;
    // The eleventh month is full on 12.02.2024 and the twelfth would be on 12.03.2024, one day
    // later, so it is 4 years 11 months and not 5 years.
    QTest::newRow("day before the birthday") << QDate(2019, 3, 12) << QDate(2024, 3, 11) << 4 << 11;
    QTest::newRow("on the birthday") << QDate(2019, 3, 12) << QDate(2024, 3, 12) << 5 << 0;
    QTest::newRow("day before a month") << QDate(2023, 4, 15) << QDate(2023, 7, 14) << 0 << 2;
    // February has no 31st, so its last day completes the month; on the 27th, in the next row, it
    // is still incomplete. In the same way 30 April completes the third month.
    QTest::newRow("31st, end of February") << QDate(2023, 1, 31) << QDate(2023, 2, 28) << 0 << 1;
    QTest::newRow("31st, a day short") << QDate(2023, 1, 31) << QDate(2023, 2, 27) << 0 << 0;
    QTest::newRow("31st, 30th of April") << QDate(2023, 1, 31) << QDate(2023, 4, 30) << 0 << 3;
    // A child born on 29 February turns one on 28 February of a common year, not on 1 March.
    QTest::newRow("29 February, a year on") << QDate(2020, 2, 29) << QDate(2021, 2, 28) << 1 << 0;
    // One year is full on 05.11.2023 and a month on 05.12.2023; the next would be full on
    // 05.01.2024, a day after the date asked for.
    QTest::newRow("across the new year") << QDate(2022, 11, 5) << QDate(2024, 1, 4) << 1 << 1;
}

void TestDocumentFunctions::ageAt()
{
    QFETCH(QDate, birth);
    QFETCH(QDate, date);
    QFETCH(int, years);
    QFETCH(int, months);
    const std::optional<Age> age = ::ageAt(birth, date);
    // The check returns from the test when there is no age, so the lines below never read an empty
    // optional.
    QVERIFY(age.has_value());
    QCOMPARE(age->years, years);
    QCOMPARE(age->months, months);
}

void TestDocumentFunctions::ageText_data()
{
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("months");
    QTest::addColumn<QString>("text");
    QTest::newRow("both") << 5 << 3 << "5 лет 3 месяца";
    QTest::newRow("one and one") << 1 << 1 << "1 год 1 месяц";
    QTest::newRow("whole years") << 2 << 0 << "2 года";
    QTest::newRow("months only") << 0 << 7 << "7 месяцев";
    // A part that is zero is left out, but when both are zero the months stay, so that the text is
    // not empty.
    QTest::newRow("newborn") << 0 << 0 << "0 месяцев";
    QTest::newRow("eleven") << 11 << 11 << "11 лет 11 месяцев";
    QTest::newRow("twenty-one") << 21 << 4 << "21 год 4 месяца";
}

void TestDocumentFunctions::ageText()
{
    QFETCH(int, years);
    QFETCH(int, months);
    QFETCH(QString, text);
    QCOMPARE(::ageText(Age{years, months}), text);
}

void TestDocumentFunctions::ageOfImpossibleDates()
{
    // There is no age for a birth even one day after the date, nor when either date is invalid; a
    // birth on the day itself gives 0 years 0 months instead, as the table above has it.
    QVERIFY(!::ageAt(QDate(2024, 6, 21), QDate(2024, 6, 20)).has_value());
    QVERIFY(!::ageAt(QDate(), QDate(2024, 6, 20)).has_value());
    QVERIFY(!::ageAt(QDate(2020, 1, 1), QDate()).has_value());
    // The documents say why there is no age instead of printing a wrong one.
    QVERIFY(ageTextAt(QDate(2024, 6, 21), QDate(2024, 6, 20)).contains("позже даты оценки"));
    QVERIFY(ageTextAt(QDate(), QDate(2024, 6, 20)).contains("нет даты рождения"));
}

void TestDocumentFunctions::reportFileName_data()
{
    QTest::addColumn<QString>("surname");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("fileName");
    const QDate date(2024, 6, 20);
    QTest::newRow("plain") << "Иванов"
                           << "Петр" << date << "Иванов Петр 20.06.2024.pdf";
    // Spaces at the ends go and a run of them inside shrinks to one, so parts joined with a space
    // never leave a double one.
    QTest::newRow("spaces simplified") << "  Иванов "
                                       << " Петр  Ильич" << date << "Иванов Петр Ильич 20.06.2024.pdf";
    QTest::newRow("no name") << "Иванов"
                             << "" << date << "Иванов 20.06.2024.pdf";
    QTest::newRow("no surname") << ""
                                << "Петр" << date << "Петр 20.06.2024.pdf";
    QTest::newRow("no date") << "Иванов"
                             << "Петр" << QDate() << "Иванов Петр.pdf";
    // A name of spaces alone counts as missing. With neither name nor surname the word «Отчет»
    // takes their place, with or without a date.
    QTest::newRow("nothing") << ""
                             << " " << QDate() << "Отчет.pdf";
    QTest::newRow("only a date") << ""
                                 << "" << date << "Отчет 20.06.2024.pdf";
    // Each forbidden character becomes an underscore of its own: the > and | at the end of the
    // name give the two before the date.
    QTest::newRow("forbidden characters")
        << "Ива\\нов/Сидо:ров*"
        << "П?е\"т<р>|" << date << "Ива_нов_Сидо_ров_ П_е_т_р__ 20.06.2024.pdf";
    // The tab counts as white space and becomes a space; the other control characters become
    // underscores.
    QTest::newRow("control characters") << "Ива\tнов\x01"
                                        << "Петр\x7f" << date << "Ива нов_ Петр_ 20.06.2024.pdf";
    QTest::newRow("quotes and apostrophe allowed") << "О'Нил «Младший»"
                                                   << "Ёжик" << date << "О'Нил «Младший» Ёжик 20.06.2024.pdf";
    // A file whose name starts with a dot is hidden on Unix, so leading dots are removed rather
    // than replaced.
    QTest::newRow("no hidden file") << "..Иванов"
                                    << "Петр" << date << "Иванов Петр 20.06.2024.pdf";
    // Windows reserves CON whatever the case or extension. The row has no date because «con
    // 20.06.2024» would no longer be the reserved name.
    QTest::newRow("device name on Windows") << ""
                                            << "con" << QDate() << "_con.pdf";
    // The underscores count as a name, so «Отчет» is not used here.
    QTest::newRow("slashes only") << "//"
                                  << "" << date << "__ 20.06.2024.pdf";
}

void TestDocumentFunctions::reportFileName()
{
    QFETCH(QString, surname);
    QFETCH(QString, name);
    QFETCH(QDate, date);
    QFETCH(QString, fileName);
    ProfileRecord profile = child(surname, name, QDate(2019, 3, 12));
    profile.assessmentDate = date;
    QCOMPARE(::reportFileName(profile), fileName);
}

void TestDocumentFunctions::longNameKeepsDateAndFitsFileSystems()
{
    // 300 Cyrillic letters take 600 bytes in UTF-8, far more than the name may have.
    ProfileRecord profile = child(QString(300, QChar(0x0416)), QStringLiteral("Петр"), QDate(2019, 3, 12));
    profile.childSurname += QString::fromUtf8("\U0001F600"); // a pair of UTF-16 units at the cut
    const QString name = ::reportFileName(profile);
    // The limit is in bytes, not characters, since common Unix file systems allow 255 bytes for a
    // name. The letters of the name are what gets shortened: the date and the extension below must
    // survive whole.
    QVERIFY2(name.toUtf8().size() <= 250, qPrintable(name));
    QVERIFY(name.endsWith(QStringLiteral(" 20.06.2024.pdf")));
    QVERIFY(name.startsWith(QStringLiteral("ЖЖЖ")));
    QVERIFY(!name.contains(QChar(0xFFFD)));
}

void TestDocumentFunctions::comparisonFileNameByDates()
{
    AssessmentRecord earlier = assessedOn(QDate(2024, 1, 12));
    AssessmentRecord later = assessedOn(QDate(2024, 6, 20));
    later.profile.childName = QStringLiteral("Пётр");
    // The name is taken from the later assessment, here «Пётр», and the dates go from earlier to
    // later, whichever record is passed first.
    const QString expected = QStringLiteral("Иванов Пётр сравнение 12.01.2024 - 20.06.2024.pdf");
    QCOMPARE(comparisonFileName(earlier, later), expected);
    QCOMPARE(comparisonFileName(later, earlier), expected);

    later.profile.childSurname = QStringLiteral("A/B");
    later.profile.childName.clear();
    QCOMPARE(comparisonFileName(later, earlier), QStringLiteral("A_B сравнение 12.01.2024 - 20.06.2024.pdf"));
    // Without a name the word begins the file name and takes a capital letter.
    later.profile.childSurname.clear();
    QCOMPARE(comparisonFileName(later, earlier), QStringLiteral("Сравнение 12.01.2024 - 20.06.2024.pdf"));
    // A name that cleans down to nothing is no name either.
    later.profile.childSurname = QStringLiteral("..");
    // U+200B is a space of zero width: the string is not empty, yet nothing would be seen in the
    // file name.
    later.profile.childName = QStringLiteral("\u200B");
    QCOMPARE(comparisonFileName(later, earlier), QStringLiteral("Сравнение 12.01.2024 - 20.06.2024.pdf"));
}

void TestDocumentFunctions::sameChild_data()
{
    QTest::addColumn<ProfileRecord>("other");
    QTest::addColumn<bool>("same");
    const QDate birth(2019, 3, 12);
    QTest::newRow("identical") << child("Иванов", "Петр", birth) << true;
    QTest::newRow("case") << child("ИВАНОВ", "петр", birth) << true;
    QTest::newRow("spaces around and between") << child("  Иванов ", "Петр ", birth) << true;
    // The other profile has «Петр», and the two spellings count as one name.
    QTest::newRow("ё written as е") << child("Иванов", "Пётр", birth) << true;
    QTest::newRow("other name") << child("Иванов", "Павел", birth) << false;
    QTest::newRow("other surname") << child("Иванова", "Петр", birth) << false;
    // Names are compared loosely, the birth date exactly: one day makes it another child.
    QTest::newRow("other birth date") << child("Иванов", "Петр", birth.addDays(1)) << false;
    QTest::newRow("name and surname swapped") << child("Петр", "Иванов", birth) << false;
}

void TestDocumentFunctions::sameChild()
{
    QFETCH(ProfileRecord, other);
    QFETCH(bool, same);
    const ProfileRecord first = child(QStringLiteral("Иванов"), QStringLiteral("Петр"), QDate(2019, 3, 12));
    // The answer may not depend on which profile comes first, so each row is asked both ways.
    QCOMPARE(::sameChild(first, other), same);
    QCOMPARE(::sameChild(other, first), same);
}

void TestDocumentFunctions::sameQuestionnaire()
{
    // Other ratings, comments and profile do not matter; the skills of each field do.
    const AssessmentRecord a = documentfixture::noneRated();
    AssessmentRecord b = documentfixture::allMastered();
    b.profile = child(QStringLiteral("Сидоров"), QStringLiteral("Иван"), QDate(2018, 1, 1));
    // The sixth field lists the same skills backwards, which must not count as a difference.
    std::reverse(b.fields[5].skills.begin(), b.fields[5].skills.end()); // order is not the set
    const QuestionnaireMatch match = ::sameQuestionnaire(a, b);
    QVERIFY(match.same);
    QVERIFY(match.reason.isEmpty());
}

void TestDocumentFunctions::otherQuestionnaireNamesTheField()
{
    const AssessmentRecord a = documentfixture::mixed();
    AssessmentRecord b = documentfixture::mixed();
    b.file = QStringLiteral("/data/Другой.tlv");
    // Index 20 is field 21, as fields are numbered from 1. Its second skill is 2102 in the
    // fixture, so the reason has to name 2102 and 9999, besides the code of the field and the
    // file.
    b.fields[20].skills[1].rowId = 9999; // field 21 lists another skill
    const QuestionnaireMatch match = ::sameQuestionnaire(a, b);
    QVERIFY(!match.same);
    const QString code = cellText(21).code;
    QVERIFY2(match.reason.contains(QStringLiteral("разным вопросникам")), qPrintable(match.reason));
    QVERIFY2(match.reason.contains(QStringLiteral("поле %1").arg(code)), qPrintable(match.reason));
    QVERIFY2(match.reason.contains(QStringLiteral("9999")), qPrintable(match.reason));
    QVERIFY2(match.reason.contains(QStringLiteral("2102")), qPrintable(match.reason));
    QVERIFY2(match.reason.contains(QStringLiteral("«Другой.tlv»")), qPrintable(match.reason));

    // The record is taken afresh so that the missing skill is its only difference. It is in the
    // last field, index 79, which shows that the comparison goes through to the end.
    b = documentfixture::mixed();
    b.fields[79].skills.removeLast();
    QVERIFY(!::sameQuestionnaire(a, b).same);
}

void TestDocumentFunctions::otherFieldCountIsRefused()
{
    const AssessmentRecord a = documentfixture::mixed();
    AssessmentRecord b = a;
    b.fields.removeLast();
    const QuestionnaireMatch match = ::sameQuestionnaire(a, b);
    QVERIFY(!match.same);
    // A different number of fields has a reason of its own, with both counts, instead of naming a
    // field.
    QVERIFY2(match.reason.contains(QStringLiteral("79 полей отчета вместо 80")), qPrintable(match.reason));
}

void TestDocumentFunctions::dateOrder()
{
    const AssessmentRecord june = assessedOn(QDate(2024, 6, 20));
    const AssessmentRecord january = assessedOn(QDate(2024, 1, 12));
    // The result points at the records passed in and is compared by address, so those records have
    // to outlive it.
    QCOMPARE(inDateOrder(june, january).first, &january);
    QCOMPARE(inDateOrder(january, june).first, &january);
    // This copy is equal to june in content, so only the address tells them apart. On equal dates
    // the order of the arguments is kept.
    const AssessmentRecord sameDay = june;
    QCOMPARE(inDateOrder(june, sameDay).first, &june);
    QCOMPARE(inDateOrder(sameDay, june).first, &sameDay);
}

void TestDocumentFunctions::comparisonCheck_data()
{
    // The test searches this text for key words, so one row can combine several changes, as «child
    // questionnaire» does.
    QTest::addColumn<QString>("change"); // what makes b differ from a
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("differentChildren");
    QTest::newRow("one child, two dates") << "later"
                                          << ""
                                          << "";
    QTest::newRow("the same date") << ""
                                   << ""
                                   << "";
    QTest::newRow("one file twice") << "same file"
                                    << "выбран дважды"
                                    << "";
    QTest::newRow("a file and a hard link to it") << "hard link"
                                                  << "выбран дважды"
                                                  << "";
    QTest::newRow("no profile in the second") << "no date"
                                              << "нет профиля с датой оценки"
                                              << "";
    QTest::newRow("another questionnaire") << "questionnaire"
                                           << "разным вопросникам"
                                           << "";
    // Another child is no refusal: it fills the second text and leaves the first empty, so that
    // the caller can decide whether to go on.
    QTest::newRow("another child") << "child"
                                   << ""
                                   << "разным детям";
    // The questionnaire is decided first: another child does not matter then.
    QTest::newRow("another child and questionnaire") << "child questionnaire"
                                                     << "разным вопросникам"
                                                     << "";
}

void TestDocumentFunctions::comparisonCheck()
{
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(QString, differentChildren);
    // Real files, so that one file named twice by different paths is seen as one.
    QTemporaryDir dir;
    AssessmentRecord a = documentfixture::mixed();
    AssessmentRecord b = documentfixture::mixed();
    a.file = dir.filePath(QStringLiteral("a.tlv"));
    b.file = dir.filePath(QStringLiteral("b.tlv"));
    // The files stay empty, since the records are already in memory; they have to exist so that a
    // path can be traced to a file and a hard link can be made.
    for (const QString& file : {a.file, b.file}) {
        QFile touch(file);
        QVERIFY(touch.open(QIODevice::WriteOnly));
    }
    if (change.contains(QStringLiteral("later")))
        b.profile.assessmentDate = QDate(2025, 1, 15);
    // The path differs as text but leads to a.tlv, so comparing strings would miss it.
    if (change.contains(QStringLiteral("same file")))
        b.file = dir.path() + QStringLiteral("/./a.tlv");
    if (change.contains(QStringLiteral("hard link"))) {
        // Two names of one file: comparing it with itself all the same.
        b.file = dir.filePath(QStringLiteral("b link.tlv"));
#ifdef Q_OS_UNIX
        // Outside Unix this condition is not compiled and the row is skipped outright; on Unix it
        // is skipped only when the link cannot be made, as on a file system without hard links.
        if (::link(QFile::encodeName(a.file).constData(), QFile::encodeName(b.file).constData()) != 0)
#endif
            QSKIP("no hard link made here");
    }
    // A default profile has no valid assessment date, which is what the check refuses.
    if (change.contains(QStringLiteral("no date")))
        b.profile = ProfileRecord();
    if (change.contains(QStringLiteral("questionnaire")))
        b.fields[3].skills[0].rowId = 7777;
    if (change.contains(QStringLiteral("child")))
        b.profile = child(QStringLiteral("Сидорова"), QStringLiteral("Мария"), QDate(2018, 5, 4));

    const ComparisonCheck check = checkComparison(a, b);
    // An empty expectation has to be tested with isEmpty(): each string contains the empty one, so
    // contains() would accept an unexpected refusal.
    QVERIFY2(refusal.isEmpty() ? check.refusal.isEmpty() : check.refusal.contains(refusal),
             qPrintable(check.refusal));
    QVERIFY2(differentChildren.isEmpty() ? check.differentChildren.isEmpty()
                                         : check.differentChildren.contains(differentChildren),
             qPrintable(check.differentChildren));
    // A refusal or a warning names the files it is about.
    if (!check.differentChildren.isEmpty()) {
        // The warning has to identify both sides: the two paths in native form, both children, and
        // the birth date of the second as dd.MM.yyyy.
        for (const QString& named :
             {QDir::toNativeSeparators(a.file), QDir::toNativeSeparators(b.file),
              QStringLiteral("Иванов Петр"), QStringLiteral("Сидорова Мария"), QStringLiteral("04.05.2018")})
            QVERIFY2(check.differentChildren.contains(named), qPrintable(check.differentChildren));
    }
}

// The command line's way in: the PDF bytes or the reason there are none, another child compared
// only when asked for.
void TestDocumentFunctions::compareAssessmentsRefusesOrMakesTheDocument()
{
    // The later assessment is passed first, so the document has to be made for records given out
    // of date order as well.
    const AssessmentRecord a = assessedOn(QDate(2024, 6, 20));
    AssessmentRecord b = assessedOn(QDate(2024, 1, 12));
    b.file = QStringLiteral("/data/январь.tlv");

    ComparisonOutcome outcome = compareAssessments(a, b, DifferentChildren::Refuse);
    QVERIFY2(outcome.refusal.isEmpty(), qPrintable(outcome.refusal));
    QVERIFY(outcome.pdf.startsWith("%PDF"));
    QCOMPARE(outcome.fileName, comparisonFileName(a, b));

    // The new profile brings the fixture's assessment date with it, so both assessments are now of
    // 20.06.2024; the child is what makes the difference.
    b.profile = child(QStringLiteral("Сидорова"), QStringLiteral("Мария"), QDate(2018, 5, 4));
    outcome = compareAssessments(a, b, DifferentChildren::Refuse);
    QVERIFY(outcome.pdf.isEmpty());
    QVERIFY(outcome.fileName.isEmpty());
    // With Refuse the warning about different children becomes the refusal, word for word, and
    // neither a PDF nor a file name is given.
    QCOMPARE(outcome.refusal, checkComparison(a, b).differentChildren);
    outcome = compareAssessments(a, b, DifferentChildren::Compare);
    QVERIFY(outcome.refusal.isEmpty());
    QVERIFY(outcome.pdf.startsWith("%PDF"));

    // Accepting another child does not extend to another questionnaire: with the first field
    // emptied, Compare is refused too.
    b.fields[0].skills.clear();
    outcome = compareAssessments(a, b, DifferentChildren::Compare);
    QVERIFY(outcome.pdf.isEmpty());
    QCOMPARE(outcome.refusal, ::sameQuestionnaire(a, b).reason);
}

void TestDocumentFunctions::pointsChange_data()
{
    QTest::addColumn<int>("earlier");
    QTest::addColumn<int>("later");
    QTest::addColumn<QString>("text");
    // The change is later minus earlier: 101 − 84 = 17, with its plus sign written out.
    QTest::newRow("gain") << 84 << 101 << "84 → 101 (+17)";
    // The sign is the typographic minus U+2212, not a hyphen, so an ordinary number conversion
    // would not match.
    QTest::newRow("loss") << 12 << 9 << "12 → 9 (−3)";
    QTest::newRow("none") << 5 << 5 << "5 → 5 (±0)";
}

void TestDocumentFunctions::pointsChange()
{
    QFETCH(int, earlier);
    QFETCH(int, later);
    QFETCH(QString, text);
    QCOMPARE(::pointsChange(earlier, later), text);
}

void TestDocumentFunctions::levelPointsAndMaximums()
{
    // The maximums add up to 6 + 8 + 16 + 28 + 3 × 34 = 160, which is 2 points for each of the 80
    // fields. The sum is checked against MaximumPoints below, so the constant and the levels
    // cannot drift apart.
    const int maximums[] = {6, 8, 16, 28, 34, 34, 34};
    const auto full = levelPoints(documentfixture::allMastered());
    const auto none = levelPoints(documentfixture::noneRated());
    int total = 0;
    for (int i = 0; i < 7; ++i) {
        QCOMPARE(full[i].maximum, maximums[i]);
        QCOMPARE(full[i].points, maximums[i]);
        QCOMPARE(none[i].points, 0);
        total += maximums[i];
    }
    QCOMPARE(total, MaximumPoints);

    AssessmentRecord record = documentfixture::noneRated();
    record.fields[0].value = 2;  // A1, level 1
    // Fields are not stored level by level. By the maximums level 1 has 3 fields, level 2 has 4
    // and level 3 has 8, so index 8 would fall into level 3 if they were; its point has to appear
    // in level 4.
    record.fields[8].value = 1;  // C1 of level 4
    record.fields[79].value = 2; // C17 of level 7
    const auto some = levelPoints(record);
    QCOMPARE(some[0].points, 2);
    QCOMPARE(some[3].points, 1);
    QCOMPARE(some[6].points, 2);
    QCOMPARE(some[2].points + some[1].points + some[4].points + some[5].points, 0);
}

void TestDocumentFunctions::writerReplacesWholeFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Иванов Петр 20.06.2024.pdf"));
    // The long contents go first, so that a writer that overwrote in place without truncating
    // would leave a tail of the 100,000 bytes behind «short».
    writeDocumentFile(QByteArray(100000, 'a'), path);
    writeDocumentFile("short", path);
    QCOMPARE(readAll(path), QByteArray("short"));
    // Hidden files are listed too, since a temporary file may have a name that starts with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1); // no leftovers
}

void TestDocumentFunctions::writerIntoMissingFolderNamesIt()
{
    QTemporaryDir dir;
    // The folder «нет» does not exist, and the writer must not create it.
    const QString path = dir.filePath(QStringLiteral("нет/отчет.pdf"));
    try {
        writeDocumentFile("x", path);
        // This line is reached only if nothing was thrown; QFAIL then ends the test.
        QFAIL("a save into a missing folder succeeded");
    } catch (const DocumentError& error) {
        QVERIFY2(error.message().contains(path), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QStringLiteral("Не удалось записать файл")),
                 qPrintable(error.message()));
    }
    QVERIFY(!QFile::exists(path));
}

void TestDocumentFunctions::refusedWriteKeepsPreviousFile()
{
    QTemporaryDir dir;
    // QTemporaryDir gives access to its owner alone. Other users need to read and enter it, or the
    // unprivileged writer would fail on the way to the file and not at the folder meant to refuse
    // it.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
    const QString folder = dir.filePath(QStringLiteral("reports"));
    QVERIFY(QDir().mkdir(folder));
    const QString path = folder + QStringLiteral("/report.pdf");
    {
        // The block closes the file, so its contents are on the disk before the permissions change
        // and the other process starts.
        QFile previous(path);
        QVERIFY(previous.open(QIODevice::WriteOnly));
        previous.write("previous report");
    }
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    // Nobody may create files in the folder, so the temporary file cannot be made.
    QVERIFY(QFile::setPermissions(folder,
                                  QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));

    // Root writes anywhere: the writer then runs as an unprivileged user.
    const QString self = QCoreApplication::applicationFilePath();
    // With the program's own name this makes the four arguments main() looks for before it turns
    // to writeHelper().
    QStringList command{self, QStringLiteral("--write"), path, QStringLiteral("new report")};
    // setpriv switches the user and group and then runs the command; the -- ends its own options,
    // so --write reaches this program.
    if (::geteuid() == 0)
        command = QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
                              QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups"),
                              QStringLiteral("--")} +
                  command;
    QProcess writer;
    writer.start(command.first(), command.mid(1));
    // The wait also fails when the program could not be started, for example where setpriv is
    // missing.
    QVERIFY(writer.waitForFinished(30000));
    const QString message = QString::fromUtf8(writer.readAllStandardError());
    // The permissions come back before the checks: a failing check leaves the test at once, and
    // the temporary folder could not be removed while this one is closed to writing.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Exit code 1 is what writeHelper() returns for a DocumentError, so the write was refused in
    // the expected way.
    QCOMPARE(writer.exitCode(), 1);
    QVERIFY2(message.contains(path) && message.contains(QStringLiteral("только для чтения")),
             qPrintable(message));
    QCOMPARE(readAll(path), QByteArray("previous report"));
    // The old report must be the one file there, with no half-written temporary file beside it.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void TestDocumentFunctions::namePartsKeepTheirDirection_data()
{
    QTest::addColumn<QString>("surname");
    // The controls stand at the end of the surname, directly before the rest of the name, and the
    // override, embedding and isolate are never closed.
    QTest::newRow("a right-to-left override") << QStringLiteral("Иванов\u202E");
    QTest::newRow("a right-to-left embedding") << QStringLiteral("Иванов\u202B");
    QTest::newRow("a right-to-left isolate left open") << QStringLiteral("Иванов\u2067");
    QTest::newRow("a right-to-left mark") << QStringLiteral("Иванов\u200F");
}

// A direction control typed into the surname reaches no further than the surname: the given name
// reads left to right on every page that shows the child's or the assessor's name.
void TestDocumentFunctions::namePartsKeepTheirDirection()
{
    QFETCH(QString, surname);
    ProfileRecord profile;
    profile.childSurname = surname;
    profile.childName = QStringLiteral("Петя");
    profile.assessorSurname = surname;
    profile.assessorName = QStringLiteral("Анна");
    profile.assessorPatronymic = QStringLiteral("Сергеевна");
    // The same surname is used for the child and the assessor, so both ways of putting a name
    // together are tested with it.
    for (const auto& [text, given] :
         {std::pair{DocumentParts::childName(profile), QStringLiteral("Петя")},
          std::pair{DocumentParts::assessorName(profile), QStringLiteral("Анна")}}) {
        QTextLayout layout(text, QFont(QStringLiteral("DejaVu Sans")));
        QTextOption option;
        // The base direction is fixed, so the order of the letters depends on the controls in the
        // text and not on a direction guessed from it.
        option.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        const QTextLine line = layout.createLine();
        layout.endLayout();
        // The given name is searched for because the text may hold more than the bare names. The
        // loop compares the positions of neighbouring letters: for «Петя» that is three pairs, and
        // a reversed run would make the positions fall.
        const int first = int(text.indexOf(given));
        QVERIFY(first >= 0);
        // Left to right: each letter of the given name stands right of the one before it.
        for (int i = first; i + 1 < first + given.size(); ++i)
            QVERIFY2(line.cursorToX(i) < line.cursorToX(i + 1), qPrintable(text));
    }
}

int main(int argc, char** argv)
{
    // The helper role is decided before the application object exists, so the writer process,
    // possibly run as another user, needs no display.
    if (argc == 4 && qstrcmp(argv[1], "--write") == 0)
        return writeHelper(argv[2], argv[3]);
    // Fonts, text layout and painting need a QGuiApplication, so it has to be there before the
    // tests start.
    QGuiApplication app(argc, argv);
    TestDocumentFunctions test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_documentfunctions.moc"
