/*
 * Builds assessment records by hand, exports them as JSON and CSV, parses the output again with
 * Qt's JSON parser or readCsv, and compares the result with the record cell by cell. The expected
 * captions, codes and levels come from cellText, so a change in the report's wording needs no
 * change here. Two fixtures feed the export tests, one with ratings and one with nothing rated;
 * tests that need a special value alter a copy of the empty one. The last tests call csvCell and
 * exportTargetOf directly, with tables of input and expected output. No test keeps state for
 * another, so each can run alone.
 */
#include "csvexport.h"
#include "csvreader.h"
#include "exportformat.h"
#include "jsonexport.h"
#include "reportfields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

#include <limits>

namespace {

// A comment with everything a spreadsheet can trip on: quotes, separators, line breaks.
const QString TrickyComment =
    QStringLiteral("Говорит «мама» и \"дай\"; иногда жестом;\nвторая строка\n\nпосле пустой строки");

// An assessment written by hand: three rated skills in two fields, one field with a comment
// and no rated skill, and the rest empty.
AssessmentRecord ratedAssessment()
{
    // Tests rest on exact numbers from this record: 2 points in all, and four CSV rows, two for
    // field 1 and one each for fields 5 and 80. A skill or comment added here changes the row
    // counts and the expected table in several tests.
    AssessmentRecord record;
    record.file = QStringLiteral("/data/Оценки 2024/Иванов; Петя.tlv");
    record.profile.assessorSurname = QStringLiteral("Смирнова");
    record.profile.assessorName = QStringLiteral("Анна");
    record.profile.assessorPatronymic = QStringLiteral("Петровна");
    record.profile.assessmentDate = QDate(2024, 3, 5);
    record.profile.childSurname = QStringLiteral("Иванов");
    record.profile.childName = QStringLiteral("Петя \"Петруша\"");
    record.profile.birthDate = QDate(2019, 11, 30);
    // Fields are stored in order of their number, so field num sits at index num - 1. The lines
    // below rely on it: fields[0] is field 1, fields[4] is field 5 and fields[79] is field 80.
    for (int num = 1; num <= ReportFieldCount; ++num) {
        FieldRecord field;
        field.num = num;
        record.fields.append(field);
    }
    // The reference is taken after the last append; one taken earlier could dangle when the list
    // grows.
    FieldRecord& first = record.fields[0];
    first.value = 2;
    first.comment = TrickyComment;
    // The values stand for row id, question, category, text, rating and key. The members rated and
    // asked stay at their defaults, and the tests expect such a skill to export its rating and to
    // count as answered yes.
    first.skills = {{12, QStringLiteral("1а"), 1, QStringLiteral("Напрягается; выгибается"), 2, {}},
                    {15, QStringLiteral("1а"), 2, QStringLiteral("Плачет \"от голода\"\nили боли"), 1, {}}};
    record.fields[4].comment = QStringLiteral("только комментарий");
    FieldRecord& last = record.fields[79];
    // Value and rating are both 0 on purpose: a skill rated 0 must still get its CSV row, so the
    // export can't pick rows by a value above zero.
    last.value = 0;
    last.skills = {{700, QStringLiteral("7д"), 9, QStringLiteral("Строит фразы"), 0, {}}};
    return record;
}

// A file with a profile that holds no dates and nothing rated or written.
AssessmentRecord emptyAssessment()
{
    // The fields are numbered here too, though they hold nothing: tests write into fields[0] or
    // loop over all of them, and the JSON must list them even when empty.
    AssessmentRecord record;
    record.file = QStringLiteral("/data/пустая.tlv");
    record.profile.childSurname = QStringLiteral("Петрова");
    for (int num = 1; num <= ReportFieldCount; ++num) {
        FieldRecord field;
        field.num = num;
        record.fields.append(field);
    }
    return record;
}

// Comparing sets makes the order of keys irrelevant while a missing key and an unexpected one both
// fail the test. A key added to the export must therefore be added to the expected set as well.
QSet<QString> keysOf(const QJsonObject& object)
{
    // The list needs a name: begin() and end() taken from two calls of keys() would belong to two
    // different temporary lists.
    const QStringList keys = object.keys();
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data fills the
// table for the slot of the same name without the ending, which then runs once per row, so the two
// names must change together.
class TestExportFormats : public QObject
{
    Q_OBJECT

private slots:
    void jsonReadsBackAsTheRecord();
    void jsonKeepsEveryKeyOfAnEmptyAssessment();
    void pointsOfValuesNoProgramWrites();
    void csvReadsBackAsTheRecord();
    void csvIsForARussianSpreadsheet();
    void csvKeepsCommentsWithoutRatingsAndEmptyFiles();
    void jsonWritesADateWithoutISOFormAsNull();
    void skillsWithoutARating_data();
    void skillsWithoutARating();
    void csvCellQuoting_data();
    void csvCellQuoting();
    void theTypedNameDecides_data();
    void theTypedNameDecides();
};

// Walks the whole document from the outside in, checking the key set of each object before its
// values. That order matters because a missing key reads as an empty string or 0, which would pass
// for a value that really is empty or zero.
void TestExportFormats::jsonReadsBackAsTheRecord()
{
    // Two records go in, so that the array is seen to hold one element per record; only the first
    // is compared in detail.
    const AssessmentRecord record = ratedAssessment();
    QJsonParseError error;
    const QJsonDocument document =
        QJsonDocument::fromJson(assessmentsToJson({record, emptyAssessment()}), &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QVERIFY(document.isArray());
    QCOMPARE(document.array().size(), 2);

    const QJsonObject object = document.array().at(0).toObject();
    QCOMPARE(keysOf(object), (QSet<QString>{"file", "revision", "profile", "points", "fields"}));
    QCOMPARE(object["file"].toString(), QDir::toNativeSeparators(record.file));
    // The sum of the field values, not of the ratings: field 1 has the value 2 and the others 0,
    // while the ratings 2, 1 and 0 would add up to 3.
    QCOMPARE(object["points"].toInt(), 2);

    const QJsonObject profile = object["profile"].toObject();
    QCOMPARE(keysOf(profile), (QSet<QString>{"surname", "name", "patronymic", "birthDate", "assessmentDate",
                                             "assessorSurname", "assessorName", "assessorPatronymic"}));
    QCOMPARE(profile["surname"].toString(), QStringLiteral("Иванов"));
    QCOMPARE(profile["name"].toString(), QStringLiteral("Петя \"Петруша\""));
    // An empty patronymic must be an empty string, not null. The type is checked first because
    // toString() returns an empty string for null as well.
    QVERIFY(profile["patronymic"].isString());
    QCOMPARE(profile["patronymic"].toString(), QString());
    QCOMPARE(profile["birthDate"].toString(), QStringLiteral("2019-11-30"));
    QCOMPARE(profile["assessmentDate"].toString(), QStringLiteral("2024-03-05"));
    QCOMPARE(profile["assessorSurname"].toString(), QStringLiteral("Смирнова"));
    QCOMPARE(profile["assessorName"].toString(), QStringLiteral("Анна"));
    QCOMPARE(profile["assessorPatronymic"].toString(), QStringLiteral("Петровна"));

    const QJsonArray fields = object["fields"].toArray();
    QCOMPARE(fields.size(), ReportFieldCount);
    for (int i = 0; i < ReportFieldCount; ++i) {
        const FieldRecord& expected = record.fields[i];
        const QJsonObject field = fields[i].toObject();
        // cellText takes the field's number, which starts at 1, so index i needs i + 1.
        const ReportCellText cell = cellText(i + 1);
        QCOMPARE(keysOf(field),
                 (QSet<QString>{"num", "code", "level", "caption", "value", "comment", "skills"}));
        QCOMPARE(field["num"].toInt(), i + 1);
        QCOMPARE(field["code"].toString(), cell.code);
        QCOMPARE(field["level"].toInt(), cell.level);
        QCOMPARE(field["caption"].toString(), cell.caption);
        QCOMPARE(field["value"].toInt(), expected.value);
        QCOMPARE(field["comment"].toString(), expected.comment);
        const QJsonArray skills = field["skills"].toArray();
        // A failed QCOMPARE leaves the test function, so the loop below can index both lists with
        // the same k.
        QCOMPARE(skills.size(), expected.skills.size());
        for (int k = 0; k < skills.size(); ++k) {
            const QJsonObject skill = skills[k].toObject();
            QCOMPARE(keysOf(skill), (QSet<QString>{"rowid", "key", "question", "category", "text",
                                                   "answeredYes", "rating"}));
            QCOMPARE(skill["key"].toString(), expected.skills[k].key);
            QCOMPARE(skill["rowid"].toInt(), expected.skills[k].rowId);
            QCOMPARE(skill["question"].toString(), expected.skills[k].question);
            QCOMPARE(skill["category"].toInt(), expected.skills[k].category);
            QCOMPARE(skill["text"].toString(), expected.skills[k].text);
            QCOMPARE(skill["rating"].toInt(), expected.skills[k].rating);
            QCOMPARE(skill["answeredYes"].toBool(), true);
        }
    }
    // The codes are the report's: "A1" for field 1, "C1" again for field 9 a level higher.
    QCOMPARE(fields[0].toObject()["code"].toString(), QStringLiteral("A1"));
    QCOMPARE(fields[8].toObject()["code"].toString(), QStringLiteral("C1"));
    QCOMPARE(fields[0].toObject()["comment"].toString(), TrickyComment);
}

// Scripts may rely on every key: a date the file does not hold is null, not a missing key.
void TestExportFormats::jsonKeepsEveryKeyOfAnEmptyAssessment()
{
    const QJsonDocument document = QJsonDocument::fromJson(assessmentsToJson({emptyAssessment()}));
    const QJsonObject object = document.array().at(0).toObject();
    QCOMPARE(object["points"].toInt(), 0);
    const QJsonObject profile = object["profile"].toObject();
    // A key that isn't there reads as undefined, which is not null; contains() states the demand
    // for the key openly.
    QVERIFY(profile.contains("birthDate") && profile["birthDate"].isNull());
    QVERIFY(profile.contains("assessmentDate") && profile["assessmentDate"].isNull());
    QCOMPARE(profile["patronymic"].toString(), QString());
    QCOMPARE(object["fields"].toArray().size(), ReportFieldCount);
    // toArray() gives an empty array for a missing or null value too, so the type itself is
    // checked.
    QVERIFY(object["fields"].toArray().at(0).toObject()["skills"].isArray());

    QCOMPARE(QJsonDocument::fromJson(assessmentsToJson({})).array().size(), 0);
}

// A file changed by other means may hold any value: 80 of the largest overflowed an int sum.
void TestExportFormats::pointsOfValuesNoProgramWrites()
{
    // With 80 fields of 2147483647 each the sum is 171798691760, while two such fields already
    // exceed an int. The same number must come out of points(), the JSON and the CSV.
    AssessmentRecord record = emptyAssessment();
    for (FieldRecord& field : record.fields)
        field.value = std::numeric_limits<int>::max();
    // The count is widened before the multiplication; done in int, the product would overflow
    // before it reached the qint64.
    const qint64 expected = qint64(ReportFieldCount) * std::numeric_limits<int>::max();
    QCOMPARE(record.points(), expected);
    const QJsonObject object = QJsonDocument::fromJson(assessmentsToJson({record})).array().at(0).toObject();
    // toInteger() reads 64 bits. toInt() would return its default, 0, for a number that doesn't
    // fit an int.
    QCOMPARE(object["points"].toInteger(), expected);
    // The CSV begins with the three bytes of the UTF-8 byte order mark. They are cut off before
    // reading, or they would stick to the first header cell.
    const CsvTable table = readCsv(assessmentsToCsv({record}).mid(3));
    // value() returns an empty default for an index out of range, and indexOf gives -1 for an
    // unknown header, so a missing row or column ends in a failed comparison and not in a crash.
    QCOMPARE(table.rows.value(1).value(table.rows.value(0).indexOf(QStringLiteral("Баллы"))),
             QString::number(expected));
}

// Looks cells up by header text instead of position, so columns may move without breaking this
// test, but renaming one breaks it.
void TestExportFormats::csvReadsBackAsTheRecord()
{
    const AssessmentRecord record = ratedAssessment();
    const CsvTable table = readCsv(assessmentsToCsv({record}).mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    QCOMPARE(table.rows.size(), 1 + 4);
    const QStringList header = table.rows.first();
    // Equal widths are checked before anything else, because column() uses a position found in the
    // header to index into other rows.
    for (const QStringList& row : table.rows)
        QCOMPARE(row.size(), header.size());

    // For an unknown header the result is a text naming it, so the comparison fails with a message
    // that says which column is absent. The row number is not checked here and relies on the count
    // compared above.
    auto column = [&](int row, const char* name) {
        const qsizetype at = header.indexOf(QString::fromUtf8(name));
        return at < 0 ? QStringLiteral("<no column %1>").arg(QString::fromUtf8(name)) : table.rows[row][at];
    };
    QCOMPARE(column(1, "Файл"), QDir::toNativeSeparators(record.file));
    QCOMPARE(column(1, "Фамилия"), QStringLiteral("Иванов"));
    QCOMPARE(column(1, "Имя"), QStringLiteral("Петя \"Петруша\""));
    QCOMPARE(column(1, "Дата рождения"), QStringLiteral("2019-11-30"));
    QCOMPARE(column(1, "Дата оценки"), QStringLiteral("2024-03-05"));
    QCOMPARE(column(1, "Фамилия специалиста"), QStringLiteral("Смирнова"));
    QCOMPARE(column(1, "Имя специалиста"), QStringLiteral("Анна"));
    QCOMPARE(column(1, "Отчество специалиста"), QStringLiteral("Петровна"));
    QCOMPARE(column(1, "Баллы"), QStringLiteral("2"));

    // One row per rated skill, in field order, each with its field's value and comment.
    struct Expected
    {
        // Everything is kept as the text of a cell, numbers included, so that "" can stand for a
        // cell left empty, which an int could not tell from 0.
        const char* field;
        QString code;
        const char* category;
        const char* rowid;
        const char* question;
        QString skill;
        const char* rating;
        const char* value;
        QString comment;
    };
    // Fields 2 to 4 and 6 to 79 have neither skill nor comment and so give no row. Field 5 has a
    // comment only: its row leaves the skill's cells empty but still carries the field value 0.
    const Expected expected[] = {
        {"1", QStringLiteral("A1"), "1", "12", "1а", QStringLiteral("Напрягается; выгибается"), "2", "2",
         TrickyComment},
        {"1", QStringLiteral("A1"), "2", "15", "1а", QStringLiteral("Плачет \"от голода\"\nили боли"), "1",
         "2", TrickyComment},
        {"5", cellText(5).code, "", "", "", QString(), "", "0", QStringLiteral("только комментарий")},
        {"80", cellText(80).code, "9", "700", "7д", QStringLiteral("Строит фразы"), "0", "0", QString()},
    };
    for (int i = 0; i < 4; ++i) {
        const int row = i + 1;
        const Expected& e = expected[i];
        QCOMPARE(column(row, "Номер поля"), QString::fromUtf8(e.field));
        QCOMPARE(column(row, "Код поля"), e.code);
        // Level and caption are looked up by the field number read from the same row, which the
        // comparison above has already found to be the expected one.
        QCOMPARE(column(row, "Уровень"), QString::number(cellText(column(row, "Номер поля").toInt()).level));
        QCOMPARE(column(row, "Поле"), cellText(column(row, "Номер поля").toInt()).caption);
        QCOMPARE(column(row, "Категория"), QString::fromUtf8(e.category));
        QCOMPARE(column(row, "Номер навыка"), QString::fromUtf8(e.rowid));
        QCOMPARE(column(row, "Вопрос"), QString::fromUtf8(e.question));
        QCOMPARE(column(row, "Навык"), e.skill);
        QCOMPARE(column(row, "Оценка"), QString::fromUtf8(e.rating));
        QCOMPARE(column(row, "Значение поля"), QString::fromUtf8(e.value));
        QCOMPARE(column(row, "Комментарий к полю"), e.comment);
    }
}

// Works on the raw bytes where the other CSV tests work on parsed cells, since the byte order
// mark, the row ends and the quotes are gone or hidden once the text is read.
void TestExportFormats::csvIsForARussianSpreadsheet()
{
    const QByteArray csv = assessmentsToCsv({ratedAssessment()});
    QVERIFY(csv.startsWith("\xEF\xBB\xBF"));
    QVERIFY(csv.endsWith("\r\n"));
    QVERIFY(csv.mid(3).startsWith(QStringLiteral("\"Файл\";\"Фамилия\";\"Имя\";").toUtf8()));
    // Line breaks inside cells are LF only; the only CRs are the row ends.
    QCOMPARE(csv.count('\r'), qsizetype(1 + 4));
    // Together with the count above, five for a header and four rows, this rules out row ends
    // written with a doubled CR, as happens when "\r\n" passes through a text-mode conversion.
    QVERIFY(!csv.contains("\r\r"));

    // Every text stands in quotes, every number bare, so that a spreadsheet that splits at
    // commas or tabs as well still sees the same columns. A row without a skill leaves the
    // skill's cells out altogether.
    const CsvTable table = readCsv(csv.mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    const QStringList header = table.rows.first();
    // Headers of the columns whose cells must be bare. A new number column belongs in this set, or
    // the loop below will demand quotes around it.
    const QSet<QString> numbers = {"Баллы",        "Номер поля", "Уровень",      "Категория",
                                   "Номер навыка", "Оценка",     "Значение поля"};
    for (qsizetype r = 0; r < table.rows.size(); ++r) {
        for (qsizetype c = 0; c < header.size(); ++c) {
            // Row 0 is the header, whose cells are texts even above number columns, so it must be
            // quoted throughout.
            const bool number = r > 0 && numbers.contains(header[c]);
            // An empty cell has two forms: "" in quotes is a text that is empty, nothing at all is
            // a cell left out. Only the quoted flag tells them apart. Row 1 has a skill, so none
            // of its text cells may be left out, not even the empty patronymic.
            const bool absent = table.rows[r][c].isEmpty() && !table.quoted[r][c];
            if (number)
                QVERIFY2(!table.quoted[r][c],
                         qPrintable(QStringLiteral("%1 of row %2").arg(header[c]).arg(r)));
            else if (!absent || r == 1)
                QVERIFY2(table.quoted[r][c],
                         qPrintable(QStringLiteral("%1 of row %2").arg(header[c]).arg(r)));
        }
    }
}

// Guards against losing data that has no rating to hang on: a file with nothing in it still gets
// one row with its path and surname, and the next file's rows follow it.
void TestExportFormats::csvKeepsCommentsWithoutRatingsAndEmptyFiles()
{
    const CsvTable table = readCsv(assessmentsToCsv({emptyAssessment(), ratedAssessment()}).mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    QCOMPARE(table.rows.size(), 1 + 1 + 4);
    const QStringList emptyRow = table.rows[1];
    QCOMPARE(emptyRow[0], QDir::toNativeSeparators(emptyAssessment().file));
    QCOMPARE(emptyRow[1], QStringLiteral("Петрова"));
    QCOMPARE(emptyRow[3], QString()); // no birth date
    // The bound is a fixed position, so a column inserted before index 9 shifts which cells this
    // loop covers.
    for (qsizetype i = 9; i < emptyRow.size(); ++i)
        QCOMPARE(emptyRow[i], QString());
    QCOMPARE(table.rows[2][0], QDir::toNativeSeparators(ratedAssessment().file));

    // With no records the export is still a valid table: the header alone.
    const CsvTable headerOnly = readCsv(assessmentsToCsv({}).mid(3));
    QVERIFY(headerOnly.error.isEmpty());
    QCOMPARE(headerOnly.rows.size(), 1);
}

// A skill never rated and one of a question not answered yes hold no rating: an empty cell and
// null, never 0, which is «Не используется»; the answer says which of the two it is.
void TestExportFormats::skillsWithoutARating_data()
{
    // Taken together the rows say that a rating is written when the skill is rated and either the
    // question was answered yes or the stored rating is above 0. So a stored 0 gives "0" with a
    // yes and an empty cell with a no, while a stored 1 gives "1" in both cases.
    QTest::addColumn<bool>("rated");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("cell");   // the CSV's «Оценка»; empty: none
    QTest::addColumn<QString>("answer"); // the CSV's «Ответ на вопрос»

    QTest::newRow("rated") << true << true << 2 << "2"
                           << "Да";
    QTest::newRow("not used") << true << true << 0 << "0"
                              << "Да";
    QTest::newRow("asked, never rated") << false << true << 0 << ""
                                        << "Да";
    QTest::newRow("not asked, never rated") << false << false << 0 << ""
                                            << "Нет";
    // Files of earlier builds hold 0 in every row, asked or not.
    QTest::newRow("not asked, 0 of an earlier build") << true << false << 0 << ""
                                                      << "Нет";
    // A rating above 0 the field value counts is written whatever the answer.
    QTest::newRow("not asked, rated above 0") << true << false << 1 << "1"
                                              << "Нет";
}

// Runs one skill through both exports, so that the CSV cell and the JSON value can't come to
// disagree about what counts as no rating.
void TestExportFormats::skillsWithoutARating()
{
    QFETCH(bool, rated);
    QFETCH(bool, asked);
    QFETCH(int, stored);
    QFETCH(QString, cell);
    QFETCH(QString, answer);

    AssessmentRecord record = emptyAssessment();
    RatedSkill skill{12, QStringLiteral("1а"), 1, QStringLiteral("Напрягается"), stored, {}};
    // Both flags are set explicitly for each row of the table, since the initializer above leaves
    // them at their defaults.
    skill.rated = rated;
    skill.asked = asked;
    record.fields[0].skills = {skill};

    const CsvTable table = readCsv(assessmentsToCsv({record}).mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    // A header and one row: the skill takes the place of the single row an empty file gets, also
    // when it has no rating.
    QCOMPARE(table.rows.size(), 2);
    const QStringList header = table.rows.first();
    const qsizetype rating = header.indexOf(QStringLiteral("Оценка"));
    const qsizetype answered = header.indexOf(QStringLiteral("Ответ на вопрос"));
    // Both positions are used as indexes below, so a header not found, -1, must stop the test
    // here.
    QVERIFY(rating >= 0 && answered >= 0);
    QCOMPARE(table.rows[1][rating], cell);
    // An empty cell must be bare as well: in quotes it would be an empty text in a column of
    // numbers.
    QVERIFY(!table.quoted[1][rating]);
    QCOMPARE(table.rows[1][answered], answer);

    const QJsonObject exported = QJsonDocument::fromJson(assessmentsToJson({record}))
                                     .array()
                                     .at(0)["fields"]
                                     .toArray()
                                     .at(0)["skills"]
                                     .toArray()
                                     .at(0)
                                     .toObject();
    QCOMPARE(exported["answeredYes"].toBool(), asked);
    QVERIFY(exported.contains("rating"));
    // The default -1 keeps a null or a string from passing for a rating of 0, which a plain
    // toInt() would return for them.
    if (cell.isEmpty())
        QVERIFY(exported["rating"].isNull());
    else
        QCOMPARE(exported["rating"].toInt(-1), cell.toInt());
}

// Each row pairs a text with the exact cell, outer quotes included. The rows cover four rules and
// how they combine: quotes around everything, inner quotes doubled, CR and CRLF turned into LF,
// and an apostrophe before what looks like a formula.
void TestExportFormats::csvCellQuoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("cell");
    // Every text is quoted, so that a spreadsheet splitting at commas or tabs too keeps it whole.
    QTest::newRow("plain") << "Иванов"
                           << "\"Иванов\"";
    QTest::newRow("empty") << ""
                           << "\"\"";
    QTest::newRow("spaces kept") << " а б "
                                 << "\" а б \"";
    QTest::newRow("comma") << "а, б"
                           << "\"а, б\"";
    QTest::newRow("tab inside") << "а\tб"
                                << "\"а\tб\"";
    QTest::newRow("separator") << "а;б"
                               << "\"а;б\"";
    // The cell ends in three quotes: two for the doubled inner one and one that closes the cell.
    QTest::newRow("quote doubled") << "«а» \"б\""
                                   << "\"«а» \"\"б\"\"\"";
    QTest::newRow("line break") << "а\nб"
                                << "\"а\nб\"";
    QTest::newRow("windows line break becomes LF") << "а\r\nб"
                                                   << "\"а\nб\"";
    QTest::newRow("old mac line break becomes LF") << "а\rб"
                                                   << "\"а\nб\"";
    // Four quotes in a row: the opening one, the text's own doubled, and the closing one.
    QTest::newRow("only a quote") << "\""
                                  << "\"\"\"\"";

    // Text a spreadsheet would take for a formula keeps a leading apostrophe, which Excel and
    // LibreOffice show as text; numbers stay numbers.
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\";\"a\")"
                             << "\"'=HYPERLINK(\"\"http://x\"\";\"\"a\"\")\"";
    QTest::newRow("cell reference") << "=A1"
                                    << "\"'=A1\"";
    // A phone number begins with a plus but is not a number as a whole, so it gets the apostrophe;
    // "+2.5" further down is one and stays as it is.
    QTest::newRow("plus") << "+7 (900) 000-00-00"
                          << "\"'+7 (900) 000-00-00\"";
    QTest::newRow("minus") << "-2+3"
                           << "\"'-2+3\"";
    QTest::newRow("at") << "@SUM(A1:A9)"
                        << "\"'@SUM(A1:A9)\"";
    QTest::newRow("tab") << "\t=1"
                         << "\"'\t=1\"";
    // Two rules meet: the leading CR calls for the apostrophe and is itself turned into LF, so the
    // apostrophe ends up before a line break.
    QTest::newRow("carriage return") << "\r=1"
                                     << "\"'\n=1\"";
    // Only the start of the text decides; an equals sign after a letter changes nothing.
    QTest::newRow("formula sign later stays") << "а=б"
                                              << "\"а=б\"";
    QTest::newRow("number") << "160"
                            << "\"160\"";
    // A leading minus alone is no reason for the apostrophe: "-5" is a number, while "-2+3" above
    // is not.
    QTest::newRow("negative number") << "-5"
                                     << "\"-5\"";
    QTest::newRow("signed decimal") << "+2.5"
                                    << "\"+2.5\"";
}

void TestExportFormats::jsonWritesADateWithoutISOFormAsNull()
{
    // A year ISO 8601 has no four digits for: never an empty string a script takes for a date.
    AssessmentRecord record = emptyAssessment();
    // Both are valid QDate values, one below and one above the four-digit years, so a test for
    // validity alone would not turn them into null.
    record.profile.birthDate = QDate(-5, 3, 1);
    record.profile.assessmentDate = QDate(12024, 3, 1);
    const QJsonObject profile =
        QJsonDocument::fromJson(assessmentsToJson({record})).array().at(0).toObject()["profile"].toObject();
    QVERIFY(profile["birthDate"].isNull());
    QVERIFY(profile["assessmentDate"].isNull());
}

// QTEST fetches the expected text itself from the column named "cell", so only the input is
// fetched by hand.
void TestExportFormats::csvCellQuoting()
{
    QFETCH(QString, text);
    QTEST(csvCell(text), "cell");
}

// The format picked in the dialog is jsonChosen, and jsonWritten is the one expected in the end.
// An ending .json or .csv in the typed name, in any case, wins over the choice and the name stays
// as typed; otherwise the choice stands and its extension is added.
void TestExportFormats::theTypedNameDecides_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("jsonChosen");
    QTest::addColumn<bool>("jsonWritten");
    QTest::addColumn<QString>("written");
    // The folder has a dot in its name, so code that searched the whole path for an extension
    // would go wrong on the bare names.
    const QString dir = QStringLiteral("/home/анна/Оценки 2024.v2/");
    struct Case
    {
        const char* name;
        const char* typed;
        bool jsonChosen;
        bool jsonWritten;
        const char* written;
    };
    // Other endings are kept and extended, "Иванов.tlv" becoming "Иванов.tlv.csv". A name that
    // already ends in a dot gets no second one: "Иванов П.П." becomes "Иванов П.П.json".
    const Case cases[] = {
        {"json typed, csv chosen", "Иванов Пётр.json", false, true, "Иванов Пётр.json"},
        {"json typed, json chosen", "Иванов Пётр.json", true, true, "Иванов Пётр.json"},
        {"csv typed, json chosen", "Иванов Пётр.csv", true, false, "Иванов Пётр.csv"},
        {"csv typed, csv chosen", "Иванов Пётр.csv", false, false, "Иванов Пётр.csv"},
        {"capitals kept", "Иванов.JSON", false, true, "Иванов.JSON"},
        {"mixed case", "Иванов.Csv", true, false, "Иванов.Csv"},
        {"bare name, csv chosen", "Иванов Пётр", false, false, "Иванов Пётр.csv"},
        {"bare name, json chosen", "Иванов Пётр", true, true, "Иванов Пётр.json"},
        {"another extension kept", "Иванов.tlv", false, false, "Иванов.tlv.csv"},
        {"initials", "Иванов П.П.", true, true, "Иванов П.П.json"},
        {"only the last extension", "выгрузка.json.csv", true, false, "выгрузка.json.csv"},
        {"extension only inside", "выгрузка.csv.bak", true, true, "выгрузка.csv.bak.json"},
        {"a word, not an extension", "Иванов json", false, false, "Иванов json.csv"},
    };
    for (const Case& c : cases)
        QTest::newRow(c.name) << dir + QString::fromUtf8(c.typed) << c.jsonChosen << c.jsonWritten
                              << dir + QString::fromUtf8(c.written);
    // The folder's dots are no extension.
    QTest::newRow("dotted folder, bare name")
        << dir + QStringLiteral("Иванов") << true << true << dir + QStringLiteral("Иванов.json");
}

// Follows the path an export takes: exportTargetOf settles name and format, then exportBytes gets
// that format and not the one chosen, or a file named .json could be filled with CSV.
void TestExportFormats::theTypedNameDecides()
{
    QFETCH(QString, typed);
    QFETCH(bool, jsonChosen);
    QFETCH(bool, jsonWritten);
    QFETCH(QString, written);
    const ExportTarget target = exportTargetOf(typed, jsonChosen ? ExportFormat::Json : ExportFormat::Csv);
    QCOMPARE(target.path, written);
    QCOMPARE(target.format == ExportFormat::Json, jsonWritten);
    // The bytes are those of the format decided.
    const QByteArray bytes = exportBytes(target.format, {emptyAssessment()});
    // The byte order mark belongs to the CSV only. CSV bytes don't parse as JSON, which leaves a
    // null document, so isArray() is false for them.
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), !jsonWritten);
    QCOMPARE(QJsonDocument::fromJson(bytes).isArray(), jsonWritten);
}

// Gives the program a main() with a QCoreApplication, so the tests run without a display. The moc
// output is included at the end because it needs the full class declaration, which exists only in
// this source.
QTEST_GUILESS_MAIN(TestExportFormats)
#include "tst_exportformats.moc"
