// The CSV export read back by the programs people open it with: LibreOffice Calc, headless, with
// the import its dialog offers (tab, comma and semicolon ticked, the charset taken from the
// byte order mark), with the filter set to ";" alone, and with no options at all; and Python's
// csv module, guessing the dialect by itself. Every row must come back with the columns the
// export wrote, and every text (Cyrillic, quotes, commas, tabs, line breaks) as it was.
#include "csvexport.h"
#include "csvreader.h"
#include "reportfields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Texts with everything that splits a careless CSV: a comma alone (a bare cell with it is cut
// in two by a comma-splitting import), a tab, ";", quotes and line breaks.
const QString CommaOnly = QStringLiteral("Тянется к предмету, берет его");
const QString TabInside = QStringLiteral("Смотрит\tна взрослого");
const QString Tricky =
    QStringLiteral("Говорит «мама» и \"дай\"; иногда жестом, иногда нет;\nвторая строка\n\nпосле пустой");

AssessmentRecord fixture()
{
    AssessmentRecord record;
    record.file = QStringLiteral("/data/Оценки, 2024/Иванов; Петя.tlv");
    record.profile.childSurname = QStringLiteral("Иванов-Петров, мл.");
    record.profile.childName = QStringLiteral("Петя \"Петруша\"");
    record.profile.birthDate = QDate(2019, 11, 30);
    record.profile.assessmentDate = QDate(2024, 3, 5);
    record.profile.assessorSurname = QStringLiteral("Смирнова");
    record.profile.assessorName = QStringLiteral("Анна");
    record.profile.assessorPatronymic = QStringLiteral("Петровна");
    for (int num = 1; num <= ReportFieldCount; ++num) {
        FieldRecord field;
        field.num = num;
        record.fields.append(field);
    }
    FieldRecord& first = record.fields[0];
    first.value = 2;
    first.comment = Tricky;
    first.skills = {{12, QStringLiteral("1а"), 1, CommaOnly, 2, QStringLiteral("k-12")},
                    {15, QStringLiteral("1а"), 2, QStringLiteral("Плачет \"от голода\";\nили боли"), 1, {}},
                    {16, QStringLiteral("1б"), 3, TabInside, 0, {}},
                    // Without a rating, asked and not: an empty number cell.
                    {17, QStringLiteral("1б"), 3, QStringLiteral("Не оценен"), 0, {}, false, true},
                    {18, QStringLiteral("2а"), 1, QStringLiteral("Не задан"), 0, {}, false, false}};
    record.fields[4].comment = CommaOnly;
    record.fields[79].skills = {{700, QStringLiteral("7д"), 9, QStringLiteral("Строит фразы"), 1, {}}};
    return record;
}

AssessmentRecord emptyFixture()
{
    AssessmentRecord record;
    record.file = QStringLiteral("/data/пустая, без дат.tlv");
    record.profile.childSurname = QStringLiteral("Петрова");
    return record;
}

// Reads a CSV file with Python's csv module; prints the rows as JSON, and in "sniff" mode the
// dialect the sniffer guessed.
const char* const PythonReader = R"(import csv, io, json, sys
mode, path = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8-sig", newline="") as f:
    text = f.read()
result = {}
if mode == "sniff":
    dialect = csv.Sniffer().sniff(text)
    result["delimiter"] = dialect.delimiter
    result["quotechar"] = dialect.quotechar
else:
    dialect = csv.excel
result["rows"] = list(csv.reader(io.StringIO(text, newline=""), dialect))
json.dump(result, sys.stdout)
)";

QString run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
            QByteArray* out = nullptr)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // LibreOffice's first start in a fresh profile takes half a minute on a busy machine.
    if (!process.waitForFinished(240000)) {
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" did not finish: ") + process.errorString();
    }
    if (out)
        *out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return program + QStringLiteral(" failed: ") + QString::fromUtf8(process.readAllStandardError());
    return QString();
}

QList<QStringList> rowsOf(const QJsonArray& array)
{
    QList<QStringList> rows;
    for (const QJsonValue& row : array) {
        QStringList cells;
        for (const QJsonValue& cell : row.toArray())
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

QString describe(const QList<QStringList>& rows)
{
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(QStringLiteral("%1 cells: ").arg(row.size()) + row.join(QStringLiteral(" | ")));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class TestCsvSpreadsheet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void libreOfficeReadsTheColumns_data();
    void libreOfficeReadsTheColumns();
    void libreOfficeWithoutOptionsKeepsTheRows();
    void pythonSniffsAndReads();

private:
    // Converts the export to CSV with LibreOffice (UTF-8, comma, every text quoted) after
    // reading it with inFilter; empty inFilter: LibreOffice's own defaults.
    QList<QStringList> throughLibreOffice(const QString& inFilter, const QString& name);
    // Python's rows of path; in "sniff" mode the dialect guessed goes to dialect.
    QList<QStringList> throughPython(const QString& mode, const QString& path,
                                     QJsonObject* dialect = nullptr);

    QTemporaryDir m_dir;
    QString m_csv;
    QList<QStringList> m_written; // the rows as the export wrote them
    QProcessEnvironment m_environment;
};

void TestCsvSpreadsheet::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QByteArray bytes = assessmentsToCsv({fixture(), emptyFixture()});
    m_csv = m_dir.filePath(QStringLiteral("выгрузка.csv"));
    QFile file(m_csv);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    // The export's own rows, read with the strict reader the export's tests trust.
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    const CsvTable table = readCsv(bytes.mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    m_written = table.rows;
    QCOMPARE(m_written.size(), 1 + 7 + 1);
    QVERIFY(m_written[1].contains(QStringLiteral("Иванов-Петров, мл.")));

    // A profile and a home of their own: the user's settings and other instances stay out.
    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), m_dir.filePath(QStringLiteral("home")));
    for (const char* tool : {"soffice", "python3"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QFAIL(qPrintable(QStringLiteral("%1 is missing: scripts/install-deps.sh installs it")
                                 .arg(QString::fromLatin1(tool))));
    }
    QFile script(m_dir.filePath(QStringLiteral("readcsv.py")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(PythonReader);
}

QList<QStringList> TestCsvSpreadsheet::throughLibreOffice(const QString& inFilter, const QString& name)
{
    const QString outDir = m_dir.filePath(name);
    QStringList arguments = {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                             QStringLiteral("-env:UserInstallation=") +
                                 QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("profile"))).toString()};
    if (!inFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inFilter;
    arguments << QStringLiteral("--convert-to")
              << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1") << QStringLiteral("--outdir")
              << outDir << m_csv;
    const QString problem = run(QStringLiteral("soffice"), arguments, m_environment);
    if (!problem.isEmpty()) {
        qWarning("%s", qPrintable(problem));
        return {};
    }
    return throughPython(QStringLiteral("read"), outDir + QStringLiteral("/выгрузка.csv"));
}

QList<QStringList> TestCsvSpreadsheet::throughPython(const QString& mode, const QString& path,
                                                     QJsonObject* dialect)
{
    QByteArray out;
    const QString problem =
        run(QStringLiteral("python3"), {m_dir.filePath(QStringLiteral("readcsv.py")), mode, path},
            m_environment, &out);
    if (!problem.isEmpty()) {
        qWarning("%s", qPrintable(problem));
        return {};
    }
    const QJsonObject result = QJsonDocument::fromJson(out).object();
    if (dialect)
        *dialect = result;
    return rowsOf(result[QStringLiteral("rows")].toArray());
}

void TestCsvSpreadsheet::libreOfficeReadsTheColumns_data()
{
    QTest::addColumn<QString>("filter");
    // What the import dialog offers a user: tab, comma and semicolon, UTF-8 from the mark.
    QTest::newRow("the dialog's defaults") << QStringLiteral("CSV:9/44/59,34,76,1");
    QTest::newRow("semicolon only") << QStringLiteral("CSV:59,34,76,1");
}

void TestCsvSpreadsheet::libreOfficeReadsTheColumns()
{
    QFETCH(QString, filter);
    const QList<QStringList> read = throughLibreOffice(filter, QString::fromLatin1(QTest::currentDataTag()));
    // Every cell as written: the same columns on every row, the texts whole.
    QVERIFY2(
        read == m_written,
        qPrintable(
            QStringLiteral("LibreOffice read:\n%1\nwritten:\n%2").arg(describe(read), describe(m_written))));
}

// Without options LibreOffice reads any CSV as Western European text split at commas, so no
// Cyrillic survives whatever the file holds; the rows and their columns still must.
void TestCsvSpreadsheet::libreOfficeWithoutOptionsKeepsTheRows()
{
    const QList<QStringList> read = throughLibreOffice(QString(), QStringLiteral("no options"));
    QCOMPARE(read.size(), m_written.size());
    for (const QStringList& row : read)
        QVERIFY2(row.size() == read.first().size(), qPrintable(describe(read)));
}

void TestCsvSpreadsheet::pythonSniffsAndReads()
{
    QJsonObject dialect;
    const QList<QStringList> read = throughPython(QStringLiteral("sniff"), m_csv, &dialect);
    QCOMPARE(dialect[QStringLiteral("delimiter")].toString(), QStringLiteral(";"));
    QCOMPARE(dialect[QStringLiteral("quotechar")].toString(), QStringLiteral("\""));
    QVERIFY2(read == m_written,
             qPrintable(
                 QStringLiteral("Python read:\n%1\nwritten:\n%2").arg(describe(read), describe(m_written))));
}

QTEST_GUILESS_MAIN(TestCsvSpreadsheet)
#include "tst_csvspreadsheet.moc"
