/*
 * Drives the command-line verbs check, report and export from argument list to exit status, with
 * fake services in place of real assessment files. Each test fills a temporary folder through
 * FakeFiles, passes an argument list to run(), and compares the returned status, output bytes and
 * error text with what it expects. run() parses the arguments and hands them to runCommandLine,
 * which reaches the files through the CliServices callbacks. The number written into a fake file
 * is the link between the two ends: make() stores it as text and the report and load callbacks
 * read it back. Tests share no state, since the folder and both output buffers are local.
 */
#include "commandline.h"
#include "csvreader.h"
#include "outputfile.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

namespace {

// The file module's replace as the verbs use it: empty on success, otherwise the reason.
QString writeFileAtomically(const QString& path, const QByteArray& data)
{
    QString problem;
    Files::replace(path, data, &problem);
    return problem;
}

// The verbs over fake assessment files: a file whose name holds "плохой" is refused, the others
// give the points written in them.
struct FakeFiles
{
    // The folder and everything in it are deleted with this object, so a FakeFiles must outlive
    // every run and every check on its files.
    QTemporaryDir dir;

    QString make(const QString& relative, int points)
    {
        // The relative name may hold folders, as in "а/Иванов Петя.tlv", and QFile does not create
        // missing ones, hence the mkpath before the file is opened.
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(QByteArray::number(points));
        return path;
    }
};

// The whole path is searched, not just the file name. The message names the file itself, and the
// expected error lines start with the path as well, which is why those tests show the same path
// twice.
void refuseBadFile(const QString& file)
{
    if (file.contains(QStringLiteral("плохой")))
        throw std::runtime_error(QStringLiteral("Файл «%1» не является файлом оценки.")
                                     .arg(QDir::toNativeSeparators(file))
                                     .toStdString());
}

// Reads back the decimal text that make() wrote. Text that is not a number gives 0, while a file
// that cannot be opened throws.
int pointsIn(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read");
    return in.readAll().toInt();
}

// The callbacks signal failure by throwing std::runtime_error, whose UTF-8 text ends up in the
// error output. They capture nothing, so a fresh set can serve as the default for each run.
CliServices fakeServices()
{
    CliServices services;
    services.check = [](const QString& file) {
        refuseBadFile(file);
        return QString();
    };
    services.report = [](const QString& file, const QString& imagePath, QString&) {
        // Refusing comes before writing, so a bad file leaves no image behind.
        refuseBadFile(file);
        const QString problem =
            writeFileAtomically(imagePath, "image of " + QFileInfo(file).fileName().toUtf8());
        if (!problem.isEmpty())
            throw std::runtime_error(problem.toStdString());
        return pointsIn(file);
    };
    services.reportDocument = [](const QString& file, const QString& documentPath, const AssessorPost&,
                                 QString&) {
        refuseBadFile(file);
        const QString problem =
            writeFileAtomically(documentPath, "document of " + QFileInfo(file).fileName().toUtf8());
        if (!problem.isEmpty())
            throw std::runtime_error(problem.toStdString());
        return pointsIn(file);
    };
    services.load = [](const QString& file, QString&) {
        refuseBadFile(file);
        AssessmentRecord record;
        record.file = file;
        // The surname comes from the file name, "Боря.tlv" giving "Боря", so the export tests can
        // tell which input a record came from.
        record.profile.childSurname = QFileInfo(file).completeBaseName();
        FieldRecord field;
        field.num = 1;
        field.value = 2;
        // The separator, a quote and a line break in one text: each of them breaks a CSV row
        // unless the writer quotes the field and doubles the inner quotes.
        field.comment = QStringLiteral("строка; \"одна\"\nи вторая");
        // The remainder keeps the skill's points within 0 to 2 for the numbers used here; the
        // export tests write 0, 1 or 2, which pass through unchanged.
        field.skills = {{3, QStringLiteral("1а"), 1, QStringLiteral("Навык"), pointsIn(file) % 3, {}}};
        record.fields = {field};
        return record;
    };
    return services;
}

struct Run
{
    int status = -1;
    QByteArray out;
    QString err;
};

Run run(const QStringList& arguments, const CliServices& services = fakeServices())
{
    QBuffer out;
    QBuffer err;
    // A QBuffer accepts writes only once it is open, so both are opened before the verbs see them.
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    Run result;
    result.status = runCommandLine(parseCommandLine(arguments), services, {&out, &err, false});
    // Output stays as raw bytes because the export tests check the byte order mark and parse the
    // JSON from them; errors are plain text and are decoded at once.
    result.out = out.data();
    result.err = QString::fromUtf8(err.data());
    return result;
}

// The verbs print paths with the platform's separators, so expected texts must be converted the
// same way to match on Windows too.
QString native(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    // The marker keeps an unreadable file distinct from an empty one in a failed comparison.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace

// The verbs as runCommandLine dispatches them, with fake sessions in place of real files.
class TestCliVerbs : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs each private slot as a test of its own, so a new test only needs declaring here
    // and defining below.
    void checkReportsEveryFile();
    void reportNamesAndLines();
    void reportDocumentTakesThePlaceOfTheImage();
    void reportMakesTheOutputFolder();
    void reportRefusesAFileAsOutputFolder();
    void exportToStandardOutput();
    void exportKeepsGoodFilesWhenOneFails();
    void exportToAFileReplacesItWhole();
    void exportWritesNothingWhenNoFileCouldBeRead();
    void exportNeverWritesOverAnInput();
};

void TestCliVerbs::checkReportsEveryFile()
{
    FakeFiles files;
    const QString good = files.make(QStringLiteral("Оценки 2024/Иванов Петя.tlv"), 1);
    const QString bad = files.make(QStringLiteral("плохой.tlv"), 1);
    // The good file is given twice, around the bad one: the repeat is not merged, and the failure
    // does not stop the files after it. One failure is still enough to set the status.
    const Run result = run({QStringLiteral("check"), good, bad, good});
    QCOMPARE(result.status, int(ExitFileFailed));
    QCOMPARE(QString::fromUtf8(result.out),
             QStringLiteral("%1: в порядке\n%1: в порядке\n").arg(native(good)));
    QCOMPARE(result.err, QStringLiteral("%1: Файл «%1» не является файлом оценки.\n").arg(native(bad)));

    QCOMPARE(run({QStringLiteral("check"), good}).status, int(ExitSuccess));
}

void TestCliVerbs::reportNamesAndLines()
{
    FakeFiles files;
    // The numbers also pick the Russian plural: 57 takes "баллов" and 1 takes "балл". Equal file
    // names in different folders force a clash in the shared output folder.
    const QString first = files.make(QStringLiteral("а/Иванов Петя.tlv"), 57);
    const QString second = files.make(QStringLiteral("б/Иванов Петя.tlv"), 1);
    const QString bad = files.make(QStringLiteral("в/плохой.tlv"), 3);
    const QString out = files.dir.filePath(QStringLiteral("отчеты"));
    QVERIFY(QDir().mkpath(out));
    // An image from an earlier run is replaced; the second input of the same name never is.
    const QString earlier = out + QStringLiteral("/Иванов Петя.png");
    QCOMPARE(writeFileAtomically(earlier, "earlier"), QString());

    // With two jobs the lines must still come out in the order of the arguments.
    const Run result = run({QStringLiteral("report"), first, second, bad, QStringLiteral("--output"), out,
                            QStringLiteral("--jobs"), QStringLiteral("2")});
    QCOMPARE(result.status, int(ExitFileFailed));
    const QString secondImage = out + QStringLiteral("/Иванов Петя (2).png");
    // The four-argument form of arg() substitutes in one pass, so a percent sign inside a path
    // cannot be taken for a later marker.
    QCOMPARE(QString::fromUtf8(result.out),
             QStringLiteral("%1: 57 баллов, отчет: %2\n%3: 1 балл, отчет: %4\n")
                 .arg(native(first), native(earlier), native(second), native(secondImage)));
    QCOMPARE(result.err, QStringLiteral("%1: Файл «%1» не является файлом оценки.\n").arg(native(bad)));
    // The fake image holds only the file name, so both images have equal bytes; this shows that
    // the earlier content is gone, while the printed lines show which input got which name.
    QCOMPARE(contentsOf(earlier), QByteArray("image of Иванов Петя.tlv"));
    QCOMPARE(contentsOf(secondImage), QByteArray("image of Иванов Петя.tlv"));

    // Without --output each image lies beside its file.
    const Run beside = run({QStringLiteral("report"), first});
    QCOMPARE(beside.status, int(ExitSuccess));
    QVERIFY(QFileInfo::exists(files.dir.filePath(QStringLiteral("а/Иванов Петя.png"))));
}

// --format pdf: the document under the same names, with the same lines; no image at all.
void TestCliVerbs::reportDocumentTakesThePlaceOfTheImage()
{
    FakeFiles files;
    const QString first = files.make(QStringLiteral("а/Иванов Петя.tlv"), 57);
    // 2 points cover the third plural form, "балла".
    const QString second = files.make(QStringLiteral("б/Иванов Петя.tlv"), 2);
    const QString out = files.dir.filePath(QStringLiteral("отчеты"));
    const Run result = run({QStringLiteral("report"), first, second, QStringLiteral("--format"),
                            QStringLiteral("pdf"), QStringLiteral("--output"), out});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, int(ExitSuccess));
    const QString firstDocument = out + QStringLiteral("/Иванов Петя.pdf");
    const QString secondDocument = out + QStringLiteral("/Иванов Петя (2).pdf");
    QCOMPARE(QString::fromUtf8(result.out),
             QStringLiteral("%1: 57 баллов, отчет: %2\n%3: 2 балла, отчет: %4\n")
                 .arg(native(first), native(firstDocument), native(second), native(secondDocument)));
    QCOMPARE(contentsOf(firstDocument), QByteArray("document of Иванов Петя.tlv"));
    QCOMPARE(contentsOf(secondDocument), QByteArray("document of Иванов Петя.tlv"));
    // Exactly the two documents: an image written alongside them would raise the count.
    QCOMPARE(QDir(out).entryList(QDir::Files).size(), 2);
}

void TestCliVerbs::reportMakesTheOutputFolder()
{
    FakeFiles files;
    const QString input = files.make(QStringLiteral("x.tlv"), 4);
    const QString out = files.dir.filePath(QStringLiteral("новая папка/вложенная"));
    // Uses the joined "--output=" spelling, and a path with two missing levels that both have to
    // be created.
    const Run result = run({QStringLiteral("report"), input, QStringLiteral("--output=") + out});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, int(ExitSuccess));
    QVERIFY(QFileInfo::exists(out + QStringLiteral("/x.png")));
}

void TestCliVerbs::reportRefusesAFileAsOutputFolder()
{
    FakeFiles files;
    const QString one = files.make(QStringLiteral("1.tlv"), 4);
    const QString two = files.make(QStringLiteral("2.tlv"), 4);
    const QString notAFolder = files.make(QStringLiteral("отчеты"), 0);
    const Run result = run({QStringLiteral("report"), one, two, QStringLiteral("--output"), notAFolder});
    QCOMPARE(result.status, int(ExitFileFailed));
    QCOMPARE(result.out, QByteArray());
    // The folder problem is reported once for each input, under that input's name, and counts as a
    // file failure rather than a usage error.
    const QString reason =
        QStringLiteral("«%1» — это файл, а не папка; укажите в --output папку для отчетов.")
            .arg(native(notAFolder));
    QCOMPARE(result.err, QStringLiteral("%1: %2\n%3: %2\n").arg(native(one), reason, native(two)));
    // "0" is what make() wrote, so the file in the folder's place was left untouched.
    QCOMPARE(contentsOf(notAFolder), QByteArray("0"));
}

void TestCliVerbs::exportToStandardOutput()
{
    FakeFiles files;
    const QString a = files.make(QStringLiteral("Аня.tlv"), 2);
    const QString b = files.make(QStringLiteral("Боря.tlv"), 1);
    const Run json = run({QStringLiteral("export"), a, b});
    QCOMPARE(json.err, QString());
    QCOMPARE(json.status, int(ExitSuccess));
    // Invalid JSON would parse to a null document with an empty array, so the size check catches
    // that as well. Records follow the order of the arguments.
    const QJsonArray array = QJsonDocument::fromJson(json.out).array();
    QCOMPARE(array.size(), 2);
    QCOMPARE(array[0].toObject()["file"].toString(), native(a));
    QCOMPARE(array[1].toObject()["profile"].toObject()["surname"].toString(), QStringLiteral("Боря"));

    const Run csv = run({QStringLiteral("export"), a, b, QStringLiteral("--format"), QStringLiteral("csv")});
    QCOMPARE(csv.status, int(ExitSuccess));
    QVERIFY(csv.out.startsWith("\xEF\xBB\xBF"));
    // The mark takes three bytes, which are cut off before parsing.
    const CsvTable table = readCsv(csv.out.mid(3));
    QVERIFY2(table.error.isEmpty(), qPrintable(table.error));
    // The header row and one row for each of the two records, each of which holds one field with
    // one skill.
    QCOMPARE(table.rows.size(), 3);
    QCOMPARE(table.rows[1].last(), QStringLiteral("строка; \"одна\"\nи вторая"));
    // The command line writes the window's form: texts quoted, numbers bare.
    QVERIFY(csv.out.mid(3).startsWith(QStringLiteral("\"Файл\";\"Фамилия\";").toUtf8()));
    // Columns are looked up by their header, so the quoting checks do not depend on column order.
    const qsizetype surname = table.rows[0].indexOf(QStringLiteral("Фамилия"));
    const qsizetype points = table.rows[0].indexOf(QStringLiteral("Баллы"));
    QVERIFY(table.quoted[1][surname]);
    QVERIFY(!table.quoted[1][points]);
}

void TestCliVerbs::exportKeepsGoodFilesWhenOneFails()
{
    FakeFiles files;
    // The bad file comes first, so the export has to carry on after a failure to reach the good
    // one.
    const QString bad = files.make(QStringLiteral("плохой.tlv"), 0);
    const QString good = files.make(QStringLiteral("хороший.tlv"), 0);
    const Run result = run({QStringLiteral("export"), bad, good});
    QCOMPARE(result.status, int(ExitFileFailed));
    QCOMPARE(result.err, QStringLiteral("%1: Файл «%1» не является файлом оценки.\n").arg(native(bad)));
    const QJsonArray array = QJsonDocument::fromJson(result.out).array();
    QCOMPARE(array.size(), 1);
    QCOMPARE(array[0].toObject()["file"].toString(), native(good));
}

void TestCliVerbs::exportToAFileReplacesItWhole()
{
    FakeFiles files;
    const QString input = files.make(QStringLiteral("Иванов.tlv"), 2);
    // No --format is given here; the extension alone has to select CSV.
    const QString target = files.dir.filePath(QStringLiteral("выгрузка все.csv"));
    QCOMPARE(writeFileAtomically(target, "earlier export"), QString());
    const Run result = run({QStringLiteral("export"), input, QStringLiteral("--output"), target});
    QCOMPARE(result.err, QString());
    QCOMPARE(result.status, int(ExitSuccess));
    QCOMPARE(result.out, QByteArray());
    const QByteArray written = contentsOf(target);
    QVERIFY2(written.startsWith("\xEF\xBB\xBF"), "the .csv name chose CSV");
    QVERIFY(readCsv(written.mid(3)).error.isEmpty());
    // Just the input and the target. Hidden files are counted so that a temporary file left over
    // from the replacement would show up.
    QCOMPARE(QDir(files.dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestCliVerbs::exportWritesNothingWhenNoFileCouldBeRead()
{
    FakeFiles files;
    const QString bad = files.make(QStringLiteral("плохой.tlv"), 0);
    const QString target = files.dir.filePath(QStringLiteral("выгрузка.json"));
    // Earlier content makes an unwanted write visible: even an empty export would change it.
    QCOMPARE(writeFileAtomically(target, "earlier export"), QString());
    const Run toFile = run({QStringLiteral("export"), bad, QStringLiteral("--output"), target});
    QCOMPARE(toFile.status, int(ExitFileFailed));
    QCOMPARE(contentsOf(target), QByteArray("earlier export"));

    const Run toOutput = run({QStringLiteral("export"), bad});
    QCOMPARE(toOutput.status, int(ExitFileFailed));
    // Nothing at all is printed, not even an empty JSON array.
    QCOMPARE(toOutput.out, QByteArray());
}

// "--output" naming one of the inputs would replace an assessment with its own export.
void TestCliVerbs::exportNeverWritesOverAnInput()
{
    FakeFiles files;
    const QString input = files.make(QStringLiteral("Иванов.tlv"), 2);
    // The "/./" makes the text differ from the input's path although both name the same file, so
    // comparing the strings alone would miss the clash.
    const QString sameFileOtherSpelling = files.dir.path() + QStringLiteral("/./Иванов.tlv");
    const Run result =
        run({QStringLiteral("export"), input, QStringLiteral("--output"), sameFileOtherSpelling});
    // The clash counts as a usage error, unlike the file failures above. Only the start of the
    // error text is compared, which leaves room for more text after it.
    QCOMPARE(result.status, int(ExitUsageError));
    QVERIFY2(
        result.err.startsWith(QStringLiteral("talvenor: «%1» — один из файлов оценки; укажите для экспорта "
                                             "другой путь в --output.\n")
                                  .arg(native(sameFileOtherSpelling))),
        qPrintable(result.err));
    QCOMPARE(contentsOf(input), QByteArray("2"));
}

// The guiless main creates a QCoreApplication, so the tests need no display. The moc file has to
// be included below because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestCliVerbs)
#include "tst_cliverbs.moc"
